/*
 * Turns a definition set on disk into tables that tell where a MIDI address lies in an
 * instrument's memory, and answers lookups on them. Load() reads the message formats first, since
 * they give the address lengths, then the blocks, then the layouts, banks, header and footer
 * patterns, edit dumps and storage frames, and last the optional boards. The order matters:
 * layouts and edit dumps find their blocks through FindSpan(), and banks refer to layouts by
 * index. Afterwards the lookups work on the filled tables without changing them. Repeating blocks
 * store parameters under the first instance's address, and the lookups work out the other
 * instances from the address ranges.
 */
#include "simmemorymap.h"

#include "inifilejob.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// A token line split on TAB and ","; empty fields give no token.
QList<QByteArray> Tokens(const char* line)
{
    // Empty fields vanish instead of holding their place: "a,,b" gives two tokens, with "b" at
    // index 1. The readers pick tokens by position, so they check the count before they index.
    QList<QByteArray> out;
    QByteArray token;
    for (const char* c = line; *c; ++c) {
        if (*c == '\t' || *c == ',') {
            if (!token.isEmpty())
                out.append(token);
            token.clear();
        } else {
            token.append(*c);
        }
    }
    // The last field has no separator behind it, so it is still waiting here.
    if (!token.isEmpty())
        out.append(token);
    return out;
}

// `length` bytes from two hexadecimal digits each; empty when the text is shorter or not hex.
QByteArray HexBytes(const QByteArray& text, int length)
{
    // A length of 0 is what AddressLength() gives for an unknown message type, so such an entry
    // comes out empty and its reader refuses it. Longer text is cut: "301F00" with length 2 gives
    // 30 1F.
    if (length <= 0 || text.size() < 2 * length)
        return {};
    const QByteArray digits = text.left(2 * length);
    for (char c : digits) {
        // fromHex() skips characters that are not hex digits, which would shift the bytes after
        // them, so the text is checked first. The cast keeps isxdigit() defined for chars that are
        // negative.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(digits);
}

bool Number(const QByteArray& text, int& out)
{
    bool ok = false;
    // On failure toInt() gives 0, so `out` loses its former value. Callers must go by the result
    // and not by a default they set before.
    out = text.trimmed().toInt(&ok);
    return ok;
}

// The key of a numbered line. The result is a temporary, so constData() of it holds just until the
// end of the full expression that calls this.
QByteArray Name(int index)
{
    return QByteArray::number(index);
}

// The value of `key` in the selected section.
bool Value(CIniFileJob& job, const char* key, QByteArray& out)
{
    char value[CIniFileJob::kValueSize];
    if (!job.GetItem(key, value))
        return false;
    out = QByteArray(value);
    return true;
}

// A value made up of separators alone gives true with an empty list, so success does not promise a
// first token. When the key is missing `out` keeps its former tokens.
bool LineTokens(CIniFileJob& job, const char* key, QList<QByteArray>& out)
{
    QByteArray value;
    if (!Value(job, key, value))
        return false;
    out = Tokens(value.constData());
    return true;
}

// "size" and the sub-section names "0" .. size - 1 of section `list`.
bool SubSectionNames(CIniFileJob& job, const char* list, QList<QByteArray>& names)
{
    // The job is left on section `list`, so a caller has to select each named section before
    // reading from it. The names keep the order of their numbers, and the readers use that
    // position as an index.
    int size = 0;
    if (!job.GetSection(list) || !job.GetItem("size", size) || size < 0)
        return false;
    names.clear();
    for (int i = 0; i < size; ++i) {
        QByteArray name;
        if (!Value(job, Name(i).constData(), name))
            return false;
        names.append(name);
    }
    return true;
}

// char may be signed; without the cast a byte of 0x80 or more would compare as less than 0.
uint8_t U(const QByteArray& bytes, qsizetype i)
{
    return static_cast<uint8_t>(bytes.at(i));
}

// Values a byte of a range runs over: 1 where it does not repeat.
int Radix(const SimMemoryMap::Range& range, qsizetype k)
{
    // Start 0x00 and end 0x1F give 32. Equal bytes give 1, and so does an end below its start,
    // which keeps the products built from this from becoming zero or negative.
    return std::max(1, U(range.end, k) - U(range.start, k) + 1);
}

// Instances of a range: the product of its bytes' radixes.
qint64 Instances(const SimMemoryMap::Range& range)
{
    // Radixes 1, 32 and 1 give 32 instances; an unset range has no bytes and counts as one. The
    // product is 64 bits wide because several large radixes would overflow an int.
    qint64 count = 1;
    for (qsizetype k = 0; k < range.start.size(); ++k)
        count *= Radix(range, k);
    return count;
}

// The instance an address names: each byte but the last, counted from the low address,
// weighted by the radix of the byte after it (as the console counts it).
int RepeatIndex(const QByteArray& address, const SimMemoryMap::Range& range)
{
    // With low address 30 00 00 and a middle byte running from 00 to 1F, address 30 05 00 gives (5
    // - 0) * 1 = 5, since the last byte's radix is 1. An address of one byte gives 0.
    int index = 0;
    for (qsizetype k = 0; k + 1 < range.low.size(); ++k)
        index += (U(address, k) - U(range.low, k)) * Radix(range, k + 1);
    return index;
}

// Every instance address of a parameter whose first instance is at `first`.
constexpr qint64 kMaxInstances = 4096;
// The list is multiplied out one byte at a time: radixes 2 and 3 turn one address into two and
// then six. A range with more than kMaxInstances instances yields just `first`, which bounds the
// memory and time spent here.
QList<QByteArray> InstanceAddresses(const QByteArray& first, const SimMemoryMap::Range& range)
{
    QList<QByteArray> out {first};
    if (Instances(range) > kMaxInstances)
        return out;
    for (qsizetype k = 0; k < range.low.size(); ++k) {
        const int count = Radix(range, k);
        if (count == 1)
            continue;
        QList<QByteArray> next;
        for (const QByteArray& address : out) {
            for (int i = 0; i < count; ++i) {
                QByteArray moved = address;
                // Counting starts at the range's low address and not at the byte of `first`, so
                // that RepeatIndex() gives the matching instance number back.
                moved[k] = static_cast<char>(U(range.low, k) + i);
                next.append(moved);
            }
        }
        out = next;
    }
    return out;
}

// The address lies in the range; `base` gets it with the repeating bytes at the low address.
bool Within(const QByteArray& address, const SimMemoryMap::Range& range, QByteArray& base)
{
    // An unset range has an empty low address and takes nothing in. The equal sizes also make the
    // indexing below valid.
    if (range.low.isEmpty() || address.size() != range.low.size())
        return false;
    base = address;
    for (qsizetype k = 0; k < address.size(); ++k) {
        // The bytes are compared one by one and not as one number: between 30 00 00 and 30 1F 7F,
        // address 30 05 7F lies inside, and 30 20 00 outside.
        if (U(address, k) < U(range.low, k) || U(address, k) > U(range.high, k))
            return false;
        // A byte that varies between low and high but has radix 1 selects a parameter, not an
        // instance, so it stays in `base`. That makes `base` the key under which the first
        // instance's parameter is stored.
        if (Radix(range, k) > 1)
            base[k] = range.low.at(k);
    }
    return true;
}

} // namespace

