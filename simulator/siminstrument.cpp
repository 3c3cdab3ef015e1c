/*
 * Imitates the MIDI side of an instrument: Write cuts incoming bytes into messages, which change
 * the memory image or queue replies, and Poll hands out the replies once they are due. Load has to
 * come first, because every address is resolved through the map it reads. The edit buffer is
 * m_edit, one byte array per map block; stored voices are in m_voices by bank and number. m_lock
 * guards this state: helpers such as Receive and Reply run with it held, while Poll releases it
 * before calling the output. Armed faults spoil replies while these are built or queued.
 */
#include "siminstrument.h"

#include "simvoiceset.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kEndOfSysEx = 0xF7;
constexpr uint8_t kIntervalMark = 0x12;     // first address byte of a request that carries an interval
constexpr qsizetype kMaxSysEx = 65536;      // longer input is dropped, never buffered

// A plain char may be signed, in which case F0 would read as -16; the cast makes comparisons with
// the byte constants hold.
uint8_t At(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes.at(i));
}

// 7-bit checksum over bytes [from, to): what makes the sum of those bytes and it 0 modulo 128.
uint8_t Checksum(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    // For the bytes 4C and 10 the sum is 92 and the result 36 (0x24), since 92 + 36 = 128.
    unsigned sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += At(bytes, i);
    return static_cast<uint8_t>((0u - sum) & 0x7F);
}

// Takes one byte out of a packed set of format indexes, with its sign: from 0x05FF0203, shift 24
// gives 5 and shift 16 gives -1. HandleMessage reads the change format at shift 0, the request at
// 16 and the dump at 24.
int8_t FormatIndex(int packed, int shift)
{
    return static_cast<int8_t>((packed >> shift) & 0xFF);
}

bool IsSysExKind(const MIDI_FRMT& format)
{
    return format.midi_type == 0 || format.midi_type == 4;
}

// Bytes before the data of a message of `format`, and bytes after them (checksum, F7).
qsizetype Head(const MIDI_FRMT& format)
{
    return format.adrs_pos + format.adrsLen;
}

qsizetype Tail(const MIDI_FRMT& format)
{
    return format.checksumStart >= 0 ? 2 : 1;
}

} // namespace

SimInstrument::SimInstrument()
{
    // Now() counts from here as long as no clock is set.
    m_started.start();
}

bool SimInstrument::Load(const QString& folder, Memory memory, quint32 seed)
{
    QMutexLocker lock(&m_lock);
    // Contents and open frames are reset before the map is read, so a failed load leaves neither
    // voices nor edit blocks. Device number, channel, edit-buffer kind, faults, held replies and
    // traffic are kept.
    m_voices.clear();
    m_edit.clear();
    m_target = {};
    m_storageOpen = -1;
    m_storageClosed = 0;
    m_editDumpsClosed = 0;
    m_channelParameters.clear();
    m_fittedBoard = -1;
    if (!m_map.Load(folder))
        return false;
    IndexChannelParameters();
    // One entry per map block, in the map's order: the block numbers that map lookups return index
    // m_edit directly.
    for (const SimMemoryMap::Block& block : m_map.Blocks())
        m_edit.append(block.defaults);
    if (memory == Memory::Seeded) {
        m_voices = SimVoiceSet::Make(m_map, seed);
        // One flag per layout: the edit buffer starts with the first voice of the first non-empty
        // bank of each layout, and later banks of the same layout do not overwrite it.
        QList<bool> filled(m_map.Layouts().size(), false);
        for (qsizetype b = 0; b < m_map.Banks().size(); ++b) {
            const int layout = m_map.Banks().at(b).layout;
            if (filled.at(layout) || m_voices.at(b).isEmpty())
                continue;
            filled[layout] = true;
            const QByteArray& voice = m_voices.at(b).first();
            // The same bytes have two positions: block.offset within the packed voice, and
            // block.blockOffset within the edit block.
            for (const SimMemoryMap::VoiceBlock& block : m_map.Layouts().at(layout).blocks)
                m_edit[block.block].replace(block.blockOffset, block.size,
                                            voice.mid(block.offset, block.size));
        }
        return true;
    }
    // A blank voice is the layout's default slices joined in order. Since voices are later read by
    // block.offset, the layout has to list its blocks so that the offsets are the running sums of
    // the sizes.
    for (const SimMemoryMap::Bank& bank : m_map.Banks()) {
        QByteArray voice;
        for (const SimMemoryMap::VoiceBlock& block : m_map.Layouts().at(bank.layout).blocks)
            voice += m_map.Blocks().at(block.block).defaults.mid(block.blockOffset, block.size);
        m_voices.append(QList<QByteArray>(bank.voices, voice));
    }
    return true;
}

QString SimInstrument::Error() const
{
    QMutexLocker lock(&m_lock);
    return m_map.Error();
}

void SimInstrument::SetDeviceNumber(int device)
{
    QMutexLocker lock(&m_lock);
    // Kept to four bits because the number is ORed into a template byte in FitsTemplate and Dump;
    // 17 becomes 1.
    m_device = device & 0x0F;
}

void SimInstrument::SetFamilyCode(uint8_t code)
{
    QMutexLocker lock(&m_lock);
    m_family = code;
}

