/*
 * Connects one pair of host ports to the console. updatePortInformation() fetches the host's port
 * tables and fills the maps the setup shows; selectPorts() then looks the chosen ids up in those
 * tables, tells the host to connect, change or disconnect, and stores the handles. write() turns
 * console bytes into host events for the stored output handle, while read() passes incoming bytes
 * to the console. Refreshing clears the handles, so selections must follow a refresh before
 * write() can send again.
 */
#include "tinputoutput.h"

#include "compihxinitialise.h"
#include "guidconversion.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QThread>

#include <cstdlib>
#include <cstring>

namespace {

// The sequence value of every event the shell sends; shared by every pair of the process and
// advanced from whichever thread sends.
std::atomic<uint64_t> s_sequence{0};

// Milliseconds; atomic because setPortRefreshPause() may change it while another thread is about
// to sleep on it.
std::atomic<int64_t> s_refreshPauseMs{50};

// Event type by the high nibble of a channel status byte, 8 to E.
constexpr uint32_t kChannelTypes[7] = {kHXEventNoteOff,        kHXEventNoteOn,
                                       kHXEventPolyPressure,   kHXEventControlChange,
                                       kHXEventProgramChange,  kHXEventChannelPressure,
                                       kHXEventPitchBend};

constexpr int kLongestChannelMessage = 5;

// Frees the names before the array that holds their pointers. Names and array must come from the
// malloc family. The table is left empty, so releasing it a second time does nothing.
void releaseTable(tagHXPORTDATA& table)
{
    if (table.entries) {
        for (uint32_t i = 0; i < table.count; ++i)
            std::free(table.entries[i].name);
        std::free(table.entries);
    }
    table.entries = nullptr;
    table.count = 0;
}

// The name given to the host with a connection, by direction + 2 x pair index.
char16_t* connectionName(int direction, int pairIndex)
{
    // Output (1) of pair 1 gives slot 3, "- Remote"; both directions of pair 0 give null, so the
    // host gets no name. The string is a new one from CreateOLEString() on each call.
    static const char16_t* const names[4] = {nullptr, nullptr, u"- Remote", u"- Remote"};
    const int slot = direction + 2 * pairIndex;
    if (slot < 0 || slot >= 4 || !names[slot])
        return nullptr;
    return CreateOLEString(names[slot]);
}

} // namespace

TInputOutput::TInputOutput(CompIHXInitialise* owner, IHXAsyncOutput* output, int pairIndex)
    : m_output(output), m_owner(owner), m_pairIndex(pairIndex)
{
    // The tables are read during construction, so making a pair blocks for two refresh pauses when
    // the host offers its port enumeration.
    updatePortInformation();
}

TInputOutput::~TInputOutput()
{
    // The ports are disconnected first, because releasePort() needs the connection interface that
    // is released further down.
    releasePort(m_ports[kOutput], kOutput, m_pairIndex);
    releasePort(m_ports[kInput], kInput, m_pairIndex);
    for (int direction : {kInput, kOutput}) {
        releaseTable(m_tables[direction]);
        m_ports[direction].handle = 0;
        m_ports[direction].handleKnown = false;
        m_maps[direction].clear();
    }
    if (m_connection)
        m_connection->Release();
    m_connection = nullptr;
    if (m_enumeration)
        m_enumeration->Release();
    m_enumeration = nullptr;
}

void TInputOutput::setPortRefreshPause(std::chrono::milliseconds pause)
{
    s_refreshPauseMs = pause.count();
}

// ---------------------------------------------------------------------------------------------
// Messages

int TInputOutput::read(int length, const void* data, bool sysEx, bool channelMessage)
{
    // Answers the full length when the console took the data (result 0), otherwise 0; a part of it
    // is never reported.
    if (!m_console || !data || length <= 0)
        return 0;
    return m_console->MAPI_readMIDIFromPort(m_pairIndex, data, length, sysEx, channelMessage) == 0
        ? length
        : 0;
}