int SimMemoryMap::SevenBitNumber(const QByteArray& bytes)
{
    // The most significant byte comes first: 01 00 gives 128. Four bytes make 28 bits, which an
    // int still holds.
    int value = 0;
    for (char byte : bytes)
        value = value << 7 | (static_cast<uint8_t>(byte) & 0x7F);
    return value;
}

// Gives back false so that a reader can set the reason and leave in one statement. A later call
// replaces the reason set before.
bool SimMemoryMap::Fail(const QString& why)
{
    m_error = why;
    return false;
}

// The type goes in front so that equal addresses of different message types stay apart in one
// table. It takes a single byte, so types must differ in their low eight bits.
QByteArray SimMemoryMap::Key(int type, const QByteArray& address)
{
    return QByteArray(1, static_cast<char>(type)) + address;
}

// The 0 for an unknown type is what lets the readers skip a check of their own: HexBytes() then
// gives no bytes, and the entry is refused as malformed.
int SimMemoryMap::AddressLength(int type) const
{
    return type >= 0 && type < m_formats.GetMidiTypeSize() ? m_formats.GetAdrLen(type) : 0;
}

bool SimMemoryMap::Load(const QString& folder)
{
    // The readers append to these tables and refer to entries by index, so leftovers of an earlier
    // load would shift the indexes. A load that fails leaves whatever it had read up to that
    // point.
    m_blocks.clear();
    m_repeating.clear();
    m_blockStarts.clear();
    m_parameters.clear();
    m_sentParameters.clear();
    m_channelParameters.clear();
    m_layouts.clear();
    m_banks.clear();
    m_headers.clear();
    m_footers.clear();
    m_editDumps.clear();
    m_storage.clear();
    m_boards.clear();
    m_error.clear();
    const QString path = QDir(folder).filePath(QLatin1String(kMainFile));
    if (!m_formats.MakeList(path))
        return Fail(QStringLiteral("cannot read the message formats of %1").arg(path));
    CIniFileJob job(path);
    if (!job.Opened())
        return Fail(QStringLiteral("cannot open %1").arg(path));
    // The chain stops at the first reader that fails, which has set the reason. The footer
    // patterns are looked up under the section name "hooter", spelled that way.
    if (!(ReadBlocks(job) && ReadLayouts(job) && ReadBanks(job)
          && ReadPatterns(job, "header", m_headers) && ReadPatterns(job, "hooter", m_footers)
          && ReadEditDumps(job) && ReadStorage(job)))
        return false;
    // Boards are optional: a missing folder or a refused board file leaves the load successful,
    // with fewer boards.
    ReadBoards(QDir(folder).filePath(QLatin1String(kBoardFolder)));
    return true;
}