void SimInstrument::SetReceiveChannel(int channel)
{
    QMutexLocker lock(&m_lock);
    m_channel = channel & 0x0F;
    // The channel is part of every key in the index, so the index is rebuilt whenever it changes.
    IndexChannelParameters();
}

namespace {

constexpr int kValueOnly = 0x80;   // no data byte names the parameter

// Status and key share one number: B0 with key 7 is 0xB007, C3 without a key is 0xC380. MIDI data
// bytes end at 0x7F, so kValueOnly cannot collide with a real key.
quint16 ChannelKey(uint8_t status, int key)
{
    return static_cast<quint16>(status << 8 | (key < 0 ? kValueOnly : key));
}

// Data bytes that follow a channel status.
int DataBytes(uint8_t status)
{
    // Program change (C0) and channel pressure (D0) carry one data byte, the other channel
    // messages two.
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

} // namespace

void SimInstrument::IndexChannelParameters()
{
    m_channelParameters.clear();
    for (const SimMemoryMap::ChannelParameter& parameter : m_map.ChannelParameters()) {
        // With channel 2 a parameter on status B0 is indexed under B2, so the same message on
        // another channel finds no entry and is refused.
        const auto status = static_cast<uint8_t>(parameter.status | m_channel);
        const quint16 key = ChannelKey(status, parameter.key);
        if (!m_channelParameters.contains(key))   // the first of a message is meant
            m_channelParameters.insert(key, parameter.parameter);
    }
}

void SimInstrument::SetEditBufferKind(int kind)
{
    QMutexLocker lock(&m_lock);
    // The value is not checked against the map. With a kind outside EditDumps(), requests for
    // edit-buffer voices are accepted but get no reply, and EditVoiceName returns an empty string.
    m_editKind = kind;
}

int SimInstrument::EditBufferKind() const
{
    QMutexLocker lock(&m_lock);
    return m_editKind;
}

namespace {

// The board voice's parameters that name its board and its voice on the board.
const QByteArray kBoardTypeAddress("\x4C\x20\x40", 3);
// The length is passed explicitly because an address may contain a zero byte, at which a plain
// string constructor would stop.
const QByteArray kBoardVoiceAddresses[] = {QByteArray("\x4C\x10\x00", 3),
                                           QByteArray("\x4C\x10\x01", 3),
                                           QByteArray("\x4C\x10\x02", 3)};
constexpr int kBoardVoiceType = 0;

} // namespace

bool SimInstrument::SetEditBoard(int board)
{
    QMutexLocker lock(&m_lock);
    if (board < 0 || board >= m_map.Boards().size() || m_map.EditDumps().size() <= kBoardVoice)
        return false;
    const SimMemoryMap::Board& fitted = m_map.Boards().at(board);
    // Overwrites as many bytes as it removes, at most the parameter's size, so the edit block
    // keeps its length and the offsets behind it stay valid.
    const auto put = [this](const QByteArray& address, const QByteArray& bytes) {
        SimMemoryMap::Parameter parameter;
        if (!m_map.FindParameter(kBoardVoiceType, address, parameter))
            return false;
        m_edit[parameter.block].replace(parameter.offset, qMin<qsizetype>(parameter.size, bytes.size()),
                                        bytes.left(parameter.size));
        return true;
    };
    // A map without the type parameter fails the call before anything is written. Voice parameters
    // that the map lacks are merely skipped.
    if (!put(kBoardTypeAddress, fitted.identity))
        return false;
    for (int i = 0; i < 3; ++i)
        put(kBoardVoiceAddresses[i], fitted.voice.mid(i, 1));
    // The board's own block starts from its defaults, cut to the shorter of the two lengths so
    // that the block's size stays as it is. A board without such a block still counts as fitted.
    const int native = m_map.BlockStartingAt(fitted.type, fitted.nativeAddress);
    if (native >= 0)
        m_edit[native].replace(0, qMin(fitted.nativeDefaults.size(), m_edit.at(native).size()),
                               fitted.nativeDefaults.left(m_edit.at(native).size()));
    // HandleChange and ParameterBytes pass this index to the map to fit board parameters; it stays
    // until another board is set or Load resets it to -1.
    m_fittedBoard = board;
    m_editKind = kBoardVoice;
    return true;
}

bool SimInstrument::ChooseEditVoice(const QString& choice, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Takes no lock around the setters, since SetEditBufferKind and SetEditBoard each lock for
    // themselves.
    if (choice == QLatin1String("normal") || choice == QLatin1String("drum")) {
        SetEditBufferKind(choice == QLatin1String("normal") ? kNormalVoice : kDrumVoice);
        return true;
    }
    static const QLatin1String boardPrefix("board=");
    if (!choice.startsWith(boardPrefix))
        return fail(QStringLiteral("unknown edit-buffer voice \"%1\" (normal, drum or board=NAME)")
                        .arg(choice));
    const QString wanted = choice.mid(boardPrefix.size());
    QStringList names;
    const QList<SimMemoryMap::Board>& boards = Map().Boards();
    for (qsizetype b = 0; b < boards.size(); ++b) {
        const QString name = QString::fromLatin1(boards.at(b).name);
        // A board matches by its full name or by the part after the last "-": "ONE-TWO" is found
        // as "ONE-TWO" or "TWO", and the first match decides. An empty name matches nothing, so
        // "board=" ends in the message that lists the boards.
        if (!wanted.isEmpty()
            && (name == wanted || name.section(QLatin1Char('-'), -1) == wanted))
            return SetEditBoard(int(b)) || fail(QStringLiteral("the board voice of %1 cannot be made").arg(name));
        names << name;
    }
    return fail(QStringLiteral("no board \"%1\" in the definition set (%2)")
                    .arg(wanted, names.isEmpty() ? QStringLiteral("it has none") : names.join(QStringLiteral(", "))));
}

void SimInstrument::SetClock(Clock clock)
{
    QMutexLocker lock(&m_lock);
    // The clock is called with m_lock held, so it must not wait for another call into this
    // instrument.
    m_clock = std::move(clock);
}

void SimInstrument::SetOutput(Output output)
{
    QMutexLocker lock(&m_lock);
    m_output = std::move(output);
}

QList<QByteArray> SimInstrument::TakeOutput()
{
    QMutexLocker lock(&m_lock);
    // Hands over the collected messages and leaves the list empty. Messages collect here only
    // while no output is set; Poll gives them to the output otherwise.
    return std::exchange(m_outbox, {});
}

qint64 SimInstrument::Now() const
{
    // A clock that is set has to count milliseconds too, because due times add the reply delay to
    // this value.
    return m_clock ? m_clock() : m_started.elapsed();
}

// ---- faults

void SimInstrument::SetFault(Fault fault, int replies)
{
    QMutexLocker lock(&m_lock);
    // 0 switches the fault off, a positive number spoils that many replies, and a negative number
    // is stored as -1 and lasts until the fault is cleared or set anew.
    m_faults[static_cast<size_t>(fault)] = {replies != 0, replies < 0 ? -1 : replies};
}

void SimInstrument::ClearFault(Fault fault)
{
    QMutexLocker lock(&m_lock);
    m_faults[static_cast<size_t>(fault)] = {};
}

void SimInstrument::ClearFaults()
{
    QMutexLocker lock(&m_lock);
    m_faults.fill({});
}

void SimInstrument::SetFaultBlock(int block)
{
    QMutexLocker lock(&m_lock);
    m_faultBlock = std::max(0, block);
}

void SimInstrument::SetReplyDelay(int ms)
{
    QMutexLocker lock(&m_lock);
    m_delayMs = std::max(0, ms);
}

// Whether `fault` spoils the reply being made; a counted fault uses up one reply.
bool SimInstrument::TakeFault(Fault fault)
{
    FaultState& state = m_faults[static_cast<size_t>(fault)];
    if (!state.on)
        return false;
    // With 2 replies the first call leaves 1, the second leaves 0 and switches the fault off, and
    // both return true. An endless fault (-1) is never counted down.
    if (state.replies > 0 && --state.replies == 0)
        state.on = false;
    return true;
}

// ---- traffic

void SimInstrument::Record(Direction direction, Kind kind, bool accepted, const QByteArray& bytes)
{
    m_traffic.append({direction, kind, accepted, Now(), bytes});
    // Removing one record is enough: each call adds one, and SetTrafficLimit trims a larger excess
    // itself.
    if (m_traffic.size() > m_trafficLimit) {
        m_traffic.removeFirst();
        ++m_trafficDropped;
    }
}

void SimInstrument::SetTrafficLimit(int records)
{
    QMutexLocker lock(&m_lock);
    // At least one record is kept, so the newest message stays readable whatever limit is asked
    // for.
    m_trafficLimit = std::max(1, records);
    const qsizetype excess = m_traffic.size() - m_trafficLimit;
    if (excess > 0) {
        m_traffic.remove(0, excess);
        m_trafficDropped += excess;
    }
}

qint64 SimInstrument::DroppedTraffic() const
{
    QMutexLocker lock(&m_lock);
    return m_trafficDropped;
}

QList<SimInstrument::Traffic> SimInstrument::TrafficRecord() const
{
    QMutexLocker lock(&m_lock);
    return m_traffic;
}

void SimInstrument::ClearTraffic()
{
    QMutexLocker lock(&m_lock);
    m_traffic.clear();
    m_trafficDropped = 0;
}

// ---- input

void SimInstrument::Write(const QByteArray& bytes)
{
    {
        // The state of a half-received message lives in members, so a message may arrive in pieces
        // over several calls. Only the stray bytes are gathered per call and recorded together at
        // its end.
        QMutexLocker lock(&m_lock);
        QByteArray stray;   // bytes outside any message: recorded, not acted on
        for (const char c : bytes) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte >= 0xF8)
                continue;   // real-time bytes may stand anywhere, even inside SysEx
            if (byte == kSysEx) {
                // A new F0 while a SysEx is still open means the earlier one never ended; it is
                // recorded as refused before its bytes are replaced.
                if (m_inSysex)
                    Record(Direction::In, Kind::Other, false, m_sysex);
                ChannelByte(byte, stray);   // cuts a channel message short, ends running status
                m_sysex = QByteArray(1, c);
                m_inSysex = true;
                continue;
            }
            // For F0 43 90 3C 40, the 90 ends the unfinished F0 43, which is recorded as refused;
            // 90 3C 40 then goes on as a channel message.
            if (m_inSysex && (byte & 0x80) && byte != kEndOfSysEx) {
                Record(Direction::In, Kind::Other, false, m_sysex);   // cut off by a status byte
                m_inSysex = false;
            }
            // An F7 without an open SysEx also arrives here: it ends running status and is
            // recorded as stray.
            if (!m_inSysex) {
                ChannelByte(byte, stray);
                continue;
            }
            m_sysex.append(c);
            if (byte == kEndOfSysEx) {
                m_inSysex = false;
                Receive(std::exchange(m_sysex, {}));
            } else if (m_sysex.size() > kMaxSysEx) {
                // Only the start of an overlong message is recorded. The rest then counts as bytes
                // outside any message, because its F0 has ended running status, and is recorded as
                // stray up to the next status byte.
                Record(Direction::In, Kind::Other, false, m_sysex.left(kMaxSysEx));
                m_sysex.clear();
                m_inSysex = false;
            }
        }
        if (!stray.isEmpty())
            Record(Direction::In, Kind::Other, false, stray);
    }
    // Called after the block above has released m_lock, because Poll takes m_delivery first and
    // m_lock second. Replies already due leave through this call.
    Poll();
}

