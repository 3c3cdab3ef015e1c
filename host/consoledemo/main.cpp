// The console model at work against the simulated instrument, in one process and without a
// window: builds the model from the bundle's definition set, asks the instrument's identity,
// receives the bank "Normal User 1" and prints its voice names, renames a voice and sends the
// bank back. Exit code 0 when every step did what it should, 1 otherwise.

#include "bulk.h"
#include "corefoundation.h"
#include "prmctrl.h"
#include "siminstrument.h"
#include "tmidiproxyinout.h"
#include "utilities.h"
#include "vcemem.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kBank = 0;            // request list and voice category of "Normal User 1"
constexpr double kCableBytesPerSecond = 31250.0 / 10.0;

// The console's port: every message goes to the instrument, whose replies wait in its outbox.
class SimPort : public TMIDIProxyInOut {
public:
    explicit SimPort(SimInstrument& sim) : m_sim(sim) {}
    int read(int, const void*, bool, bool) override { return 0; }
    int write(int length, const void* bytes) override
    {
        m_sim.Write(QByteArray(static_cast<const char*>(bytes), length));
        return 0;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    long selectPorts(const QUuid*, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

private:
    SimInstrument& m_sim;
};

struct Traffic {
    qsizetype messages = 0;
    qsizetype bytes = 0;
};

// Hands the instrument's replies to the console until it has nothing more to say, the replies to
// the requests the console sends meanwhile included.
Traffic Pump(SimInstrument& sim, CBulk& bulk)
{
    Traffic traffic;
    for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
        for (const QByteArray& message : out) {
            ++traffic.messages;
            traffic.bytes += message.size();
            bulk.MidiRecieve(reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<int>(message.size()));
        }
    }
    return traffic;
}

// Where a stored voice's name starts in the instrument's data of a voice of the bank; -1 when the
// category's name address names no parameter of the voice.
qsizetype NameOffset(const SimInstrument& sim, const VCEMEM_INFO& info)
{
    const SimMemoryMap& map = sim.Map();
    const int type = info.nameMidiType;
    SimMemoryMap::Parameter parameter;
    if (!info.nameAdrs
        || !map.FindParameter(type, QByteArray(reinterpret_cast<const char*>(info.nameAdrs),
                                               map.AddressLength(type)),
                              parameter))
        return -1;
    for (const SimMemoryMap::VoiceBlock& block : map.BankLayout(kBank).blocks) {
        if (block.block == parameter.block)
            return block.offset + parameter.offset - block.blockOffset;
    }
    return -1;
}

bool SameBank(CPrmCtrl& ctrl, const SimInstrument& sim, int voices)
{
    for (int v = 0; v < voices; ++v) {
        int size = 0;
        const unsigned char* image = ctrl.GetVoiceMem(kBank, static_cast<short>(v), &size);
        const QByteArray theirs = sim.VoiceData(kBank, v);
        if (!image || size != theirs.size() || std::memcmp(image, theirs.constData(), size) != 0)
            return false;
    }
    return true;
}

QByteArray Hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper();
}

int Fail(const char* what)
{
    std::fprintf(stderr, "console demo: %s\n", what);
    return 1;
}

int Run(const QString& bundle)
{
    const QString folder = bundle + QStringLiteral("/Contents/KPEDITOR/KT5_7");
    SimInstrument sim;
    if (!sim.Load(folder))
        return Fail(qPrintable(QStringLiteral("the instrument cannot read %1: %2").arg(folder, sim.Error())));
    CPrmCtrl ctrl(nullptr);
    if (!ctrl.CreatePrmCtrl(0))
        return Fail("the console model did not build from the bundle's definition set");
    SimPort port(sim);
    ctrl.SetMIDI(&port, 0);
    CBulk& bulk = *ctrl.Bulk();
    std::printf("Console model built from %s\n", qPrintable(folder));

    bool identified = false;
    QObject::connect(&bulk, &CBulk::identityReplyRecieved, &bulk,
                     [&identified] { identified = true; });
    bulk.IdentityReq();
    Pump(sim, bulk);
    if (!identified)
        return Fail("the console did not recognise the instrument's identity reply");
    for (const SimInstrument::Traffic& entry : sim.TrafficRecord()) {
        if (entry.kind == SimInstrument::Kind::IdentityRequest)
            std::printf("Identity request: %s\n", Hex(entry.bytes).constData());
        else if (entry.kind == SimInstrument::Kind::IdentityReply)
            std::printf("Identity reply:   %s (recognised)\n", Hex(entry.bytes).constData());
    }

    // Names of the instrument's own, so that the printout shows what came over.
    const VCEMEM_INFO info = ctrl.GetLibCateInfoAll(kBank);
    const qsizetype nameAt = NameOffset(sim, info);
    if (nameAt < 0)
        return Fail("the instrument has no voice name at the category's name address");
    const int voices = sim.Map().Banks().at(kBank).voices;
    for (int v = 0; v < voices; ++v) {
        QByteArray data = sim.VoiceData(kBank, v);
        data.replace(nameAt, info.nameLength,
                     QStringLiteral("Sim %1").arg(v + 1, 3, 10, QLatin1Char('0')).toLatin1()
                         .leftJustified(info.nameLength, ' ', true));
        sim.SetVoiceData(kBank, v, data);
    }

    bulk.BulkReq(kBank, -1);
    const Traffic traffic = Pump(sim, bulk);
    if (bulk.GetState() != CBulk::kIdle)
        return Fail("the bank receive did not end");
    std::printf("Received %s: %d voices in %lld messages, %lld bytes (%.1f s on a MIDI cable)\n",
                qPrintable(bulk.GetBulkReqCategoryName(kBank)), voices,
                static_cast<long long>(traffic.messages), static_cast<long long>(traffic.bytes),
                static_cast<double>(traffic.bytes) / kCableBytesPerSecond);
    for (int v = 0; v < voices; ++v) {
        std::printf("  %3d %-*s", v + 1, static_cast<int>(info.nameLength),
                    qPrintable(ctrl.GetVoiceName(kBank, static_cast<short>(v))));
        if (v % 6 == 5 || v + 1 == voices)
            std::printf("\n");
    }
    if (!SameBank(ctrl, sim, voices))
        return Fail("the console's copy of the bank differs from the instrument's");
    std::printf("The console's copy of the bank equals the instrument's.\n");

    // One name changed in the console, and the bank sent back as the console's transmit dialog
    // sends a bulk-out category: one message per tick of its bulk timer.
    const QString edited = QStringLiteral("Edited");
    ctrl.SetVoiceName(kBank, 0, edited);
    bulk.BulkOutCategory(kBank);
    int sent = 1;   // the first message leaves at once
    while (bulk.ContinueSend())
        ++sent;
    const QByteArray name = sim.VoiceData(kBank, 0).mid(nameAt, info.nameLength);
    std::printf("Renamed voice 1 to \"%s\" and sent %s back in %d messages; the instrument's "
                "voice 1 is now named \"%s\".\n",
                qPrintable(edited), qPrintable(bulk.GetBulkOutCategoryName(kBank)), sent,
                name.trimmed().constData());
    if (name.trimmed() != edited.toLatin1() || !SameBank(ctrl, sim, voices))
        return Fail("the instrument's copy of the bank differs from the console's");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);   // a demonstration leaves no settings behind
    QString bundle = QStringLiteral(KT_BUNDLE_DIR);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bundle") == 0 && i + 1 < argc) {
            bundle = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--bundle <bundle folder>]\n", argv[0]);
            return 2;
        }
    }
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle);
    const int result = Run(bundle);
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
    return result;
}
