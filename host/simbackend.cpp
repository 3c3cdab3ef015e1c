/*
 * Runs the simulated instrument behind the port backend interface. send() writes a message into
 * the instrument on the caller's thread; the instrument's answers arrive in reply(), which hands
 * them to the receiver while the input is open. If a report is set, send() then looks up in the
 * traffic record what became of the message. The mutex guards the receiver, the report and the
 * input flag, not the instrument. Callbacks are copied under it and called after its release, so
 * they may use the setters themselves.
 */
#include "simbackend.h"

#include "hostmidi.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <thread>

namespace KtHost {

namespace {

// Fixed identities, so that a project remembers the simulator's ports.
// 6B1E0F52-3C1A-4D7E-9A21-5E0C7D4B1001 and ...1002.
const Z_GUID kInputId(0x6B1E0F52, 0x3C1A, 0x4D7E, 0x9A, 0x21, 0x5E, 0x0C, 0x7D, 0x4B, 0x10, 0x01);
const Z_GUID kOutputId(0x6B1E0F52, 0x3C1A, 0x4D7E, 0x9A, 0x21, 0x5E, 0x0C, 0x7D, 0x4B, 0x10, 0x02);

constexpr int kLongestMessageMs = 10000;

// A missing or non-numeric value gives 0, no delay; -5 also gives 0, and 20000 gives 10000.
int messageMsOfEnvironment()
{
    bool valid = false;
    const int ms = qEnvironmentVariableIntValue("KT_SIM_MESSAGE_MS", &valid);
    return valid ? std::clamp(ms, 0, kLongestMessageMs) : 0;
}

} // namespace

CSimBackend::CSimBackend() : m_messageMs(messageMsOfEnvironment())
{
    // The lambda holds `this`, so the callback must be cleared before the object goes.
    m_instrument.SetOutput([this](const QByteArray& message) { reply(message); });
}

CSimBackend::~CSimBackend()
{
    // The mutex and the receiver are destroyed before m_instrument, which is declared first.
    // Clearing the callback here keeps the instrument from reaching them through reply() during
    // its own destruction.
    m_instrument.SetOutput({});
}

bool CSimBackend::load(const std::string& definitionFolder, const std::string& editVoice,
                       std::string* error)
{
    QString reason;
    // The definitions must load before a voice can be chosen. An empty `editVoice` ends in success
    // without asking the instrument, and either failure falls through to the shared error exit.
    if (!m_instrument.Load(QString::fromStdString(definitionFolder)))
        reason = m_instrument.Error();
    else if (editVoice.empty() || m_instrument.ChooseEditVoice(QString::fromStdString(editVoice), &reason))
        return true;
    if (error)
        *error = reason.toStdString();
    return false;
}

std::string CSimBackend::name() const
{
    return "simulated instrument";
}

// Both directions use the same index, so the direction is what tells the two ports apart.
std::vector<PortDescription> CSimBackend::ports(PortDirection direction) const
{
    if (direction == PortDirection::Input)
        return {{kPortIndex, kInputId, "KT5/KT7 simulator out"}};
    return {{kPortIndex, kOutputId, "KT5/KT7 simulator in"}};
}

bool CSimBackend::openPort(PortDirection direction, int32_t index)
{
    if (index != kPortIndex)
        return false;
    // The output keeps no open state; only the input flag matters, because reply() tests it.
    if (direction == PortDirection::Input) {
        std::lock_guard lock(m_mutex);
        m_inputOpen = true;
    }
    return true;
}

void CSimBackend::closePort(PortDirection direction, int32_t index)
{
    if (direction == PortDirection::Input && index == kPortIndex) {
        std::lock_guard lock(m_mutex);
        m_inputOpen = false;
    }
}

bool CSimBackend::send(int32_t port, const uint8_t* bytes, size_t length)
{
    if (port != kPortIndex || !bytes || length == 0)
        return false;
    // The wait comes before the instrument sees the message and without the mutex held, so other
    // threads can still close the input or change the callbacks meanwhile.
    if (m_messageMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_messageMs));
    // Must be read before Write(), since the comparison further down tells from it whether this
    // very message closed a dump.
    const int wholeBefore = m_instrument.ClosedEditDumps();
    m_instrument.Write(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)));
    Report report;
    {
        std::lock_guard lock(m_mutex);
        report = m_report;
    }
    if (report) {
        // The record's newest incoming entry is this message (its replies come after it).
        const QList<SimInstrument::Traffic> record = m_instrument.TrafficRecord();
        // Searching from the end skips the replies: with In, Out, Out at the tail it passes two
        // entries and stops at the In. The search ends there even when that entry has no report
        // line, so an older message is never reported again.
        for (qsizetype i = record.size() - 1; i >= 0; --i) {
            const SimInstrument::Traffic& entry = record.at(i);
            if (entry.direction != SimInstrument::Direction::In)
                continue;
            if (const std::string line = reportLine(entry); !line.empty())
                report(line);
            break;
        }
        // The footer that closes a voice sent into the edit buffer: the voice is there whole.
        if (m_instrument.ClosedEditDumps() != wholeBefore)
            report("instrument: a voice stored whole in its edit buffer: \""
                   + m_instrument.EditVoiceName().toStdString() + "\"");
    }
    return true;
}