void SimInstrument::ChannelByte(uint8_t byte, QByteArray& stray)
{
    if (byte & 0x80) {
        // A status byte arriving before the data bytes are complete refuses the begun message.
        if (!m_channelMessage.isEmpty())
            Record(Direction::In, Kind::Other, false, std::exchange(m_channelMessage, {}));
        const bool channelStatus = byte < 0xF0;
        // Statuses from F0 up cancel running status, so data bytes that follow them are stray
        // until the next channel status.
        m_runningStatus = channelStatus ? byte : 0;
        if (channelStatus)
            m_channelMessage = QByteArray(1, static_cast<char>(byte));
        else if (byte != kSysEx)
            stray.append(static_cast<char>(byte));   // system common: not understood
        return;
    }
    if (!m_runningStatus) {
        stray.append(static_cast<char>(byte));
        return;
    }
    // Running status: a data byte with no message begun repeats the last status. B0 07 64 0A 40 is
    // received as B0 07 64 and B0 0A 40.
    if (m_channelMessage.isEmpty())
        m_channelMessage = QByteArray(1, static_cast<char>(m_runningStatus));
    m_channelMessage.append(static_cast<char>(byte));
    if (m_channelMessage.size() == 1 + DataBytes(m_runningStatus))
        ReceiveChannel(std::exchange(m_channelMessage, {}));
}