// Sorting by file name keeps the board indexes the same from one load to the next. A refused file
// is skipped and takes no index, so an index counts usable boards and not files.
void SimMemoryMap::ReadBoards(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.tpm")}, QDir::Files, QDir::Name)) {
        Board board;
        if (ReadBoard(dir.filePath(file), board))
            m_boards.append(board);
    }
}

namespace {

// Numbers as the 7-bit data bytes of a message.
QByteArray DataBytes(std::initializer_list<int> numbers)
{
    QByteArray bytes;
    // Values above 127 lose their upper bits, as a data byte must stay below 0x80: 130 becomes 2.
    for (int number : numbers)
        bytes.append(char(number & 0x7F));
    return bytes;
}

// The bank MSB, bank LSB and program of the first voice of a voice list: its first MSB line
// names a section whose first line is a voice (type 2: program, LSB, name) or a range of
// programs with a section of its own (type 0).
QByteArray FirstVoice(const QString& path)
{
    // An empty result stands for any failure here, and ReadBoard() refuses a board without a first
    // voice.
    CIniFileJob job(path);
    QList<QByteArray> tokens;
    int msb = 0;
    if (!job.GetSection("vce_list") || !LineTokens(job, "0", tokens) || tokens.size() < 2
        || !Number(tokens.at(0), msb))
        return {};
    QByteArray section = tokens.at(1);
    // At most four sections are visited, so range sections that name each other end in an empty
    // result and not in an endless loop.
    for (int depth = 0; depth < 4; ++depth) {
        int type = 0, program = 0, lsb = 0;
        if (!job.GetSection(section.constData()) || !job.GetItem("type", type)
            || !LineTokens(job, "0", tokens) || tokens.size() < 3)
            return {};
        if (type == 0) {
            section = tokens.at(2);
            continue;
        }
        if (type != 2 || !Number(tokens.at(0), program) || !Number(tokens.at(1), lsb))
            return {};
        // The voice line names the program before the LSB; the result is put in the order bank
        // MSB, bank LSB, program. The MSB comes from the list's first line and holds for whichever
        // section the search ended in.
        return DataBytes({msb, lsb, program});
    }
    return {};
}

} // namespace

bool SimMemoryMap::ReadBoard(const QString& path, Board& board)
{
    CIniFileJob job(path);
    QByteArray name, voiceFile;
    int msb = 0, lsb = 0, product = 0;
    // Each of these keys is required, and the section name is looked up in exactly this spelling.
    if (!job.Opened() || !job.GetSection("PlugInBorad") || !Value(job, "Name", name)
        || !job.GetItem("MSB", msb) || !job.GetItem("LSB", lsb) || !job.GetItem("ProductNo", product)
        || !Value(job, "VoiceFile", voiceFile))
        return false;
    board.name = name.trimmed();
    board.identity = DataBytes({msb, lsb, product});
    // The voice file is taken relative to the board file's own folder. A failure shows up as an
    // empty voice and is judged at the end.
    board.voice = FirstVoice(QFileInfo(path).dir().filePath(QString::fromLatin1(voiceFile.trimmed())));

    // The board's native block: a parameter of size s takes s lines, line j carrying byte j of
    // its default.
    QList<QByteArray> names, tokens;
    int size = 0, lines = 0;
    // Just the first block of the list is read; it is taken as the board's native block, and its
    // start address is the first token of "info0".
    if (!SubSectionNames(job, "block_list", names) || names.isEmpty()
        || !job.GetSection(names.first().constData()) || !job.GetItem("MemSize", size) || size <= 0
        || !job.GetItem("size", lines) || !LineTokens(job, "midi", tokens) || tokens.isEmpty()
        || !Number(tokens.first(), board.type) || !LineTokens(job, "info0", tokens)
        || tokens.isEmpty())
        return false;
    // The whole token is converted, with no cut to the type's address length. FitBoardParameter()
    // looks this address up as a block start, so it matches only if it has the same length as that
    // block's address.
    board.nativeAddress = QByteArray::fromHex(tokens.first());
    // Bytes that no parameter covers stay zero.
    board.nativeDefaults = QByteArray(size, '\0');
    for (int line = 0; line < lines;) {
        int offset = 0, bytes = 0;
        // A size of 0 or less has to be refused, as the loop would otherwise not move forward.
        if (!LineTokens(job, Name(line).constData(), tokens) || tokens.size() < 7
            || !Number(tokens.at(2), offset) || !Number(tokens.at(3), bytes) || bytes <= 0)
            return false;
        // A second parameter with the same address overwrites the entry of the first.
        NamedParameter& parameter = board.nativeParameters[QByteArray::fromHex(tokens.first())];
        // The name is the eleventh token and may be absent. It must be taken before the loop
        // below, which reuses `tokens` for the further lines.
        parameter.name = tokens.size() > 10 ? tokens.at(10) : QByteArray();
        parameter.offset = offset;
        parameter.size = bytes;
        for (int j = 0; j < bytes && line + j < lines; ++j) {
            const QByteArray value = LineTokens(job, Name(line + j).constData(), tokens)
                    && tokens.size() >= 7
                ? HexBytes(tokens.at(6), 1)
                : QByteArray();
            // `value` is empty when the line is missing, short or not hex. The offset check keeps
            // the write below inside the native block, also for a negative offset in the file.
            if (value.isEmpty() || offset + j < 0 || offset + j >= size)
                return false;
            board.nativeDefaults[offset + j] = value.at(0);
        }
        line += bytes;
    }
    // Checked last because the other parts can be read without them; a board lacking either is not
    // offered at all.
    return !board.name.isEmpty() && !board.voice.isEmpty();
}

