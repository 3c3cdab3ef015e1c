/*
 * Plays the MIDI system inside the process: one table, guarded by one mutex, holds the endpoints,
 * clients, ports and sent packets. The test side adds endpoints; a client then registers itself,
 * opens ports and connects an input port to a source. Incoming packets go from deliver() through a
 * freshly built packet list to the read procedures of the connected ports. In the other direction
 * MIDISend takes a list apart and files its packets under the destination, where sentTo() finds
 * them. The table's own helper methods do not lock, so their callers take the mutex first.
 */
#include "coremidi.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

struct Endpoint {
    MIDIEndpointRef ref = 0;
    CoreMIDIStandIn::Kind kind = CoreMIDIStandIn::Kind::Source;
    std::optional<QByteArray> name;   // Mac Roman bytes; empty optional: no name property
    bool directName = true;           // the name has a direct C-string form
};

// Connections are kept inside the port, so erasing the port ends them without a further step.
struct Port {
    MIDIClientRef client = 0;
    bool input = false;
    QByteArray name;
    MIDIReadProc readProc = nullptr;
    void* readRefCon = nullptr;
    QHash<MIDIEndpointRef, void*> connections;   // source -> connection reference
};

// The mutex is not recursive: code that holds it must not call another function that locks it, or
// the thread blocks itself.
struct Registry {
    QMutex mutex;
    // One counter serves endpoints, clients and ports, so a number names one object across all
    // three kinds. It starts above zero because 0 means "none" to callers.
    MIDIObjectRef nextRef = 0x1000;
    std::vector<Endpoint> endpoints;   // in creation order; sources and destinations mixed
    QHash<MIDIClientRef, QByteArray> clients;
    QHash<MIDIPortRef, Port> ports;
    QHash<MIDIEndpointRef, QList<QByteArray>> sent;
    OSStatus sendStatus = noErr;

    MIDIObjectRef newRef() { return nextRef++; }

    const Endpoint* endpoint(MIDIEndpointRef ref) const
    {
        for (const Endpoint& e : endpoints) {
            if (e.ref == ref)
                return &e;
        }
        return nullptr;
    }

    // Counts within one kind and skips the other. With a source, a destination and a source stored
    // in that order, index 1 for sources gives the third entry.
    MIDIEndpointRef nth(CoreMIDIStandIn::Kind kind, ItemCount index) const
    {
        ItemCount seen = 0;
        for (const Endpoint& e : endpoints) {
            if (e.kind != kind)
                continue;
            if (seen++ == index)
                return e.ref;
        }
        return 0;
    }

    // noErr when `ref` is an endpoint of that kind.
    OSStatus checkEndpoint(MIDIEndpointRef ref, CoreMIDIStandIn::Kind kind) const
    {
        const Endpoint* e = endpoint(ref);
        if (!e)
            return kMIDIUnknownEndpoint;
        return e->kind == kind ? noErr : kMIDIWrongEndpointType;
    }

