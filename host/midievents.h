#pragma once
// Host events and MIDI bytes: the message an outgoing host event stands for, and the host event
// that carries an incoming message to the plug-in.

#include "hostinterfaces.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KtHost {

// The largest message the host carries either way; longer ones are dropped and reported.
inline constexpr size_t kMaxMessageLength = 1u << 20;

// The message of an outgoing event: F0, the data and F7 for system exclusive (the data must end
// with F7 already), or the status byte and the data bytes of a channel message. False with the
// reason when the event cannot be sent: an unknown type, empty or oversized data, SysEx without
// its closing F7 or with a status byte inside.
bool messageFromEvent(const tagHXEVENT& event, std::vector<uint8_t>& message, std::string* reason);

// The event that carries an incoming message from `port`: SysEx with a malloc'ed copy of the
// bytes after F0 (F7 included) that the event's receiver frees; channel messages with their data
// in place. False for anything else (system common and real-time messages, running status,
// wrong lengths, SysEx not closed by F7), which is dropped.
bool eventFromMessage(int32_t port, const uint8_t* bytes, size_t length, uint64_t sequence,
                      tagHXEVENT& event);

// Frees the heap data of an event and marks it given back.
void releaseEventData(tagHXEVENT& event);

// The length of a channel message by its status byte (2 or 3), 0 for other bytes.
int channelMessageLength(uint8_t status);

} // namespace KtHost