bool SimMemoryMap::ReadBlocks(CIniFileJob& job)
{
    QList<QByteArray> names;
    if (!SubSectionNames(job, "block_list", names))
        return Fail(QStringLiteral("no block list"));
    for (const QByteArray& name : names) {
        // A block's index equals its place in the block list, since a successful ReadBlock()
        // appends exactly one. ReadBlock() gives a plain false, and the reason is worded here.
        if (!job.GetSection(name.constData()) || !ReadBlock(job, name))
            return m_error.isEmpty() ? Fail(QStringLiteral("block %1 is malformed")
                                                .arg(QString::fromLatin1(name)))
                                     : false;
    }
    return true;
}

// The block is built up in a local, but its parameters enter the shared tables as they are read,
// carrying the index the block is about to get. Nothing else may be appended to m_blocks before
// the end of this call, or those indexes would point at the wrong block.
bool SimMemoryMap::ReadBlock(CIniFileJob& job, const QByteArray& name)
{
    Block block;
    block.name = name;
    int size = 0, ranges = 0, parameters = 0;
    QList<QByteArray> tokens;
    if (!job.GetItem("MemSize", size) || size < 0 || !LineTokens(job, "midi", tokens)
        || tokens.isEmpty() || !Number(tokens.first(), block.type))
        return false;
    // Parameter changes go out under the block's own type unless "midiformat" names another. The
    // bounds check matters because AddChannelParameter() later asks for this type's format without
    // checking it again.
    block.sendType = block.type;
    if (LineTokens(job, "midiformat", tokens)
        && (tokens.isEmpty() || !Number(tokens.first(), block.sendType) || block.sendType < 0
            || block.sendType >= m_formats.GetMidiTypeSize()))
        return false;
    const int length = AddressLength(block.type);
    if (length <= 0 || !job.GetItem("adrsInfoSize", ranges) || ranges < 0
        || !job.GetItem("BlkPrmSize", parameters) || !job.GetItem("size", block.lines))
        return false;
    for (int k = 0; k < ranges; ++k) {
        Range range;   // a missing key leaves the range unset: no address falls into it
        if (LineTokens(job, QByteArray("info" + Name(k)).constData(), tokens)) {
            if (tokens.size() < 5 || !Number(tokens.at(4), range.step) || range.step < 0)
                return false;
            // Low and high bound the addresses; start and end say which bytes repeat and how
            // often. The step is the distance in bytes from one instance to the next.
            range.low = HexBytes(tokens.at(0), length);
            range.high = HexBytes(tokens.at(1), length);
            range.start = HexBytes(tokens.at(2), length);
            range.end = HexBytes(tokens.at(3), length);
            if (range.low.isEmpty() || range.high.isEmpty() || range.start.isEmpty()
                || range.end.isEmpty())
                return false;
            block.repeats = block.repeats || Instances(range) > 1;
            // The lowest range start stands for the block in m_blockStarts. The addresses have
            // equal lengths, so comparing them byte by byte orders them as numbers.
            if (block.first.isEmpty() || range.low < block.first)
                block.first = range.low;
        }
        // An unset range is appended too, because parameters name their range by index and a gap
        // would shift the ones after it.
        block.ranges.append(range);
    }
    if (block.first.isEmpty())
        return false;
    block.defaults = QByteArray(size, '\0');
    const int index = static_cast<int>(m_blocks.size());

    // A parameter of size s takes s lines; line j of them carries byte j of its default, which
    // every instance r gets at offset + j + step * r.
    int line = 0;
    // Ends at whichever comes first, the named number of parameters or the named number of lines.
    for (int read = 0; read < parameters && line < block.lines; ++read) {
        Parameter parameter;
        parameter.block = index;
        if (!LineTokens(job, Name(line).constData(), tokens) || tokens.size() < 7
            || !Number(tokens.at(1), parameter.range) || !Number(tokens.at(2), parameter.offset)
            || !Number(tokens.at(3), parameter.size))
            return false;
        const QByteArray address = HexBytes(tokens.at(0), length);
        if (address.isEmpty() || parameter.range < 0 || parameter.range >= block.ranges.size()
            || block.ranges.at(parameter.range).low.isEmpty() || parameter.offset < 0
            || parameter.size <= 0)
            return false;
        const Range& range = block.ranges.at(parameter.range);
        // The end of the last instance. Offset 4, size 2, step 10 and 8 instances give 4 + 2 + 10
        // * 7 = 76, which must not exceed MemSize; this keeps the default writes below inside the
        // block.
        const qint64 last = parameter.offset + parameter.size
            + qint64(range.step) * (Instances(range) - 1);
        if (last > size)
            return false;
        NamedParameter named;
        named.name = tokens.size() > 10 ? tokens.at(10) : QByteArray();
        named.offset = parameter.offset;
        named.size = parameter.size;
        for (int j = 0; j < parameter.size; ++j) {
            QList<QByteArray> byteLine;
            if (!LineTokens(job, Name(line + j).constData(), byteLine) || byteLine.size() < 7)
                return false;
            const QByteArray value = HexBytes(byteLine.at(6), 1);
            const QByteArray low = HexBytes(byteLine.at(4), 1);
            const QByteArray high = HexBytes(byteLine.at(5), 1);
            if (value.isEmpty() || low.isEmpty() || high.isEmpty())
                return false;
            named.low += low;
            named.high += high;
            // With offset 4, j = 1 and step 10, instance 3 gets this byte at 4 + 1 + 30 = 35.
            for (qint64 r = 0; r < Instances(range); ++r)
                block.defaults[parameter.offset + j + range.step * r] = value.at(0);
        }
        block.parameters.append(named);
        // Two indexes, as a bulk dump and a parameter change may name the same parameter under
        // different types. Just the first instance is entered; FindInstanceParameter() works out
        // the others.
        m_parameters.insert(Key(block.type, address), parameter);
        m_sentParameters.insert(Key(block.sendType, address), parameter);
        // Channel messages are matched by status and key instead of by range, so here each
        // instance needs an entry of its own, with its offset already moved.
        for (const QByteArray& instance : InstanceAddresses(address, range)) {
            Parameter moved = parameter;
            moved.offset += range.step * RepeatIndex(instance, range);
            AddChannelParameter(block.sendType, instance, moved);
        }
        line += parameter.size;
    }
    // A later block with the same type and first address takes this entry over from the earlier
    // one.
    m_blockStarts.insert(Key(block.type, block.first), index);
    if (block.repeats)
        m_repeating.append(index);
    m_blocks.append(block);
    return true;
}