// A parameter change sent as a channel message on the instrument's channel.
void SimInstrument::ReceiveChannel(const QByteArray& message)
{
    const uint8_t status = At(message, 0);
    const uint8_t first = At(message, 1);
    SimMemoryMap::Parameter parameter;
    QByteArray value;
    // A key named by the first data byte is tried before a value-only entry. B0 07 64 looks up
    // 0xB007 and takes 64 as the value; C0 05 looks up 0xC080 and takes 05.
    if (message.size() == 3 && m_channelParameters.contains(ChannelKey(status, first))) {
        parameter = m_channelParameters.value(ChannelKey(status, first));
        value = message.mid(2, 1);
    } else if (m_channelParameters.contains(ChannelKey(status, -1))) {
        parameter = m_channelParameters.value(ChannelKey(status, -1));
        value = message.mid(1, parameter.size);
    }
    // The value must fill the parameter exactly. A shorter one would change the length of the edit
    // block and shift everything behind it.
    const bool accepted = !value.isEmpty() && value.size() == parameter.size;
    if (accepted)
        m_edit[parameter.block].replace(parameter.offset, parameter.size, value);
    Record(Direction::In, accepted ? Kind::ParameterChange : Kind::Other, accepted, message);
}

void SimInstrument::Receive(const QByteArray& message)
{
    Kind kind = Kind::Other;
    bool accepted = false;
    // The universal identity request, F0 7E device 06 01 F7. The size is tested first, so the
    // fixed positions exist; anything else is compared with the map's message formats.
    if (message.size() == 6 && At(message, 1) == 0x7E && At(message, 3) == 0x06
        && At(message, 4) == 0x01) {
        kind = Kind::IdentityRequest;
        accepted = HandleIdentity(message);
    } else {
        accepted = HandleMessage(message, kind);
    }
    // The request is recorded before the reply that it causes is handed out.
    Record(Direction::In, kind, accepted, message);
}

bool SimInstrument::HandleIdentity(const QByteArray& message)
{
    const uint8_t device = At(message, 2);
    // 0x7F addresses every device. The reply carries the instrument's own number even then.
    if (device != 0x7F && device != m_device)
        return false;
    const uint8_t reply[] = {0xF0, 0x7E, static_cast<uint8_t>(m_device), 0x06, 0x02, 0x43, 0x00,
                             0x41, m_family, 0x06, 0x00, 0x00, 0x00, 0x7F, 0xF7};
    Reply({QByteArray(reinterpret_cast<const char*>(reply), sizeof reply)}, Kind::IdentityReply);
    return true;
}