// An empty string means that the entry's kind is not reported, and send() then stays silent about
// it.
std::string CSimBackend::reportLine(const SimInstrument::Traffic& entry)
{
    const char* what = nullptr;
    switch (entry.kind) {
    case SimInstrument::Kind::ParameterChange:
        what = entry.accepted ? "parameter change stored in its memory" : "parameter change refused";
        break;
    case SimInstrument::Kind::BulkRequest:
        what = entry.accepted ? "bulk request answered from its memory" : "bulk request refused";
        break;
    case SimInstrument::Kind::BulkDump:
        what = entry.accepted ? "bulk dump stored in its memory" : "bulk dump refused";
        break;
    case SimInstrument::Kind::IdentityRequest:
        what = entry.accepted ? "identity request answered" : "identity request refused";
        break;
    default:
        return {};
    }
    return std::string("instrument: ") + what + ": "
        + hexOfMessage(reinterpret_cast<const uint8_t*>(entry.bytes.constData()),
                       size_t(entry.bytes.size()));
}

std::string CSimBackend::endReport() const
{
    // Read once so that the number and its noun agree: 0 gives "0 voices", 1 gives "1 voice".
    const int whole = m_instrument.ClosedEditDumps();
    return "instrument: at the end its edit buffer holds \""
        + m_instrument.EditVoiceName().toStdString() + "\", "
        + (m_instrument.EditDumpOpen() ? "part of a voice (a dump into it was not closed)"
                                       : "whole")
        + "; " + std::to_string(whole) + (whole == 1 ? " voice" : " voices")
        + " sent into it whole this session";
}

void CSimBackend::setReport(Report report)
{
    std::lock_guard lock(m_mutex);
    m_report = std::move(report);
}

// A reply() that has already copied the old receiver may still call it after this returns, so
// whatever the old receiver uses must outlive that call.
void CSimBackend::setReceiver(Receiver receiver)
{
    std::lock_guard lock(m_mutex);
    m_receiver = std::move(receiver);
}

// Replies that come while the input is closed are discarded, not kept for later. The receiver gets
// a pointer into `message`, so it must copy any bytes it wants to keep after it returns.
void CSimBackend::reply(const QByteArray& message)
{
    Receiver receiver;
    {
        std::lock_guard lock(m_mutex);
        if (!m_inputOpen)
            return;
        receiver = m_receiver;
    }
    if (receiver)
        receiver(kPortIndex, reinterpret_cast<const uint8_t*>(message.constData()),
                 size_t(message.size()));
}

} // namespace KtHost