// Puts a block behind the ones already in the layout: blocks of 100 and 40 bytes get offsets 0 and
// 100, and the layout's size becomes 140. `offset` counts within the voice, `blockOffset` within
// the block's own bytes, where it is nonzero for later instances. On failure the layout is
// unchanged.
bool SimMemoryMap::AppendBlock(int type, const QByteArray& address, VoiceLayout& layout)
{
    Span span;
    if (address.isEmpty() || !FindSpan(type, address, span))
        return false;
    VoiceBlock block;
    block.type = type;
    block.address = address;
    block.block = span.block;
    block.offset = layout.size;
    block.blockOffset = span.offset;
    block.size = span.size;
    layout.size += span.size;
    layout.blocks.append(block);
    return true;
}

bool SimMemoryMap::ReadLayouts(CIniFileJob& job)
{
    QList<QByteArray> names;
    if (!SubSectionNames(job, "bank_block_adrs_list", names))
        return Fail(QStringLiteral("no bank block list"));
    for (const QByteArray& name : names) {
        int size = 0;
        if (!job.GetSection(name.constData()) || !job.GetItem("size", size))
            return Fail(QStringLiteral("bank block list %1 is malformed").arg(QString::fromLatin1(name)));
        VoiceLayout layout;
        for (int i = 0; i < size; ++i) {
            QList<QByteArray> tokens;
            int type = 0;
            // The order of these tests matters: `type` must be parsed before it is used for the
            // address length and the block lookup.
            if (!LineTokens(job, Name(i).constData(), tokens) || tokens.size() < 2
                || !Number(tokens.at(0), type)
                || !AppendBlock(type, HexBytes(tokens.at(1), AddressLength(type)), layout))
                return Fail(QStringLiteral("bank block list %1 names no block at line %2")
                                .arg(QString::fromLatin1(name)).arg(i));
        }
        // The position in m_layouts is the number that a bank's "template" refers to.
        m_layouts.append(layout);
    }
    return true;
}

bool SimMemoryMap::ReadBanks(CIniFileJob& job)
{
    QList<QByteArray> names;
    if (!SubSectionNames(job, "voice_memory_category", names))
        return Fail(QStringLiteral("no voice memory categories"));
    for (const QByteArray& name : names) {
        Bank bank;
        // A layout index outside the list is refused here, so a bank's `layout` can be used as an
        // index into m_layouts later on.
        if (!job.GetSection(name.constData()) || !job.GetItem("voice_num", bank.voices)
            || !job.GetItem("template", bank.layout) || bank.voices < 0 || bank.layout < 0
            || bank.layout >= m_layouts.size())
            return Fail(QStringLiteral("voice category %1 is malformed").arg(QString::fromLatin1(name)));
        m_banks.append(bank);
    }
    return true;
}

