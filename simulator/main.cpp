// The simulated instrument as a command: MIDI messages in, one per line of standard input as
// hexadecimal bytes (blanks allowed, "#" starts a comment); every reply out as one such line on
// standard output. Each message received is reported on standard error.

#include "siminstrument.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Ties a word accepted by --fault to the fault it arms; an entry added here needs its word in the
// option's description in main as well.
struct FaultName {
    const char* name;
    SimInstrument::Fault fault;
};

constexpr FaultName kFaults[] = {
    {"checksum", SimInstrument::Fault::WrongChecksum},
    {"count", SimInstrument::Fault::WrongByteCount},
    {"missing", SimInstrument::Fault::MissingBlock},
    {"extra", SimInstrument::Fault::ExtraBlock},
    {"silence", SimInstrument::Fault::Silence},
    {"slow", SimInstrument::Fault::SlowReplies},
};

// Indexed by the numeric value of SimInstrument::Kind, so the order must follow the enumerators.
// The assertion below catches a changed count, not a changed order.
constexpr const char* kKindNames[] = {"identity request", "identity reply", "bulk request",
                                      "bulk dump",        "parameter change", "storage header",
                                      "storage footer",   "other"};
static_assert(std::size(kKindNames) == static_cast<size_t>(SimInstrument::Kind::Other) + 1);

// "name" or "name=replies".
bool SetFault(SimInstrument& sim, const QString& text)
{
    // "slow=3" gives the name "slow" and 3 replies. "slow" alone gives -1, which the instrument
    // keeps as a fault without end. "slow=x" and "slow=" clear ok, so no entry matches and the
    // text is refused like an unknown name.
    const QString name = text.section(QLatin1Char('='), 0, 0);
    bool ok = true;
    const int replies = text.contains(QLatin1Char('=')) ? text.section(QLatin1Char('='), 1).toInt(&ok)
                                                        : -1;
    for (const FaultName& fault : kFaults) {
        if (ok && name == QLatin1String(fault.name)) {
            sim.SetFault(fault.fault, replies);
            return true;
        }
    }
    return false;
}

// Reads the option's text in the given base, so "33" in base 16 is 0x33. An option that is absent
// or does not parse yields the fallback without a message.
int Number(const QCommandLineParser& parser, const QCommandLineOption& option, int base, int fallback)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok, base);
    return parser.isSet(option) && ok ? value : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The simulated instrument on standard input and output."));
    parser.addHelpOption();
    struct Option {
        const char* name;
        const char* value;
        const char* description;
    };
    static constexpr Option kOptions[] = {
        {"device", "n", "Device number, 0 to 15."},
        {"family", "hex", "Identity family code in hexadecimal (33 or 34)."},
        {"edit-kind", "k", "Voice kind in the edit buffer (voice layout index)."},
        {"fault", "fault", "checksum, count, missing, extra, silence or slow, optionally =replies; may repeat."},
        {"fault-block", "i", "Data block of a reply that block faults hit."},
        {"delay", "ms", "Milliseconds between slow reply messages."},
        {"seed", "n", "Seed of the instrument's own voices."},
    };
    QList<QCommandLineOption> options;
    for (const Option& option : kOptions)
        options.append(QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description),
                                          QLatin1String(option.value)));
    parser.addOptions(options);
    // The positions follow the order of kOptions, so a new entry belongs at its end. These are
    // references into the list, which must not change from here on.
    const QCommandLineOption& device = options.at(0);
    const QCommandLineOption& family = options.at(1);
    const QCommandLineOption& kind = options.at(2);
    const QCommandLineOption& fault = options.at(3);
    const QCommandLineOption& block = options.at(4);
    const QCommandLineOption& delay = options.at(5);
    const QCommandLineOption& seed = options.at(6);
    const QCommandLineOption blank(QStringLiteral("blank"),
                                   QStringLiteral("Every voice as the parameters' defaults, not the instrument's own voices."));
    parser.addOption(blank);
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("The installation folder holding the definition set."));
    parser.process(app);
    // showHelp ends the process with status 2, so the folder argument exists whenever the code
    // below runs.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    SimInstrument sim;
    const auto memory = parser.isSet(blank) ? SimInstrument::Memory::Blank : SimInstrument::Memory::Seeded;
    // The seed matters only for seeded memory; Load does not use it when --blank is given.
    const auto voiceSeed = static_cast<quint32>(Number(parser, seed, 10, SimInstrument::kDefaultSeed));
    if (!sim.Load(parser.positionalArguments().first(), memory, voiceSeed)) {
        std::cerr << qPrintable(sim.Error()) << '\n';
        return 1;
    }
    sim.SetDeviceNumber(Number(parser, device, 10, 0));
    sim.SetFamilyCode(static_cast<uint8_t>(Number(parser, family, 16, 0x34)));
    sim.SetEditBufferKind(Number(parser, kind, 10, 0));
    sim.SetFaultBlock(Number(parser, block, 10, 0));
    sim.SetReplyDelay(Number(parser, delay, 10, 500));
    // Every occurrence of --fault is applied in turn. An unknown one ends with status 2, while a
    // folder that fails to load ends with 1.
    for (const QString& text : parser.values(fault)) {
        if (!SetFault(sim, text)) {
            std::cerr << "unknown fault " << qPrintable(text) << '\n';
            return 2;
        }
    }
    // std::endl flushes after each message, so a program reading the pipe gets a reply at once.
    sim.SetOutput([](const QByteArray& bytes) {
        std::cout << bytes.toHex(' ').toUpper().constData() << std::endl;
    });

    std::string line;
    while (std::getline(std::cin, line)) {
        // Without a "#" the first piece is the whole line. fromHex skips characters that are not
        // hexadecimal digits, so blanks vanish, and an empty or comment line gives no bytes.
        const QByteArray text = QByteArray::fromStdString(line).split('#').first();
        const QByteArray bytes = QByteArray::fromHex(text);
        if (bytes.isEmpty())
            continue;
        // Cleared for each line so that the report covers only messages completed by this one. A
        // message split over two lines is reported with the second.
        sim.ClearTraffic();
        sim.Write(bytes);
        for (const SimInstrument::Traffic& entry : sim.TrafficRecord()) {
            if (entry.direction == SimInstrument::Direction::In)
                std::cerr << kKindNames[static_cast<int>(entry.kind)]
                          << (entry.accepted ? " accepted" : " refused") << '\n';
        }
        // Write has already handed out what was due; this loop sleeps until each delayed message
        // and delivers it. With a delay of 500, a slow reply of three messages takes about 1500
        // ms, and the next input line is read only afterwards.
        for (qint64 wait = sim.NextReplyIn(); wait >= 0; wait = sim.NextReplyIn()) {
            QThread::msleep(static_cast<unsigned long>(wait));
            sim.Poll();
        }
    }
    return 0;
}