bool SimInstrument::FitsTemplate(const MIDI_FRMT& format, const QByteArray& message) const
{
    // The size test secures the positions that the handlers read later: address, checksum and F7.
    // It also means that the data length they compute is never negative.
    if (!format.format || !IsSysExKind(format) || message.size() < Head(format) + Tail(format)
        || message.size() < format.formatLen)
        return false;
    for (int i = 0; i < format.formatLen; ++i) {
        // The template's device byte is compared with the device number ORed in: 20 in the
        // template and device 3 expect 23, so messages for other devices do not fit.
        const uint8_t expected = i == format.device_num_pos
            ? static_cast<uint8_t>(format.format[i] | m_device) : format.format[i];
        if (At(message, i) != expected)
            return false;
    }
    return true;
}

bool SimInstrument::ChecksumFits(const MIDI_FRMT& format, const QByteArray& message)
{
    if (format.checksumStart < 0)
        return true;
    // The checksum stands just before F7. The sum has to cover at least one byte, otherwise the
    // message is refused.
    const qsizetype sumAt = message.size() - 2;
    return format.checksumStart < sumAt
        && Checksum(message, format.checksumStart, sumAt) == At(message, sumAt);
}

bool SimInstrument::HandleMessage(const QByteArray& message, Kind& kind)
{
    const CMidiFormat& formats = m_map.Formats();
    // The first template that fits decides the kind and the result. If its handler refuses the
    // message, no further type is tried, so the order of the types and of the three tests matters.
    for (int type = 0; type < formats.GetMidiTypeSize(); ++type) {
        const int packed = formats.GetMidiTypeInfo(type);
        const MIDI_FRMT request = formats.GetMidiFrmtInfo(FormatIndex(packed, 16));
        const MIDI_FRMT dump = formats.GetMidiFrmtInfo(FormatIndex(packed, 24));
        const MIDI_FRMT change = formats.GetMidiFrmtInfo(FormatIndex(packed, 0));
        if (FitsTemplate(request, message)) {
            kind = Kind::BulkRequest;
            return HandleRequest(type, request, message);
        }
        if (FitsTemplate(dump, message)) {
            kind = Kind::BulkDump;
            return HandleDump(type, dump, message, kind);
        }
        if (FitsTemplate(change, message)) {
            kind = Kind::ParameterChange;
            return HandleChange(type, change, message);
        }
    }
    return false;
}

// ---- bulk requests

bool SimInstrument::HandleRequest(int type, const MIDI_FRMT& format, const QByteArray& message)
{
    if (!ChecksumFits(format, message))
        return false;
    const qsizetype plain = Head(format) + Tail(format);
    QByteArray address = message.mid(format.adrs_pos, format.adrsLen);
    // The interval form has 0x12 in place of the first address byte and one data byte, the
    // interval in ms; the instrument answers it like the plain form and does not pace by it.
    const bool intervalForm = message.size() == plain + 1 && At(address, 0) == kIntervalMark;
    if (message.size() != plain && !intervalForm)
        return false;
    if (intervalForm)
        address = IntervalAddress(address);
    return !address.isEmpty() && Answer(type, address);
}

// The address an interval-form request stands for: the first header pattern that fits the
// address with the pattern's own first byte in place of 0x12.
QByteArray SimInstrument::IntervalAddress(const QByteArray& address) const
{
    for (const SimMemoryMap::Pattern& pattern : m_map.Headers()) {
        QByteArray candidate = address;
        candidate[0] = pattern.address.at(0);
        int bank = 0, voice = 0;
        if (m_map.MatchHeader(candidate, bank, voice))
            return candidate;
    }
    // An empty address makes HandleRequest refuse the request.
    return {};
}

bool SimInstrument::Answer(int type, const QByteArray& address)
{
    const auto& dumps = m_map.EditDumps();
    // Edit-buffer headers are tried first, then stored voices, then single blocks. The result
    // tells whether the request is understood, not whether a reply follows: one for another kind
    // of voice than the buffer holds returns true and stays unanswered.
    for (qsizetype kind = 0; kind < dumps.size(); ++kind) {
        const SimMemoryMap::EditDump& dump = dumps.at(kind);
        if (address != dump.header)
            continue;
        // Only the request for the kind of voice in the edit buffer is answered.
        if (kind == m_editKind) {
            QList<Part> parts;
            for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks)
                parts.append({block.address, m_edit.at(block.block).mid(block.blockOffset, block.size)});
            Reply(BulkReply(type, dump.header, parts, dump.footer), Kind::BulkDump);
        }
        return true;
    }
    int bank = 0, voice = 0;
    if (m_map.MatchHeader(address, bank, voice)) {
        const QByteArray* data = VoiceBytes(bank, voice);
        if (!data)
            return false;
        QList<Part> parts;
        const SimMemoryMap::VoiceLayout& layout = m_map.BankLayout(bank);
        for (const SimMemoryMap::VoiceBlock& block : layout.blocks)
            parts.append({block.address, data->mid(block.offset, block.size)});
        Reply(BulkReply(type, address, parts, m_map.FooterAddress(bank, voice)), Kind::BulkDump);
        return true;
    }
    SimMemoryMap::Span span;
    if (!m_map.FindSpan(type, address, span))
        return false;
    // A single block goes out on its own, without header and footer messages, because both
    // addresses are empty.
    Reply(BulkReply(type, {}, {{address, m_edit.at(span.block).mid(span.offset, span.size)}}, {}),
          Kind::BulkDump);
    return true;
}