bool SimMemoryMap::ReadPatterns(CIniFileJob& job, const char* section, QList<Pattern>& out)
{
    int size = 0;
    if (!job.GetSection(section) || !job.GetItem("size", size))
        return Fail(QStringLiteral("no [%1] list").arg(QLatin1String(section)));
    for (int i = 0; i < size; ++i) {
        QList<QByteArray> tokens;
        Pattern pattern;
        bool ok = LineTokens(job, Name(i).constData(), tokens) && tokens.size() >= 6
            && Number(tokens.at(0), pattern.type) && Number(tokens.at(4), pattern.numberPosition)
            && Number(tokens.at(5), pattern.bank);
        // Without a readable type there is no address length, so the three addresses stay empty
        // and the line is refused below.
        const int length = ok ? AddressLength(pattern.type) : 0;
        if (ok) {
            pattern.address = HexBytes(tokens.at(1), length);
            pattern.start = HexBytes(tokens.at(2), length);
            pattern.end = HexBytes(tokens.at(3), length);
        }
        // After this the three addresses are equally long and numberPosition lies inside them,
        // which Fits(), Match() and AddressOf() count on when they index.
        if (!ok || pattern.address.isEmpty() || pattern.start.isEmpty() || pattern.end.isEmpty()
            || pattern.numberPosition < 0 || pattern.numberPosition >= length)
            return Fail(QStringLiteral("[%1] line %2 is malformed").arg(QLatin1String(section)).arg(i));
        out.append(pattern);
    }
    return true;
}

bool SimMemoryMap::ReadEditDumps(CIniFileJob& job)
{
    QList<QByteArray> names;
    if (!SubSectionNames(job, "bulk_out_current_list", names))
        return Fail(QStringLiteral("no edit-buffer dump list"));
    // An edit-buffer entry is one block address: its range start OR-ed in, as requests do.
    const auto entryAddress = [this](const QList<QByteArray>& tokens, int& type) {
        if (tokens.size() < 4 || !Number(tokens.at(0), type))
            return QByteArray();
        const int length = AddressLength(type);
        QByteArray address = HexBytes(tokens.at(1), length);
        const QByteArray start = HexBytes(tokens.at(2), length);
        // Start and end must agree, because a real range would name several addresses where a
        // single block is wanted.
        if (address.isEmpty() || start.isEmpty() || start != HexBytes(tokens.at(3), length))
            return QByteArray();
        // Address 08 00 00 with start 00 05 00 gives 08 05 00.
        for (int i = 0; i < length; ++i)
            address[i] = static_cast<char>(address.at(i) | start.at(i));
        return address;
    };
    for (const QByteArray& name : names) {
        EditDump dump;
        QList<QByteArray> tokens;
        int type = 0, size = 0;
        // Each step reuses `tokens`, so the header has to be turned into an address before the
        // footer line is read.
        const bool ok = job.GetSection(name.constData()) && LineTokens(job, "header", tokens)
            && !(dump.header = entryAddress(tokens, type)).isEmpty()
            && LineTokens(job, "hooter", tokens)
            && !(dump.footer = entryAddress(tokens, type)).isEmpty() && job.GetItem("size", size);
        if (!ok)
            return Fail(QStringLiteral("edit-buffer dump %1 is malformed").arg(QString::fromLatin1(name)));
        for (int i = 0; i < size; ++i) {
            if (!LineTokens(job, Name(i).constData(), tokens)
                || !AppendBlock(type, entryAddress(tokens, type), dump.blocks))
                return Fail(QStringLiteral("edit-buffer dump %1 names no block at line %2")
                                .arg(QString::fromLatin1(name)).arg(i));
        }
        m_editDumps.append(dump);
    }
    return true;
}

// Optional: without the section, or its "WaitTime", no category has a storage frame. A key
// "header<i>" or "footer<i>" per bulk-out category i: MIDI type, address, range start, range end,
// one number; only the type and the address matter.
bool SimMemoryMap::ReadStorage(CIniFileJob& job)
{
    // `wait` is read just to learn whether the key exists; its value is not used.
    int categories = 0, wait = 0;
    if (!job.GetSection("bulk_out_list") || !job.GetItem("size", categories)
        || !job.GetSection("multiple_bulk_control") || !job.GetItem("WaitTime", wait))
        return true;
    // A missing key counts as success and leaves `out` empty, meaning no such frame. False is kept
    // for a line that is there but cannot be read.
    const auto address = [this, &job](const QByteArray& key, QByteArray& out) {
        QList<QByteArray> tokens;
        if (!LineTokens(job, key.constData(), tokens))
            return true;
        int type = 0;
        if (tokens.size() < 5 || !Number(tokens.at(0), type))
            return false;
        out = HexBytes(tokens.at(1), AddressLength(type));
        return !out.isEmpty();
    };
    for (int i = 0; i < categories; ++i) {
        Storage storage;
        storage.category = i;
        if (!address("header" + Name(i), storage.header) || !address("footer" + Name(i), storage.footer))
            return Fail(QStringLiteral("[multiple_bulk_control] line of category %1 is malformed").arg(i));
        // Categories without a frame get no entry, so a position in m_storage is not a category
        // number: if just category 2 has a frame, it sits at position 0. That is why the entry
        // carries its category.
        if (!storage.header.isEmpty() || !storage.footer.isEmpty())
            m_storage.append(storage);
    }
    return true;
}