    ItemCount count(CoreMIDIStandIn::Kind kind) const
    {
        ItemCount n = 0;
        for (const Endpoint& e : endpoints)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Common part of both port kinds. The result is zeroed before the client is checked, so a caller
// with an unknown client is left with 0 and not with an old reference.
OSStatus createPort(MIDIClientRef client, const char* name, bool input, MIDIReadProc readProc,
                    void* refCon, MIDIPortRef* outPort)
{
    if (!outPort)
        return kMIDIInvalidPort;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    *outPort = 0;
    if (!r.clients.contains(client))
        return kMIDIInvalidClient;
    Port port;
    port.client = client;
    port.input = input;
    port.name = QByteArray(name ? name : "");
    port.readProc = readProc;
    port.readRefCon = refCon;
    const MIDIPortRef ref = r.newRef();
    r.ports.insert(ref, port);
    *outPort = ref;
    return noErr;
}

// The 7-bit characters have the same bytes in Latin-1 and Mac Roman, which is why addEndpoint can
// store Latin-1 and still hand such a name out. One character above 0x7F, such as U+00E9, rules
// the whole name out; an empty name passes.
bool isDirectMacRoman(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

} // namespace

// The notification procedure and its reference are not stored, so a client hears nothing when
// endpoints are added.
OSStatus MIDIClientCreate(const char* name, MIDINotifyProc, void*, MIDIClientRef* outClient)
{
    if (!outClient)
        return kMIDIInvalidClient;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    *outClient = r.newRef();
    r.clients.insert(*outClient, QByteArray(name ? name : ""));
    return noErr;
}

OSStatus MIDIClientDispose(MIDIClientRef client)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (!r.clients.remove(client))
        return kMIDIInvalidClient;
    // Ports refer to their client by number only, so they have to be searched for. erase() returns
    // the next position; advancing after it as well would skip a port.
    for (auto it = r.ports.begin(); it != r.ports.end();) {
        if (it->client == client)
            it = r.ports.erase(it);
        else
            ++it;
    }
    return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort)
{
    return createPort(client, portName, true, readProc, refCon, outPort);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* portName, MIDIPortRef* outPort)
{
    return createPort(client, portName, false, nullptr, nullptr, outPort);
}

OSStatus MIDIPortDispose(MIDIPortRef port)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.ports.remove(port) ? noErr : kMIDIInvalidPort;
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.ports.find(port);
    // An output port is refused just like a port that does not exist.
    if (it == r.ports.end() || !it->input)
        return kMIDIInvalidPort;
    const OSStatus status = r.checkEndpoint(source, CoreMIDIStandIn::Kind::Source);
    // Connecting the same source again replaces its connection reference, so deliver() still calls
    // this port once per delivery.
    if (status == noErr)
        it->connections.insert(source, connRefCon);
    return status;
}

ItemCount MIDIGetNumberOfSources()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.count(CoreMIDIStandIn::Kind::Source);
}

ItemCount MIDIGetNumberOfDestinations()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.count(CoreMIDIStandIn::Kind::Destination);
}

MIDIEndpointRef MIDIGetSource(ItemCount index)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.nth(CoreMIDIStandIn::Kind::Source, index);
}

MIDIEndpointRef MIDIGetDestination(ItemCount index)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.nth(CoreMIDIStandIn::Kind::Destination, index);
}

OSStatus MIDIEndpointDispose(MIDIEndpointRef)
{
    // Every endpoint here is a system endpoint; clients make no endpoints of their own.
    return kMIDIUnknownEndpoint;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, MIDIPropertyID property, const char** str)
{
    if (!str)
        return kMIDIUnknownProperty;
    *str = nullptr;
    // The property is checked before the object: an unknown object asked for another property
    // answers kMIDIUnknownProperty.
    if (property != kMIDIPropertyName)
        return kMIDIUnknownProperty;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Two cases to keep apart: an endpoint without a name is an error, while a name without a
    // direct form is a success with a null string.
    if (const Endpoint* e = r.endpoint(object)) {
        if (!e->name)
            return kMIDIUnknownProperty;
        *str = e->directName ? e->name->constData() : nullptr;
        return noErr;
    }
    // Clients are not looked up here, so a client reference ends in kMIDIObjectNotFound although
    // its name is stored.
    auto port = r.ports.constFind(object);
    if (port == r.ports.constEnd())
        return kMIDIObjectNotFound;
    *str = port->name.constData();
    return noErr;
}

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list)
{
    list->numPackets = 0;
    return list->packet;
}

