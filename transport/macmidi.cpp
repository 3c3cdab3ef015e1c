/*
 * Carries MIDI bytes between CoreMIDI and the transport base class. Incoming packets arrive in
 * midiReadProc() on the platform's thread and go to the object's read(); outputData() wraps an
 * outgoing message in a packet list and sends it. The handles in m_refs are the shared state, with
 * 0 meaning not open, and outputData() needs openOutput() to have set both port and destination.
 * Port numbers count from 1, CoreMIDI's indexes from 0.
 */
#include "macmidi.h"

#include "porttext.h"

#include <QByteArray>

#include <atomic>

namespace {

// Output port names are numbered through the whole process, from 1.
std::atomic<int> g_outputPortNumber{1};

// Covers the list and packet headers as well as the data, so the longest message is somewhat
// shorter.
constexpr ByteCount kPacketListSize = 4096;

// The platform's read callback, on its MIDI thread; the connection reference is the reader.
void midiReadProc(const MIDIPacketList* list, void*, void* connection)
{
    // Must name the same type that openInput() casts to, since a void pointer keeps no record of
    // the base class it came from.
    auto* reader = static_cast<TMIDIReaderRefConInterface*>(connection);
    if (!reader || !list)
        return;
    const MIDIPacket* packet = list->packet;
    for (uint32_t i = 0; i < list->numPackets; ++i) {
        if (packet->length != 0)
            reader->read(packet->length, packet->data, true, false);
        // Packets vary in length, so the next one is found from the current one, even when that is
        // empty and was skipped.
        packet = MIDIPacketNext(packet);
    }
}

} // namespace

TMacMIDI::TMacMIDI(IMIDIPortAccessor* accessor) : TMIDITransport(accessor)
{
    if (MIDIClientCreate("MIDI Client", nullptr, nullptr, &m_refs.client) != noErr)
        m_refs.client = 0;
}

TMacMIDI::~TMacMIDI()
{
    closeInput();
    closeOutput();
    // The client goes last, after the ports created from it.
    if (m_refs.client)
        MIDIClientDispose(m_refs.client);
}

int TMacMIDI::numberOfInputs() const
{
    return m_accessor ? m_accessor->numberOfPlugs(false) : 0;
}

int TMacMIDI::numberOfOutputs() const
{
    return m_accessor ? m_accessor->numberOfPlugs(true) : 0;
}

QUuid TMacMIDI::portDescriptor(int port, bool output) const
{
    if (!m_accessor)
        return QUuid();
    const TSystemMIDIMap& map = m_accessor->plugs(output);
    // The map is sorted by GUID, not by port number, so the number is read from each text: "3;USB
    // MIDI Out" matches port 3.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (PortText::number(it.value()) == port)
            return it.key();
    }
    return QUuid();
}

QUuid TMacMIDI::getInpPortDescriptor(int port) const
{
    return portDescriptor(port, false);
}

QUuid TMacMIDI::getOutPortDescriptor(int port) const
{
    return portDescriptor(port, true);
}

uint32_t TMacMIDI::openInput(int port)
{
    // An open input is kept as it is, and the port argument is then ignored.
    if (m_refs.inputPort)
        return m_refs.source;
    if (MIDIInputPortCreate(m_refs.client, "Input port", midiReadProc, nullptr, &m_refs.inputPort) != noErr) {
        m_refs.inputPort = 0;
        return m_refs.source;
    }
    // Port 1 is source 0. A number below 1 gives no source, yet the input port stays open and the
    // pusher thread still starts.
    m_refs.source = port >= 1 ? MIDIGetSource(ItemCount(port - 1)) : 0;
    if (m_refs.source) {
        MIDIPortConnectSource(m_refs.inputPort, m_refs.source,
                              static_cast<TMIDIReaderRefConInterface*>(this));
    }
    startPusherThread();
    return m_refs.source;
}

int32_t TMacMIDI::closeInput()
{
    if (!m_refs.inputPort)
        return noErr;
    stopPusherThread();
    if (m_refs.source) {
        MIDIEndpointDispose(m_refs.source);
        m_refs.source = 0;
    }
    const OSStatus status = MIDIPortDispose(m_refs.inputPort);
    m_refs.inputPort = 0;
    return status;
}

uint32_t TMacMIDI::openOutput(int port)
{
    if (!m_refs.outputPort) {
        const QByteArray name = QStringLiteral("Zizezevud Tavrinka #%1").arg(g_outputPortNumber++).toLatin1();
        if (MIDIOutputPortCreate(m_refs.client, name.constData(), &m_refs.outputPort) != noErr) {
            m_refs.outputPort = 0;
            return 0;
        }
    }
    // Looked up again on a later call if no destination was found before. The result is the port
    // handle, so it can be nonzero while the destination is still 0.
    if (!m_refs.destination)
        m_refs.destination = port >= 1 ? MIDIGetDestination(ItemCount(port - 1)) : 0;
    return m_refs.outputPort;
}

int32_t TMacMIDI::closeOutput()
{
    if (m_refs.destination) {
        MIDIEndpointDispose(m_refs.destination);
        m_refs.destination = 0;
    }
    if (!m_refs.outputPort)
        return noErr;
    const OSStatus status = MIDIPortDispose(m_refs.outputPort);
    m_refs.outputPort = 0;
    return status;
}

bool TMacMIDI::outputData(int length, const void* data)
{
    if (length <= 0)
        return true;
    if (!data || !m_refs.outputPort || !m_refs.destination)
        return false;
    // A plain byte array need not be aligned for the packet list placed in it.
    alignas(MIDIPacketList) Byte buffer[kPacketListSize];
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
    MIDIPacket* packet = MIDIPacketListInit(list);
    packet = MIDIPacketListAdd(list, kPacketListSize, packet, AudioGetCurrentHostTime(),
                               ByteCount(length), static_cast<const Byte*>(data));
    // A message that does not fit into one list is not sent, and says so.
    if (!packet)
        return false;
    return MIDISend(m_refs.outputPort, m_refs.destination, list) == noErr;
}

TMIDITransport* MIDITransportInstance(IMIDIPortAccessor* accessor)
{
    return new TMacMIDI(accessor);
}