// What the message builder makes of a parameter change whose format is a channel message:
//   kinds 1, 2 (control change): two bytes        A[0]|ch, D[0], D[1]
//                                one byte, adrsLen 1  template[0]|ch, A[0], D[0]
//                                one byte, adrsLen 2  A[0]|ch, A[1], D[0]
//   kind 3 (single value):       template[0]|ch, D[0]
// Anything else builds no channel message.
void SimMemoryMap::AddChannelParameter(int sendType, const QByteArray& address,
                                       const Parameter& parameter)
{
    // The low byte of the type info picks the message format.
    const int packed = m_formats.GetMidiTypeInfo(sendType);
    const MIDI_FRMT format = m_formats.GetMidiFrmtInfo(static_cast<int8_t>(packed & 0xFF));
    ChannelParameter channel;
    channel.parameter = parameter;
    const auto byte = [](const QByteArray& bytes, int i) { return static_cast<uint8_t>(bytes.at(i)); };
    const bool templated = format.format && format.formatLen > 0;
    if (format.midi_type == 1 || format.midi_type == 2) {
        // Both data bytes are value here, so no key is set and the status alone selects the
        // parameter.
        if (parameter.size == 2) {
            channel.status = byte(address, 0);
        } else if (parameter.size == 1 && format.adrsLen == 1 && templated) {
            channel.status = format.format[0];
            channel.key = byte(address, 0);
        } else if (parameter.size == 1 && format.adrsLen == 2 && address.size() >= 2) {
            channel.status = byte(address, 0);
            channel.key = byte(address, 1);
        } else {
            return;
        }
    } else if (format.midi_type == 3 && parameter.size == 1 && templated) {
        channel.status = format.format[0];
    } else {
        return;
    }
    // A status of a one-data-byte message carries no second byte, and keys are data bytes.
    const uint8_t kind = channel.status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so there is no room
    // for a key beside the value, or for a value of two bytes.
    const bool oneDataByte = kind == 0xC0 || kind == 0xD0;
    // Below 0x80 a byte is no status, and from 0xF0 on it is a system message without a channel.
    // Status B0 with key 07 is kept. Leaving here is no error: the parameter can still be found
    // through m_sentParameters.
    if (channel.status < 0x80 || channel.status >= 0xF0 || channel.key > 0x7F
        || (oneDataByte && (channel.key >= 0 || parameter.size == 2)))
        return;
    m_channelParameters.append(channel);
}

// Finds a block by its exact first address, and gives -1 for any other address, even one inside a
// block.
int SimMemoryMap::BlockStartingAt(int type, const QByteArray& address) const
{
    return m_blockStarts.value(Key(type, address), -1);
}

bool SimMemoryMap::FindSpan(int type, const QByteArray& address, Span& out) const
{
    const int whole = BlockStartingAt(type, address);
    // The start address of a repeating block is passed on to the loop below, as it stands for the
    // first instance and not for the whole block.
    if (whole >= 0 && !m_blocks.at(whole).repeats) {
        out = {whole, 0, static_cast<int>(m_blocks.at(whole).defaults.size())};
        return true;
    }
    for (const int index : m_repeating) {
        const Block& block = m_blocks.at(index);
        if (block.type != type)
            continue;
        for (const Range& range : block.ranges) {
            QByteArray base;
            // `base` has just the repeating bytes reset, so it equals the low address only when
            // the others are already there. The address of a parameter further inside an instance
            // therefore gives no span.
            if (!Within(address, range, base) || base != range.low)
                continue;
            const qint64 offset = qint64(range.step) * RepeatIndex(address, range);
            // One instance is as long as the block has lines, one line per byte. With step 10 and
            // 10 lines, instance 3 covers bytes 30 to 39; a span reaching past the block's memory
            // is refused.
            if (offset + block.lines > block.defaults.size())
                return false;
            out = {index, static_cast<int>(offset), block.lines};
            return true;
        }
    }
    return false;
}

