/*
 * Translates whole MIDI messages to and from the event structure exchanged with the plug-in. Both
 * directions share one table of event types, whose index gives the high nibble of the status byte,
 * and one length rule based on that byte. Channel messages carry their data inside the event; an
 * incoming system-exclusive event owns a heap block until it is freed.
 */
#include "midievents.h"

#include <cstdlib>
#include <cstring>

namespace KtHost {

namespace {

// Event types of the channel messages 8n to En, by the status byte's high nibble - 8.
constexpr uint32_t kChannelTypes[7] = {kHXEventNoteOff,       kHXEventNoteOn,
                                       kHXEventPolyPressure,  kHXEventControlChange,
                                       kHXEventProgramChange, kHXEventChannelPressure,
                                       kHXEventPitchBend};

int channelKind(uint32_t type)
{
    for (int k = 0; k < 7; ++k) {
        if (kChannelTypes[k] == type)
            return k;
    }
    return -1;
}

bool refuse(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

int channelMessageLength(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    default:
        return 0;
    }
}

bool messageFromEvent(const tagHXEVENT& event, std::vector<uint8_t>& message, std::string* reason)
{
    message.clear();
    if (event.type == kHXEventSysEx) {
        const uint8_t* data = event.data.pointer;
        const size_t length = event.dataLength;
        if (!data || length == 0)
            return refuse(reason, "empty system-exclusive event");
        // The F0 added below counts too, so the data may have at most kMaxMessageLength - 1 bytes.
        if (length + 1 > kMaxMessageLength)
            return refuse(reason, "system-exclusive event too long");
        if (data[length - 1] != 0xF7)
            return refuse(reason, "system-exclusive event without its closing F7");
        for (size_t i = 0; i + 1 < length; ++i) {
            if (data[i] & 0x80)
                return refuse(reason, "status byte inside a system-exclusive event");
        }
        message.reserve(length + 1);
        message.push_back(0xF0);
        message.insert(message.end(), data, data + length);
        return true;
    }
    const int kind = channelKind(event.type);
    if (kind < 0)
        return refuse(reason, "event of an unknown type");
    // Control change has index 3, so on channel 2 the status is 0x80 + 48 + 2 = 0xB2; the mask
    // keeps a larger channel value out of the type's nibble.
    const uint8_t status = uint8_t(0x80 + 16 * kind + (event.channel & 0x0F));
    const int length = channelMessageLength(status);
    message.push_back(status);
    for (int i = 1; i < length; ++i) {
        const uint8_t value = event.data.bytes[i - 1];
        if (value & 0x80) {
            // The status and any earlier data bytes are already in the vector; emptying it leaves
            // no partial message after a refusal.
            message.clear();
            return refuse(reason, "channel message with a data byte above 7F");
        }
        message.push_back(value);
    }
    return true;
}

bool eventFromMessage(int32_t port, const uint8_t* bytes, size_t length, uint64_t sequence,
                      tagHXEVENT& event)
{
    std::memset(&event, 0, sizeof event);
    if (!bytes || length == 0)
        return false;
    event.port = uint32_t(port);
    event.sequence = sequence;
    event.reserved2 = 1;
    const uint8_t status = bytes[0];
    if (status == 0xF0) {
        if (length < 2 || length > kMaxMessageLength || bytes[length - 1] != 0xF7)
            return false;
        for (size_t i = 1; i + 1 < length; ++i) {
            if (bytes[i] & 0x80)
                return false;
        }
        // F0 01 02 F7 has length 4 and becomes the 3-byte block 01 02 F7. malloc matches the
        // std::free in releaseEventData.
        auto* data = static_cast<uint8_t*>(std::malloc(length - 1));
        if (!data)
            return false;
        std::memcpy(data, bytes + 1, length - 1);
        event.type = kHXEventSysEx;
        event.dataLength = uint32_t(length - 1);
        event.data.pointer = data;
        return true;
    }
    const int expected = channelMessageLength(status);
    if (expected == 0 || length != size_t(expected))
        return false;
    for (size_t i = 1; i < length; ++i) {
        if (bytes[i] & 0x80)
            return false;
        event.data.bytes[i - 1] = bytes[i];
    }
    // The length check above lets only status bytes 80 to EF through, so the index stays within 0
    // to 6: 0xE3 gives 14 - 8 = 6, pitch bend.
    event.type = kChannelTypes[(status >> 4) - 8];
    event.channel = status & 0x0F;
    return true;
}

void releaseEventData(tagHXEVENT& event)
{
    // The type is tested before it is overwritten below, and the null pointer left behind makes a
    // second call free nothing.
    if ((event.type & kHXEventHeapDataMask) && event.data.pointer)
        std::free(event.data.pointer);
    event.data.pointer = nullptr;
    event.type = kHXEventReleased;
}

} // namespace KtHost