int TInputOutput::write(int length, const void* bytes)
{
    // The result is a flag and not a byte count: 0 without a console, an output or a port, or when
    // the host refuses the event, and 1 when the message was sent or dropped. Handle 0 stands for
    // no port.
    const uint32_t port = m_ports[kOutput].handle;
    if (!m_console || !m_output || port == 0)
        return false;
    // Nothing to send is dropped like any message the host cannot carry.
    if (!bytes || length <= 0)
        return true;
    const auto* message = static_cast<const uint8_t*>(bytes);

    tagHXEVENT event;
    std::memset(static_cast<void*>(&event), 0, sizeof event);
    event.port = port;
    event.reserved2 = 1;
    if (message[0] == 0xF0) {
        // A SysEx goes whole or not at all: the instrument cannot tell a cut message.
        if (length < 2 || message[length - 1] != 0xF7)
            return true;
        event.type = kHXEventSysEx;
        event.channel = 0;
        // The leading F0 is left out and the closing F7 kept: F0 41 10 F7 gives a data length of
        // 3, starting at 41. The event points into the caller's buffer, which must stay valid
        // while the host reads it.
        event.dataLength = uint32_t(length - 1);
        event.data.pointer = const_cast<uint8_t*>(message + 1);
    } else {
        // Status 0x93 gives kind 1, a note-on, on channel 3. A first byte below 0x80 gives a
        // negative kind and 0xF1 to 0xFF give 7, so both are dropped.
        const int kind = (message[0] >> 4) - 8;
        if (kind < 0 || kind > 6 || length > kLongestChannelMessage)
            return true;
        event.type = kChannelTypes[kind];
        event.channel = message[0] & 0x0F;
        event.dataLength = 0;
        for (int i = 1; i < length; ++i)
            event.data.bytes[i - 1] = message[i];
    }
    // fetch_add() answers the old value, so the first event carries 1, and two threads sending at
    // once never share a number.
    event.sequence = s_sequence.fetch_add(1) + 1;
    return m_output->HXSendEvents(&event, 1) == KtResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Port selection

QUuid TInputOutput::portIdentity(int direction) const
{
    if (direction != kInput && direction != kOutput)
        return QUuid();
    return m_ports[direction].id;
}

long TInputOutput::selectPorts(const QUuid* ids, int pairIndex)
{
    if (!ids)
        return KtResult::Ok;
    // `ids` is indexed by direction and must hold two entries. The answer is Ok even for an id
    // that no table contains; such a port is stored as selected but without a handle.
    selectPort(ids[kOutput], kOutput, pairIndex);
    selectPort(ids[kInput], kInput, pairIndex);
    return KtResult::Ok;
}

bool TInputOutput::referPort(const QUuid& id, int direction, unsigned long* handle) const
{
    if (handle)
        *handle = 0;
    if (direction != kInput && direction != kOutput)
        return false;
    const tagHXPORTDATA& table = m_tables[direction];
    // A linear search of the host's last table. The handle answered is the host's index of the
    // port, not the position in the table.
    for (uint32_t i = 0; table.entries && i < table.count; ++i) {
        if (Guid2QUuid(table.entries[i].id) == id) {
            if (handle)
                *handle = static_cast<unsigned long>(uint32_t(table.entries[i].index));
            return true;
        }
    }
    return false;
}

void TInputOutput::selectPort(const QUuid& id, int direction, int pairIndex)
{
    if (direction != kInput && direction != kOutput)
        return;
    TIOPORTINFO& record = m_ports[direction];
    unsigned long handle = 0;
    const bool found = referPort(id, direction, &handle);
    IUnknown* owner = m_owner ? static_cast<IHXInitialise*>(m_owner) : nullptr;

    // Four cases: without a connection interface the flag merely follows whether the port was
    // found; an unconnected port is connected; a connected one whose new id is missing is
    // disconnected under its old id; and a different id found is sent as a change. The same id
    // found again needs no host call.
    if (!m_connection) {
        record.connected = found;
    } else if (!record.connected) {
        if (found)
            record.connected = m_connection->HXConnectPort(kHXPortConnect, QUuid2Guid(id),
                                                           connectionName(direction, pairIndex),
                                                           CompIHXInitialise::guid, owner,
                                                           pairIndex - 1)
                >= 0;
    } else if (!found) {
        m_connection->HXConnectPort(kHXPortDisconnect, QUuid2Guid(record.id),
                                    connectionName(direction, pairIndex), CompIHXInitialise::guid,
                                    owner, pairIndex - 1);
        record.connected = false;
    } else if (record.id != id) {
        m_connection->HXConnectPort(kHXPortChange, QUuid2Guid(id),
                                    connectionName(direction, pairIndex), CompIHXInitialise::guid,
                                    owner, pairIndex - 1);
    }
    // Another port, or none, or the same port found again after it was gone.
    const bool outputSelected =
        direction == kOutput && (record.id != id || record.handleKnown != found);
    if (outputSelected)
        ++m_outputSelections;
    // The record is written after the host calls, since the disconnect above still needs the old
    // id, and before tellOutputSelected(), so that whoever is told finds the new id and handle in
    // place.
    record.id = id;
    record.handle = uint32_t(found ? handle : 0);
    record.handleKnown = found;
    if (outputSelected)
        tellOutputSelected();
}

void TInputOutput::releasePort(TIOPORTINFO& record, int, int pairIndex)
{
    // Clearing the connected flag below makes a second release skip the host call.
    if (m_connection && record.connected) {
        IUnknown* owner = m_owner ? static_cast<IHXInitialise*>(m_owner) : nullptr;
        m_connection->HXConnectPort(kHXPortDisconnect, QUuid2Guid(record.id), nullptr,
                                    CompIHXInitialise::guid, owner, pairIndex - 1);
    }
    record.handleKnown = false;
    record.handle = 0;
    record.id = QUuid();
    record.connected = false;
}

bool TInputOutput::listensTo(uint32_t port) const
{
    const TIOPORTINFO& input = m_ports[kInput];
    return input.connected && input.handleKnown && input.handle == port;
}

void TInputOutput::updatePortInformation()
{
    // The interface is asked for only while it is missing, so a pair made before the host offers
    // it can still obtain it on a later refresh. It is then kept until destruction.
    if (!m_enumeration) {
        void* object = nullptr;
        if (IUnknown* host = client();
            host && host->QueryInterface(kIID_IHXPortEnumeration, &object) == KtResult::Ok)
            m_enumeration = static_cast<IHXPortEnumeration*>(object);
    }
    if (m_enumeration) {
        for (int direction : {kInput, kOutput}) {
            QThread::msleep(static_cast<unsigned long>(s_refreshPauseMs.load()));
            // The old table is freed before the host fills the same structure, or its entries and
            // names would leak. Until ports are selected again, listensTo() answers false and
            // write() sends nothing.
            releaseTable(m_tables[direction]);
            m_ports[direction].handleKnown = false;
            m_ports[direction].handle = 0;
            m_maps[direction].clear();
            m_enumeration->HXPorts(direction == kOutput, &m_tables[direction]);
            // A table that claims entries without giving them is empty.
            if (!m_tables[direction].entries)
                m_tables[direction].count = 0;
        }
    }
    if (!m_connection) {
        void* object = nullptr;
        if (IUnknown* host = client();
            host && host->QueryInterface(kIID_IHXPortConnection, &object) == KtResult::Ok)
            m_connection = static_cast<IHXPortConnection*>(object);
    }
    for (int direction : {kInput, kOutput}) {
        const tagHXPORTDATA& table = m_tables[direction];
        for (uint32_t i = 0; table.entries && i < table.count; ++i) {
            const PortTableEntry& entry = table.entries[i];
            const QString name = entry.name ? QString::fromUtf16(entry.name) : QString();
            // A port with index 3 named "Synth" becomes "3;Synth". portIdentity() compares this
            // whole text, so a changed format would no longer match texts kept elsewhere.
            m_maps[direction].insert(Guid2QUuid(entry.id),
                                     QStringLiteral("%1;%2").arg(uint32_t(entry.index)).arg(name));
        }
    }
}

IUnknown* TInputOutput::client() const
{
    return m_owner ? m_owner->host() : nullptr;
}

void TInputOutput::Release()
{
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Port enumeration

QUuid TInputOutput::portIdentity(const QString& text, bool output) const
{
    const TSystemMIDIMap& map = m_maps[output ? kOutput : kInput];
    // The map is keyed by id, so finding a text means walking it; the first match wins and no
    // match gives a null id.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (it.value() == text)
            return it.key();
    return QUuid();
}

QString TInputOutput::portName(const QUuid& id) const
{
    // Inputs are searched before outputs. The answer is the "index;name" text and not the bare
    // name.
    for (const TSystemMIDIMap& map : m_maps) {
        const auto it = map.constFind(id);
        if (it != map.constEnd())
            return it.value();
    }
    return QStringLiteral("<unknown port name>");
}

int TInputOutput::numberOfPlugs(bool output) const
{
    return int(m_maps[output ? kOutput : kInput].size());
}

const TSystemMIDIMap& TInputOutput::plugs(bool output) const
{
    return m_maps[output ? kOutput : kInput];
}