bool SimMemoryMap::FindInstanceParameter(const QHash<QByteArray, Parameter>& index, bool bySendType,
                                         int type, const QByteArray& address, Parameter& out) const
{
    // A direct hit covers blocks that do not repeat and the first instance of those that do.
    // `index` and `bySendType` must belong together, or the loop below would filter blocks by a
    // different type than the keys were made with.
    const auto it = index.constFind(Key(type, address));
    if (it != index.constEnd()) {
        out = it.value();
        return true;
    }
    for (const int b : m_repeating) {
        const Block& block = m_blocks.at(b);
        if ((bySendType ? block.sendType : block.type) != type)
            continue;
        for (const Range& range : block.ranges) {
            QByteArray base;
            if (!Within(address, range, base))
                continue;
            const auto first = index.constFind(Key(type, base));
            // Two blocks may share a type, so the entry found under `base` must belong to the
            // block whose range matched. The first range that holds the address decides; no later
            // one is tried.
            if (first == index.constEnd() || first.value().block != b)
                return false;
            out = first.value();
            // Step and instance number come from the parameter's own range, which need not be the
            // range that matched the address.
            out.offset += block.ranges.at(out.range).step * RepeatIndex(address, block.ranges.at(out.range));
            return out.offset + out.size <= block.defaults.size();
        }
    }
    return false;
}

bool SimMemoryMap::FindParameter(int type, const QByteArray& address, Parameter& out) const
{
    return FindInstanceParameter(m_parameters, false, type, address, out);
}

bool SimMemoryMap::FindSentParameter(int type, const QByteArray& address, Parameter& out) const
{
    return FindInstanceParameter(m_sentParameters, true, type, address, out);
}

// Swaps in the offset and size that the fitted board gives the parameter at `address`. True with
// `parameter` untouched means the board has no say, because none is fitted or the parameter lies
// in another block. False means the board has no such parameter.
bool SimMemoryMap::FitBoardParameter(int board, const QByteArray& address,
                                     Parameter& parameter) const
{
    if (board < 0 || board >= m_boards.size())
        return true;
    const Board& fitted = m_boards.at(board);
    if (parameter.block != BlockStartingAt(fitted.type, fitted.nativeAddress))
        return true;
    const auto native = fitted.nativeParameters.constFind(address);
    // The board file may describe a larger block than the main set does, so the place is checked
    // against the memory that is really there.
    if (native == fitted.nativeParameters.constEnd()
        || native->offset + native->size > m_blocks.at(parameter.block).defaults.size())
        return false;
    parameter.offset = native->offset;
    parameter.size = native->size;
    return true;
}

namespace {

// Where start and end agree, the byte must equal the pattern's address byte; elsewhere it must lie
// between them. Bytes beyond the pattern's length are ignored.
bool Fits(const SimMemoryMap::Pattern& pattern, const QByteArray& address)
{
    if (address.size() < pattern.address.size())
        return false;
    for (qsizetype j = 0; j < pattern.address.size(); ++j) {
        const auto byte = static_cast<uint8_t>(address.at(j));
        const auto start = static_cast<uint8_t>(pattern.start.at(j));
        const auto end = static_cast<uint8_t>(pattern.end.at(j));
        if (start == end ? byte != static_cast<uint8_t>(pattern.address.at(j))
                         : (byte < start || byte > end))
            return false;
    }
    return true;
}

// The first pattern that fits wins, so the order of the list counts where patterns overlap. With
// start 0x20 at the number position, byte 0x25 gives voice 5. Without a match `bank` and `voice`
// keep their values.
bool Match(const QList<SimMemoryMap::Pattern>& patterns, const QByteArray& address, int& bank,
           int& voice)
{
    for (const SimMemoryMap::Pattern& pattern : patterns) {
        if (Fits(pattern, address)) {
            bank = pattern.bank;
            voice = static_cast<uint8_t>(address.at(pattern.numberPosition))
                - static_cast<uint8_t>(pattern.start.at(pattern.numberPosition));
            return true;
        }
    }
    return false;
}

// The reverse of Match(): start 0x20 and voice 5 put 0x25 at the number position.
QByteArray AddressOf(const QList<SimMemoryMap::Pattern>& patterns, int bank, int voice)
{
    for (const SimMemoryMap::Pattern& pattern : patterns) {
        if (pattern.bank != bank)
            continue;
        QByteArray address = pattern.address;
        const int p = pattern.numberPosition;
        const int value = static_cast<uint8_t>(pattern.start.at(p)) + voice;
        // A voice beyond this pattern's end may still fit another pattern of the same bank, so the
        // search goes on. If none has room the result is empty.
        if (value > static_cast<uint8_t>(pattern.end.at(p)))
            continue;
        address[p] = static_cast<char>(value);
        return address;
    }
    return {};
}

} // namespace

bool SimMemoryMap::MatchHeader(const QByteArray& address, int& bank, int& voice) const
{
    return Match(m_headers, address, bank, voice);
}

bool SimMemoryMap::MatchFooter(const QByteArray& address, int& bank, int& voice) const
{
    return Match(m_footers, address, bank, voice);
}

// Empty when no header pattern covers this bank and voice, so a caller has to check before
// building a message from it.
QByteArray SimMemoryMap::HeaderAddress(int bank, int voice) const
{
    return AddressOf(m_headers, bank, voice);
}

QByteArray SimMemoryMap::FooterAddress(int bank, int voice) const
{
    return AddressOf(m_footers, bank, voice);
}