QByteArray SimInstrument::Dump(int type, const QByteArray& address, const QByteArray& data,
                               int countError) const
{
    const CMidiFormat& formats = m_map.Formats();
    const MIDI_FRMT format = formats.GetMidiFrmtInfo(FormatIndex(formats.GetMidiTypeInfo(type), 24));
    const qsizetype dataAt = Head(format);
    QByteArray out(dataAt + data.size() + Tail(format), '\0');
    for (int i = 0; i < format.formatLen && i < out.size(); ++i)
        out[i] = static_cast<char>(format.format[i]);
    // ORed into the template byte, as FitsTemplate expects it, so a dump sent back to the same
    // device number is recognised.
    out[format.device_num_pos] = static_cast<char>(At(out, format.device_num_pos) | m_device);
    if (format.byte_count_pos >= 0) {
        // Two plain bytes, high first, naming the data bytes.
        const int count = static_cast<int>(data.size()) + countError;
        // 300 data bytes give 01 2C; a count error of 1 gives 01 2D.
        out[format.byte_count_pos] = static_cast<char>((count >> 8) & 0xFF);
        out[format.byte_count_pos + 1] = static_cast<char>(count & 0xFF);
    }
    out.replace(format.adrs_pos, format.adrsLen, address.left(format.adrsLen));
    out.replace(dataAt, data.size(), data);
    qsizetype end = dataAt + data.size();
    if (format.checksumStart >= 0) {
        // Computed last, over the finished device, count, address and data bytes. A dump with a
        // wrong count therefore still has a fitting checksum and shows that one fault alone.
        out[end] = static_cast<char>(Checksum(out, format.checksumStart, end));
        ++end;
    }
    out[end] = static_cast<char>(kEndOfSysEx);
    return out;
}

QList<QByteArray> SimInstrument::BulkReply(int type, const QByteArray& header, QList<Part> blocks,
                                           const QByteArray& footer)
{
    const qsizetype hit = m_faultBlock;
    bool badSum = false, badCount = false;
    // Faults aimed at a block are used up only by a reply that has this block. With fault block 2,
    // a reply of two blocks leaves them armed for a later one.
    if (hit < blocks.size()) {
        badSum = TakeFault(Fault::WrongChecksum);
        badCount = TakeFault(Fault::WrongByteCount);
        // Missing comes before extra, and a reply that loses a block does not use up the extra
        // fault. After the removal the same index names the following block, so a wrong checksum
        // or count taken for this reply hits that one, if there is one.
        if (TakeFault(Fault::MissingBlock))
            blocks.removeAt(hit);
        else if (TakeFault(Fault::ExtraBlock))
            blocks.insert(hit + 1, blocks.at(hit));
    }
    QList<QByteArray> out;
    if (!header.isEmpty())
        out.append(Dump(type, header, {}));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QByteArray dump = Dump(type, blocks.at(i).address, blocks.at(i).data,
                               i == hit && badCount ? 1 : 0);
        // The checksum is raised by one within seven bits, so 7F becomes 00 and the byte stays a
        // valid data byte.
        if (i == hit && badSum)
            dump[dump.size() - 2] = static_cast<char>((At(dump, dump.size() - 2) + 1) & 0x7F);
        out.append(dump);
    }
    if (!footer.isEmpty())
        out.append(Dump(type, footer, {}));
    return out;
}

void SimInstrument::Reply(const QList<QByteArray>& messages, Kind kind)
{
    // Tested first: a reply that is swallowed does not use up a slow-replies fault.
    if (TakeFault(Fault::Silence))
        return;
    const bool slow = TakeFault(Fault::SlowReplies);
    qint64 due = Now();
    // No message is due before the one queued ahead of it. This keeps m_held in order of time, so
    // Poll and NextReplyIn look only at its first entry.
    if (!m_held.isEmpty())
        due = std::max(due, m_held.last().due);
    for (const QByteArray& message : messages) {
        // With a delay of 500, three messages queued at 1000 are due at 1500, 2000 and 2500. The
        // fault is taken once for the whole reply, not per message.
        if (slow)
            due += m_delayMs;
        m_held.append({due, message, kind});
    }
}

void SimInstrument::Poll()
{
    // Held through the callback as well, so that two threads polling at once cannot swap the order
    // of messages.
    QMutexLocker order(&m_delivery);
    for (;;) {
        Output output;
        QByteArray bytes;
        {
            // m_lock covers only taking the message and recording it. It is released before the
            // callback, which can then query the instrument.
            QMutexLocker lock(&m_lock);
            if (m_held.isEmpty() || m_held.first().due > Now())
                return;
            const Held held = m_held.takeFirst();
            bytes = held.bytes;
            Record(Direction::Out, held.kind, true, bytes);
            output = m_output;
            if (!output)
                m_outbox.append(bytes);
        }
        if (output)
            output(bytes);
    }
}