// Pass the pointer from MIDIPacketListInit first and then the one returned by the previous call.
// The size is checked before anything is written, so a refused packet leaves the list as it was.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                              MIDITimeStamp time, ByteCount dataLength, const Byte* data)
{
    constexpr ByteCount header = sizeof(MIDITimeStamp) + sizeof(uint16_t);
    if (dataLength > 0xFFFF)
        return nullptr;
    // In an empty list `current` is itself the free slot; later it is the last packet written, and
    // the free slot lies behind it.
    MIDIPacket* packet = list->numPackets == 0 ? current : MIDIPacketNext(current);
    const auto used = static_cast<ByteCount>(reinterpret_cast<Byte*>(packet) - reinterpret_cast<Byte*>(list));
    // The count takes 4 bytes and a packet header 10. A first packet of 3 bytes ends at 4 + 10 + 3
    // = 17; a second one of 2 bytes starts there and needs a list of at least 29.
    if (used + header + dataLength > listSize)
        return nullptr;
    packet->timeStamp = time;
    packet->length = static_cast<uint16_t>(dataLength);
    std::memcpy(reinterpret_cast<Byte*>(packet) + header, data, dataLength);
    ++list->numPackets;
    return packet;
}

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.ports.constFind(port);
    if (it == r.ports.constEnd() || it->input)
        return kMIDIInvalidPort;
    // Port and destination are checked before the preset status, so a wrong reference is reported
    // even while sending is set to fail.
    const OSStatus status = r.checkEndpoint(destination, CoreMIDIStandIn::Kind::Destination);
    if (status != noErr)
        return status;
    if (r.sendStatus != noErr)
        return r.sendStatus;
    const MIDIPacket* packet = list->packet;
    for (uint32_t i = 0; i < list->numPackets; ++i) {
        // Only the bytes are kept; the time stamp of the packet is dropped.
        r.sent[destination].append(
            QByteArray(reinterpret_cast<const char*>(packet->data), packet->length));
        packet = MIDIPacketNext(packet);
    }
    return noErr;
}

// Readings count from an arbitrary start, so only the difference between two of them has a
// meaning.
uint64_t AudioGetCurrentHostTime()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

namespace CoreMIDIStandIn {

// The reference counter is not restarted, so a reference kept from before does not match an object
// made afterwards.
void reset()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.endpoints.clear();
    r.clients.clear();
    r.ports.clear();
    r.sent.clear();
    r.sendStatus = noErr;
}

MIDIEndpointRef addEndpoint(Kind kind, const std::optional<QString>& name)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    Endpoint e;
    e.ref = r.newRef();
    e.kind = kind;
    if (name) {
        e.name = name->toLatin1();
        e.directName = isDirectMacRoman(*name);
    }
    r.endpoints.push_back(e);
    return e.ref;
}

int deliver(MIDIEndpointRef source, const QList<QByteArray>& packets, MIDITimeStamp time)
{
    struct Target {
        MIDIReadProc proc;
        void* readRefCon;
        void* connRefCon;
    };
    // Targets are copied under the mutex and called after its release, because a read procedure
    // may itself call MIDISend or another function that locks. Ports it opens or connects take
    // part from the next delivery on.
    std::vector<Target> targets;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        for (const Port& port : std::as_const(r.ports)) {
            auto c = port.connections.constFind(source);
            if (port.input && c != port.connections.constEnd() && port.readProc)
                targets.push_back({port.readProc, port.readRefCon, c.value()});
        }
    }
    if (targets.empty())
        return 0;

    ByteCount size = sizeof(uint32_t);
    for (const QByteArray& p : packets)
        size += sizeof(MIDITimeStamp) + sizeof(uint16_t) + static_cast<ByteCount>(p.size());
    // The buffer is never smaller than the declared list structure, 270 bytes when packed: packets
    // of 3 and 2 bytes need 29 but still get 270.
    std::vector<Byte> buffer(std::max<std::size_t>(size, sizeof(MIDIPacketList)));
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* packet = MIDIPacketListInit(list);
    for (const QByteArray& p : packets) {
        packet = MIDIPacketListAdd(list, static_cast<ByteCount>(buffer.size()), packet, time,
                                   static_cast<ByteCount>(p.size()),
                                   reinterpret_cast<const Byte*>(p.constData()));
    }
    // All targets read the same list, which lives until this function returns; a procedure that
    // needs the bytes later has to copy them. The order of the calls follows the hash and is not
    // fixed.
    for (const Target& t : targets)
        t.proc(list, t.readRefCon, t.connRefCon);
    return static_cast<int>(targets.size());
}

QList<QByteArray> sentTo(MIDIEndpointRef destination)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // An unknown destination gives an empty list, and value() adds no entry for it.
    return r.sent.value(destination);
}

void setSendStatus(OSStatus status)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.sendStatus = status;
}

int portCount()
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return static_cast<int>(r.ports.size());
}

} // namespace CoreMIDIStandIn
