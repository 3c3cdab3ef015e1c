/*
 * Converts between whole MIDI messages and sequencer records, and turns a list of sequencer ports
 * into the host's input and output tables. Outgoing bytes go through recordsFromMessage, which
 * checks a message before splitting it; incoming records go through CSysExAssembler::take, which
 * rebuilds channel messages with channelMessageBytes and collects system exclusive per source.
 * Both directions use the same kind table, so they agree on status bytes. The assembler alone
 * keeps state between calls, and it takes no lock, so calls to one assembler must not overlap.
 */
#include "sequencerevents.h"

#include "midievents.h"

#include <algorithm>

namespace KtHost {

namespace {

using Kind = SeqRecord::Kind;

// The event kinds of the channel messages 8n to En.
constexpr Kind kChannelKinds[7] = {Kind::NoteOff,    Kind::NoteOn,        Kind::KeyPressure,
                                   Kind::Controller, Kind::ProgramChange, Kind::ChannelPressure,
                                   Kind::PitchBend};

// FNV-1a, 64 bits.
uint64_t hash64(const std::string& text, uint64_t seed)
{
    uint64_t value = seed;
    for (unsigned char c : text) {
        value ^= c;
        value *= 0x100000001B3ull;
    }
    return value;
}

// Two chained hashes fill the 128 bits: the second is seeded from the first, so the halves differ
// although both cover the whole text. Changing a constant here gives every port a new identity.
Z_GUID identityOf(const std::string& text)
{
    const uint64_t high = hash64(text, 0xCBF29CE484222325ull);
    const uint64_t low = hash64(text, high ^ 0x9E3779B97F4A7C15ull);
    Z_GUID id;
    id.data1 = uint32_t(high >> 32);
    id.data2 = uint16_t(high >> 16);
    // A name-based identity (version 5 bits, variant 10).
    id.data3 = uint16_t((high & 0x0FFF) | 0x5000);
    // Shifting out the highest byte first makes the result independent of the machine's byte
    // order.
    for (int i = 0; i < 8; ++i)
        id.data4[i] = uint8_t(low >> (56 - 8 * i));
    // Keeps the low six bits and forces the top two to 10: 0xFF becomes 0xBF, 0x05 becomes 0x85.
    id.data4[0] = uint8_t((id.data4[0] & 0x3F) | 0x80);
    return id;
}

} // namespace

std::vector<SeqRecord> recordsFromMessage(const uint8_t* bytes, size_t length, size_t pieceSize)
{
    std::vector<SeqRecord> records;
    if (!bytes || length == 0 || pieceSize == 0)
        return records;
    if (bytes[0] == 0xF0) {
        if (length < 2 || bytes[length - 1] != 0xF7)
            return records;
        // With 600 bytes and pieces of 256 this yields 256, 256 and 88 bytes.
        for (size_t at = 0; at < length; at += pieceSize) {
            SeqRecord piece;
            piece.kind = Kind::SysEx;
            const size_t size = std::min(pieceSize, length - at);
            piece.bytes.assign(bytes + at, bytes + at + size);
            records.push_back(std::move(piece));
        }
        return records;
    }
    // The length must match exactly, so two channel messages in one buffer are refused, as is a
    // message cut short.
    const int expected = channelMessageLength(bytes[0]);
    if (expected == 0 || length != size_t(expected))
        return records;
    for (size_t i = 1; i < length; ++i) {
        if (bytes[i] & 0x80)
            return records;
    }
    SeqRecord record;
    // The index stays within 0 to 6 only for first bytes 80 to EF, so channelMessageLength must
    // answer 0 for all others. 0x93 gives 9 - 8 = 1, a NoteOn, on channel 3.
    record.kind = kChannelKinds[(bytes[0] >> 4) - 8];
    record.channel = bytes[0] & 0x0F;
    switch (record.kind) {
    case Kind::ProgramChange:
    case Kind::ChannelPressure:
        record.value = bytes[1];
        break;
    case Kind::PitchBend:
        // The low seven bits come first: data 00 40 gives 8192 - 8192 = 0, the centre, and 7F 7F
        // gives 8191.
        record.value = (bytes[1] | (bytes[2] << 7)) - 8192;
        break;
    default:
        record.note = bytes[1];
        record.value = bytes[2];
        break;
    }
    records.push_back(std::move(record));
    return records;
}

std::vector<uint8_t> channelMessageBytes(const SeqRecord& record)
{
    // SysEx and Other are not in the table, so they leave this at -1 and give an empty result.
    int kind = -1;
    for (int k = 0; k < 7; ++k) {
        if (kChannelKinds[k] == record.kind)
            kind = k;
    }
    if (kind < 0)
        return {};
    // The table position is the status nibble less 8: ProgramChange at 4 on channel 2 gives 0x80 +
    // 64 + 2 = 0xC2.
    const auto status = uint8_t(0x80 + 16 * kind + (record.channel & 0x0F));
    switch (record.kind) {
    case Kind::ProgramChange:
    case Kind::ChannelPressure:
        return {status, uint8_t(record.value & 0x7F)};
    case Kind::PitchBend: {
        // Clamping holds a bend that is out of range at the nearest end instead of letting it
        // wrap: 9000 becomes 16383, sent as 7F 7F.
        const int value = std::clamp(record.value + 8192, 0, 16383);
        return {status, uint8_t(value & 0x7F), uint8_t(value >> 7)};
    }
    default:
        return {status, uint8_t(record.note & 0x7F), uint8_t(record.value & 0x7F)};
    }
}

std::chrono::microseconds wireTime(size_t bytes)
{
    // 10 bits a byte at 31,250 bits a second.
    return std::chrono::microseconds(int64_t(bytes) * 320);
}

// An empty answer means either that the message is still incomplete or that something was
// discarded. Records of kind Other and empty pieces are passed over without being counted in
// m_dropped.
std::optional<std::vector<uint8_t>> CSysExAssembler::take(const SeqRecord& record)
{
    if (record.kind != Kind::SysEx) {
        std::vector<uint8_t> bytes = channelMessageBytes(record);
        if (bytes.empty())
            return std::nullopt;
        return bytes;
    }
    if (record.bytes.empty())
        return std::nullopt;
    auto open = m_open.find(record.source);
    if (record.bytes.front() == 0xF0) {
        if (open != m_open.end()) {
            // The open message lost its end.
            ++m_dropped;
            m_open.erase(open);
        }
        open = m_open.emplace(record.source, std::vector<uint8_t>{}).first;
    } else if (open == m_open.end()) {
        ++m_dropped;
        return std::nullopt;
    }
    std::vector<uint8_t>& message = open->second;
    // Tested before appending, so a stored message never exceeds the limit. Once it is dropped,
    // its remaining pieces find nothing open, and each adds to the count too.
    if (message.size() + record.bytes.size() > kMaxMessageLength) {
        ++m_dropped;
        m_open.erase(open);
        return std::nullopt;
    }
    message.insert(message.end(), record.bytes.begin(), record.bytes.end());
    // Only the last byte is tested, so F7 has to end a piece. A short message held in one piece
    // opens and completes within the same call.
    if (message.back() != 0xF7)
        return std::nullopt;
    // `message` refers into the map entry, so its bytes must be moved out before the entry is
    // erased.
    std::vector<uint8_t> whole = std::move(message);
    m_open.erase(open);
    return whole;
}

void CSysExAssembler::forget(const SeqAddress& source)
{
    m_open.erase(source);
}

// Adding 1 keeps index 0 from standing for a port: 128:0 becomes 128 * 256 + 1 = 32769. Port
// numbers above 255 would share an index with another port, hence their exclusion in
// portTablesFromSequencer.
int32_t portIndexOf(const SeqAddress& address)
{
    return int32_t((address.client << 8) | (address.port & 0xFF)) + 1;
}

SeqAddress addressOfPortIndex(int32_t index)
{
    const int32_t packed = index - 1;
    return SeqAddress{packed >> 8, packed & 0xFF};
}

SeqPortTables portTablesFromSequencer(const std::vector<SeqPortRecord>& ports, int ownClient,
                                      const std::optional<SeqAddress>& peer)
{
    SeqPortTables tables;
    for (const SeqPortRecord& port : ports) {
        if (port.address.client == 0 || port.address.client == ownClient
            || (port.capability & kSeqCapNoExport) || port.address.port > 0xFF
            || (peer && !(*peer == port.address)))
            continue;
        const std::string shown = port.portName + " (" + std::to_string(port.address.client)
            + ":" + std::to_string(port.address.port) + ")";
        // The client number appears only in the shown text, never in this key. The "in" and "out"
        // prefixes below give the two directions of one port different identities.
        const std::string key = port.clientName + "\n" + std::to_string(port.address.port) + "\n"
            + port.portName;
        const unsigned readable = kSeqCapRead | kSeqCapSubsRead;
        const unsigned writable = kSeqCapWrite | kSeqCapSubsWrite;
        // Both bits are needed, so a port that can be read but not subscribed to is left out. A
        // port with all four bits appears in both tables under the same index.
        if ((port.capability & readable) == readable)
            tables.inputs.push_back({portIndexOf(port.address), identityOf("in\n" + key), shown});
        if ((port.capability & writable) == writable)
            tables.outputs.push_back({portIndexOf(port.address), identityOf("out\n" + key), shown});
    }
    return tables;
}

} // namespace KtHost
