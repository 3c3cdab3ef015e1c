#pragma once
// In-process stand-in for the CoreMIDI services and the CoreAudio host clock that the stand-alone
// MIDI transport calls. There is no MIDI server: the "system" sources and destinations are made
// by tests through CoreMIDIStandIn, which also feeds packets from a source into every input port
// connected to it and records what MIDISend delivered to each destination.
//
// Names are handed in and out as C strings. A name that MIDIObjectGetStringProperty gives back
// is the platform string's direct C-string form in the Mac Roman encoding; a name beyond 7-bit
// ASCII has no such direct form here, and the call then succeeds with a null pointer.

#include "mactypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

using ItemCount = uint32_t;
using ByteCount = uint32_t;
using Byte = uint8_t;
using MIDIObjectRef = uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using MIDITimeStamp = uint64_t;   // host time, see AudioGetCurrentHostTime
using MIDIPropertyID = int32_t;

constexpr OSStatus kMIDIInvalidClient = -10830;
constexpr OSStatus kMIDIInvalidPort = -10831;
constexpr OSStatus kMIDIWrongEndpointType = -10832;
constexpr OSStatus kMIDIUnknownEndpoint = -10834;
constexpr OSStatus kMIDIUnknownProperty = -10835;
constexpr OSStatus kMIDIObjectNotFound = -10842;

constexpr MIDIPropertyID kMIDIPropertyName = 1;

// Packets lie back to back in a list: time stamp, length, then `length` bytes; the next packet
// starts right behind the last byte, so the records are byte-packed.
#pragma pack(push, 1)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    uint16_t length;
    Byte data[256];   // a packet inside a list may hold more; walk with MIDIPacketNext
};
struct MIDIPacketList {
    uint32_t numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

using MIDINotifyProc = void (*)(const void* message, void* refCon);
// Called on the thread that delivers the packets (the platform's MIDI thread).
using MIDIReadProc = void (*)(const MIDIPacketList* list, void* readProcRefCon, void* srcConnRefCon);

inline MIDIPacket* MIDIPacketNext(const MIDIPacket* packet)
{
    return reinterpret_cast<MIDIPacket*>(const_cast<Byte*>(packet->data) + packet->length);
}

OSStatus MIDIClientCreate(const char* name, MIDINotifyProc notifyProc, void* notifyRefCon,
                          MIDIClientRef* outClient);
OSStatus MIDIClientDispose(MIDIClientRef client);   // disposes of the client's ports too
OSStatus MIDIInputPortCreate(MIDIClientRef client, const char* portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, const char* portName, MIDIPortRef* outPort);
OSStatus MIDIPortDispose(MIDIPortRef port);         // drops the port's source connections
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);

ItemCount MIDIGetNumberOfSources();
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetSource(ItemCount index);        // 0 when there is none at that index
MIDIEndpointRef MIDIGetDestination(ItemCount index);   // 0 when there is none at that index
// Only endpoints a client created itself can be disposed of; system endpoints stay and the
// call answers kMIDIUnknownEndpoint.
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpoint);

// kMIDIPropertyName of an endpoint or port. *str stays valid while the object exists; it is null
// when the name has no direct Mac Roman C-string form. kMIDIUnknownProperty when the object has
// no name property.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, MIDIPropertyID property, const char** str);

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends one packet behind `current`; null when it does not fit into `listSize` bytes.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current,
                              MIDITimeStamp time, ByteCount dataLength, const Byte* data);
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);

// Host clock in nanoseconds of a monotonic clock.
uint64_t AudioGetCurrentHostTime();

// Test side of the stand-in.
namespace CoreMIDIStandIn {
enum class Kind { Source, Destination };

// Forgets every endpoint, client, port and recorded packet; MIDISend succeeds again.
void reset();
// A new system endpoint at the end of its kind's list; std::nullopt makes one without name.
MIDIEndpointRef addEndpoint(Kind kind, const std::optional<QString>& name);
// Hands the packets, as one packet list, to the read procedure of every input port connected
// to the source, in the calling thread. Returns the number of connections served.
int deliver(MIDIEndpointRef source, const QList<QByteArray>& packets, MIDITimeStamp time = 0);
// The packets MIDISend delivered to the destination, oldest first.
QList<QByteArray> sentTo(MIDIEndpointRef destination);
// The result that MIDISend answers from now on (and then sends nothing when it is not noErr).
void setSendStatus(OSStatus status);
// Number of ports that exist (input and output, all clients).
int portCount();
} // namespace CoreMIDIStandIn