qint64 SimInstrument::NextReplyIn() const
{
    QMutexLocker lock(&m_lock);
    // -1 means nothing is held, and 0 that a message is due already.
    return m_held.isEmpty() ? -1 : std::max<qint64>(0, m_held.first().due - Now());
}

// ---- stores

bool SimInstrument::HandleDump(int type, const MIDI_FRMT& format, const QByteArray& message,
                               Kind& kind)
{
    const qsizetype length = message.size() - Head(format) - Tail(format);
    if (!ChecksumFits(format, message))
        return false;
    // The count has to equal the data length found from the message size; it is read high byte
    // first, as Dump writes it.
    if (format.byte_count_pos >= 0
        && (At(message, format.byte_count_pos) << 8 | At(message, format.byte_count_pos + 1)) != length)
        return false;
    const QByteArray address = message.mid(format.adrs_pos, format.adrsLen);
    const QByteArray data = message.mid(Head(format), length);
    // A dump without data is a frame mark, and HandleFrame sets the kind that gets recorded.
    if (data.isEmpty())
        return HandleFrame(address, kind);
    // Without an open stored voice the block goes to the edit buffer, whether or not an
    // edit-buffer header came before it.
    if (!m_target.open || m_target.editBuffer)
        return StoreBlock(type, address, data);
    // Inside a stored voice's header and footer: the block goes into that voice.
    const SimMemoryMap::VoiceLayout& layout = m_map.BankLayout(m_target.bank);
    for (const SimMemoryMap::VoiceBlock& block : layout.blocks) {
        if (block.type != type || block.address != address || block.size != data.size())
            continue;
        // The voice exists: HandleFrame opens a stored-voice target only after finding it, and
        // Load closes any target. Equal sizes keep the voice's length.
        VoiceBytes(m_target.bank, m_target.voice)->replace(block.offset, data.size(), data);
        return true;
    }
    return false;
}

bool SimInstrument::HandleFrame(const QByteArray& address, Kind& kind)
{
    for (const SimMemoryMap::Storage& storage : m_map.StorageFrames()) {
        if (address == storage.header) {
            kind = Kind::StorageHeader;
            // A header replaces a frame that is still open, without counting that one as closed.
            m_storageOpen = storage.category;
            return true;
        }
        if (address == storage.footer) {
            kind = Kind::StorageFooter;
            // Only the footer of the open category closes the frame and counts. Another one is
            // refused and leaves the frame open.
            if (m_storageOpen != storage.category)
                return false;
            m_storageOpen = -1;
            ++m_storageClosed;
            return true;
        }
    }
    const auto& dumps = m_map.EditDumps();
    for (qsizetype i = 0; i < dumps.size(); ++i) {
        if (address == dumps.at(i).header) {
            // The header already switches the kind of voice in the edit buffer, so requests for
            // this kind are answered from now on, even before the footer arrives.
            m_target = {true, true, -1, -1};
            m_editKind = static_cast<int>(i);
            return true;
        }
        if (address == dumps.at(i).footer) {
            // The footer must belong to the kind whose header opened the dump; otherwise it is
            // refused and the target stays as it was.
            const bool closes = m_target.open && m_target.editBuffer && m_editKind == i;
            if (closes) {
                m_target = {};
                ++m_editDumpsClosed;
            }
            return closes;
        }
    }
    int bank = 0, voice = 0;
    if (m_map.MatchHeader(address, bank, voice)) {
        if (!VoiceBytes(bank, voice))
            return false;
        // From here on HandleDump writes each block straight into this voice. A missing footer
        // undoes nothing, but later blocks keep going to this voice until another header or the
        // footer arrives.
        m_target = {true, false, bank, voice};
        return true;
    }
    // The footer has to name the same bank and voice as the open header; one for another voice
    // leaves the target open.
    if (m_map.MatchFooter(address, bank, voice) && m_target.open && !m_target.editBuffer
        && m_target.bank == bank && m_target.voice == voice) {
        m_target = {};
        return true;
    }
    return false;
}

bool SimInstrument::StoreBlock(int type, const QByteArray& address, const QByteArray& data)
{
    SimMemoryMap::Span span;
    // Only data that fills the whole span is stored, so a block's length never changes and a
    // refused write alters nothing.
    if (!m_map.FindSpan(type, address, span) || span.size != data.size())
        return false;
    m_edit[span.block].replace(span.offset, span.size, data);
    return true;
}

bool SimInstrument::HandleChange(int type, const MIDI_FRMT& format, const QByteArray& message)
{
    SimMemoryMap::Parameter parameter;
    const QByteArray address = message.mid(format.adrs_pos, format.adrsLen);
    const qsizetype length = message.size() - Head(format) - Tail(format);
    // The length is compared last because parameter has no size until the lookups have filled it.
    // A refused change leaves the edit buffer untouched.
    if (!ChecksumFits(format, message)
        || !m_map.FindSentParameter(type, address, parameter)
        || !m_map.FitBoardParameter(m_fittedBoard, address, parameter) || length != parameter.size)
        return false;
    m_edit[parameter.block].replace(parameter.offset, length, message.mid(Head(format), length));
    return true;
}

