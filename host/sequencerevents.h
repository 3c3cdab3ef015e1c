#pragma once
// The ALSA backend's work on bytes, apart from the sequencer itself: whole MIDI messages split
// into sequencer events and gathered back, the pause that keeps a peer's input buffer from
// overflowing, and the port tables built from what the sequencer lists. The records mirror the
// fields of the sequencer's events and port information that the backend copies in and out.

#include "portbackend.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KtHost {

// A sequencer address: client and port.
struct SeqAddress {
    int client = 0;
    int port = 0;
    bool operator==(const SeqAddress& other) const
    {
        return client == other.client && port == other.port;
    }
    bool operator<(const SeqAddress& other) const
    {
        return client != other.client ? client < other.client : port < other.port;
    }
};

// One sequencer event as the backend sends or receives it.
struct SeqRecord {
    enum class Kind {
        NoteOff,
        NoteOn,
        KeyPressure,
        Controller,
        ProgramChange,
        ChannelPressure,
        PitchBend,
        SysEx,    // `bytes`: one piece of a system-exclusive message
        Other,    // anything the backend does not carry
    };
    Kind kind = Kind::Other;
    SeqAddress source;
    int channel = 0;
    int note = 0;     // note number or controller number
    int value = 0;    // velocity, pressure, controller value, program; pitch bend -8192..8191
    std::vector<uint8_t> bytes;
};

// The sequencer carries system exclusive in pieces of at most this many bytes.
inline constexpr size_t kSysExPieceSize = 256;

// The events of one whole message: a channel message as one event, system exclusive as pieces
// of at most `pieceSize` bytes (the first starting with F0, the last ending with F7). Empty for
// anything else.
std::vector<SeqRecord> recordsFromMessage(const uint8_t* bytes, size_t length,
                                          size_t pieceSize = kSysExPieceSize);

// The bytes a channel-message event stands for; empty for other kinds.
std::vector<uint8_t> channelMessageBytes(const SeqRecord& record);

// The time the bytes take on a MIDI cable: 31,250 baud, 10 bits a byte, 320 us a byte. The
// backend waits this long after each piece it sends, so that a peer behind a real cable never
// gets more than its input buffer can hold.
std::chrono::microseconds wireTime(size_t bytes);

// Gathers incoming events into whole messages, one system-exclusive message in progress per
// source. A piece that starts a new message while one is open drops the open one; a piece that
// continues nothing, or a message that grows past the host's limit, is dropped; each drop is
// counted.
class CSysExAssembler {
public:
    // The whole message the record completes, if any (channel messages at once).
    std::optional<std::vector<uint8_t>> take(const SeqRecord& record);
    // Forgets what a source has begun (its port vanished).
    void forget(const SeqAddress& source);
    int dropped() const { return m_dropped; }

private:
    std::map<SeqAddress, std::vector<uint8_t>> m_open;
    int m_dropped = 0;
};

// A port as the sequencer describes it. Capability bits as the sequencer's.
struct SeqPortRecord {
    SeqAddress address;
    std::string clientName;
    std::string portName;
    unsigned capability = 0;
};

enum : unsigned {
    kSeqCapRead = 1u << 0,
    kSeqCapWrite = 1u << 1,
    kSeqCapSubsRead = 1u << 5,
    kSeqCapSubsWrite = 1u << 6,
    kSeqCapNoExport = 1u << 7,
};

struct SeqPortTables {
    std::vector<PortDescription> inputs;    // ports the host reads from
    std::vector<PortDescription> outputs;   // ports the host writes to
};

// The host's index of a sequencer port, (client * 256 + port) + 1, and back.
int32_t portIndexOf(const SeqAddress& address);
SeqAddress addressOfPortIndex(int32_t index);

// The port tables of the sequencer's ports: the system's own client (0) and the host's own
// client are left out, and so are ports that do not export themselves; a readable port is an
// input, a writable port an output. With `peer`, only that port is listed. A port's identity is
// made from its client's name, its port number and name, so that it stays the same when the
// client gets another number.
SeqPortTables portTablesFromSequencer(const std::vector<SeqPortRecord>& ports, int ownClient,
                                      const std::optional<SeqAddress>& peer);

} // namespace KtHost