// ---- memory image

QByteArray* SimInstrument::VoiceBytes(int bank, int voice)
{
    // Null for a bank or voice out of range. The pointer leads into m_voices, so it may be used
    // only under m_lock and not across Load, which clears the list.
    if (bank < 0 || bank >= m_voices.size() || voice < 0 || voice >= m_voices.at(bank).size())
        return nullptr;
    return &m_voices[bank][voice];
}

QByteArray SimInstrument::VoiceData(int bank, int voice) const
{
    QMutexLocker lock(&m_lock);
    // The cast reuses the range check of VoiceBytes; the result is only read and copied here.
    const QByteArray* data = const_cast<SimInstrument*>(this)->VoiceBytes(bank, voice);
    return data ? *data : QByteArray();
}

bool SimInstrument::SetVoiceData(int bank, int voice, const QByteArray& data)
{
    QMutexLocker lock(&m_lock);
    QByteArray* target = VoiceBytes(bank, voice);
    // The size must stay the same, because the layout's offsets are applied to the voice without
    // further checks.
    if (!target || target->size() != data.size())
        return false;
    *target = data;
    return true;
}

QByteArray SimInstrument::VoiceBlock(int bank, int voice, int type, const QByteArray& address) const
{
    QMutexLocker lock(&m_lock);
    const QByteArray* data = const_cast<SimInstrument*>(this)->VoiceBytes(bank, voice);
    if (!data)
        return {};
    // Matches type and address only. A missing voice and an unknown block both give an empty
    // array.
    for (const SimMemoryMap::VoiceBlock& block :
         m_map.BankLayout(bank).blocks) {
        if (block.type == type && block.address == address)
            return data->mid(block.offset, block.size);
    }
    return {};
}

QByteArray SimInstrument::EditBlock(int type, const QByteArray& address) const
{
    QMutexLocker lock(&m_lock);
    SimMemoryMap::Span span;
    return m_map.FindSpan(type, address, span) ? m_edit.at(span.block).mid(span.offset, span.size)
                                               : QByteArray();
}

bool SimInstrument::SetEditBlock(int type, const QByteArray& address, const QByteArray& data)
{
    QMutexLocker lock(&m_lock);
    return StoreBlock(type, address, data);
}

int SimInstrument::OpenStorage() const
{
    QMutexLocker lock(&m_lock);
    // The category of the open frame, or -1 when none is open.
    return m_storageOpen;
}

int SimInstrument::ClosedStorageFrames() const
{
    QMutexLocker lock(&m_lock);
    return m_storageClosed;
}

bool SimInstrument::EditDumpOpen() const
{
    QMutexLocker lock(&m_lock);
    return m_target.open && m_target.editBuffer;
}

int SimInstrument::ClosedEditDumps() const
{
    QMutexLocker lock(&m_lock);
    // Counts since the last Load, and only dumps whose footer matched the open header.
    return m_editDumpsClosed;
}

QString SimInstrument::EditVoiceName() const
{
    static constexpr char kNameParameter[] = "Voice Name"; // "Voice Name1" .. "Voice Name10"
    constexpr int kNameLength = 10;
    QMutexLocker lock(&m_lock);
    if (m_editKind < 0 || m_editKind >= m_map.EditDumps().size())
        return {};
    // Starts as ten blanks, so a character position that the map does not name stays blank and
    // does not shift the others.
    QByteArray name(kNameLength, ' ');
    for (const SimMemoryMap::VoiceBlock& part : m_map.EditDumps().at(m_editKind).blocks.blocks) {
        if (part.block < 0 || part.block >= m_edit.size())
            continue;
        const QByteArray& bytes = m_edit.at(part.block);
        for (const SimMemoryMap::NamedParameter& parameter : m_map.Blocks().at(part.block).parameters) {
            if (!parameter.name.startsWith(kNameParameter) || parameter.size != 1)
                continue;
            // sizeof counts the terminating zero, so the number begins after ten characters:
            // "Voice Name3" gives 3 and index 2. A name without a number gives 0, then -1, and is
            // skipped by the range check.
            const int at = parameter.name.mid(int(sizeof kNameParameter) - 1).toInt() - 1;
            if (at >= 0 && at < kNameLength && parameter.offset < bytes.size())
                name[at] = bytes.at(parameter.offset);
        }
    }
    // Blanks at either end are dropped, so an all-blank name comes back empty.
    return QString::fromLatin1(name).trimmed();
}

QByteArray SimInstrument::ParameterBytes(int type, const QByteArray& address) const
{
    QMutexLocker lock(&m_lock);
    SimMemoryMap::Parameter parameter;
    // Resolves the address with the fitted board taken into account, as HandleChange does, and
    // gives an empty array when either lookup fails.
    if (!m_map.FindParameter(type, address, parameter)
        || !m_map.FitBoardParameter(m_fittedBoard, address, parameter))
        return {};
    return m_edit.at(parameter.block).mid(parameter.offset, parameter.size);
}
