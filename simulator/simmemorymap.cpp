#include "simmemorymap.h"

#include "inifilejob.h"

#include <QDir>

#include <cctype>

namespace {

// A token line split on TAB and ","; empty fields give no token.
QList<QByteArray> Tokens(const char* line)
{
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
    if (!token.isEmpty())
        out.append(token);
    return out;
}

// `length` bytes from two hexadecimal digits each; empty when the text is shorter or not hex.
QByteArray HexBytes(const QByteArray& text, int length)
{
    if (length <= 0 || text.size() < 2 * length)
        return {};
    const QByteArray digits = text.left(2 * length);
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(digits);
}

bool Number(const QByteArray& text, int& out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}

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

} // namespace

bool SimMemoryMap::Fail(const QString& why)
{
    m_error = why;
    return false;
}

QByteArray SimMemoryMap::Key(int type, const QByteArray& address)
{
    return QByteArray(1, static_cast<char>(type)) + address;
}

int SimMemoryMap::AddressLength(int type) const
{
    return type >= 0 && type < m_formats.GetMidiTypeSize() ? m_formats.GetAdrLen(type) : 0;
}

bool SimMemoryMap::Load(const QString& folder)
{
    m_blocks.clear();
    m_blockStarts.clear();
    m_parameters.clear();
    m_layouts.clear();
    m_banks.clear();
    m_headers.clear();
    m_footers.clear();
    m_editDumps.clear();
    m_storage.clear();
    m_error.clear();
    const QString path = QDir(folder).filePath(QLatin1String(kMainFile));
    if (!m_formats.MakeList(path))
        return Fail(QStringLiteral("cannot read the message formats of %1").arg(path));
    CIniFileJob job(path);
    if (!job.Opened())
        return Fail(QStringLiteral("cannot open %1").arg(path));
    return ReadBlocks(job) && ReadLayouts(job) && ReadBanks(job)
        && ReadPatterns(job, "header", m_headers) && ReadPatterns(job, "hooter", m_footers)
        && ReadEditDumps(job) && ReadStorage(job);
}

bool SimMemoryMap::ReadBlocks(CIniFileJob& job)
{
    QList<QByteArray> names;
    if (!SubSectionNames(job, "block_list", names))
        return Fail(QStringLiteral("no block list"));
    for (const QByteArray& name : names) {
        if (!job.GetSection(name.constData()) || !ReadBlock(job, name))
            return m_error.isEmpty() ? Fail(QStringLiteral("block %1 is malformed")
                                                .arg(QString::fromLatin1(name)))
                                     : false;
    }
    return true;
}

bool SimMemoryMap::ReadBlock(CIniFileJob& job, const QByteArray& name)
{
    Block block;
    block.name = name;
    int size = 0, ranges = 0, parameters = 0, lines = 0;
    QList<QByteArray> tokens;
    if (!job.GetItem("MemSize", size) || size < 0 || !LineTokens(job, "midi", tokens)
        || tokens.isEmpty() || !Number(tokens.first(), block.type))
        return false;
    block.sendType = block.type;
    if (LineTokens(job, "midiformat", tokens)
        && (tokens.isEmpty() || !Number(tokens.first(), block.sendType)
            || AddressLength(block.sendType) <= 0))
        return false;
    const int length = AddressLength(block.type);
    if (length <= 0 || !job.GetItem("adrsInfoSize", ranges) || !job.GetItem("BlkPrmSize", parameters)
        || !job.GetItem("size", lines))
        return false;
    for (int k = 0; k < ranges; ++k) {
        if (!LineTokens(job, QByteArray("info" + Name(k)).constData(), tokens))
            continue;
        const QByteArray low = tokens.isEmpty() ? QByteArray() : HexBytes(tokens.first(), length);
        if (low.isEmpty())
            return false;
        if (block.first.isEmpty() || low < block.first)
            block.first = low;
    }
    if (block.first.isEmpty())
        return false;
    block.defaults = QByteArray(size, '\0');
    const int index = static_cast<int>(m_blocks.size());

    // A parameter of size s takes s lines; line j of them carries byte j of its default.
    int line = 0;
    for (int read = 0; read < parameters && line < lines; ++read) {
        Parameter parameter;
        parameter.block = index;
        if (!LineTokens(job, Name(line).constData(), tokens) || tokens.size() < 7
            || !Number(tokens.at(2), parameter.offset) || !Number(tokens.at(3), parameter.size))
            return false;
        const QByteArray address = HexBytes(tokens.at(0), length);
        if (address.isEmpty() || parameter.offset < 0 || parameter.size <= 0
            || parameter.offset + parameter.size > size)
            return false;
        for (int j = 0; j < parameter.size; ++j) {
            QList<QByteArray> byteLine;
            if (!LineTokens(job, Name(line + j).constData(), byteLine) || byteLine.size() < 7)
                return false;
            const QByteArray value = HexBytes(byteLine.at(6), 1);
            if (value.isEmpty())
                return false;
            block.defaults[parameter.offset + j] = value.at(0);
        }
        m_parameters.insert(Key(block.type, address), parameter);
        line += parameter.size;
    }
    m_blockStarts.insert(Key(block.type, block.first), index);
    m_blocks.append(block);
    return true;
}

bool SimMemoryMap::AppendBlock(int type, const QByteArray& address, VoiceLayout& layout)
{
    VoiceBlock block;
    block.type = type;
    block.address = address;
    block.block = address.isEmpty() ? -1 : BlockStartingAt(type, address);
    if (block.block < 0)
        return false;
    block.offset = layout.size;
    layout.size += static_cast<int>(m_blocks.at(block.block).defaults.size());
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
            if (!LineTokens(job, Name(i).constData(), tokens) || tokens.size() < 2
                || !Number(tokens.at(0), type)
                || !AppendBlock(type, HexBytes(tokens.at(1), AddressLength(type)), layout))
                return Fail(QStringLiteral("bank block list %1 names no block at line %2")
                                .arg(QString::fromLatin1(name)).arg(i));
        }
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
        const int length = ok ? AddressLength(pattern.type) : 0;
        if (ok) {
            pattern.address = HexBytes(tokens.at(1), length);
            pattern.start = HexBytes(tokens.at(2), length);
            pattern.end = HexBytes(tokens.at(3), length);
        }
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
        if (address.isEmpty() || start.isEmpty() || start != HexBytes(tokens.at(3), length))
            return QByteArray();
        for (int i = 0; i < length; ++i)
            address[i] = static_cast<char>(address.at(i) | start.at(i));
        return address;
    };
    for (const QByteArray& name : names) {
        EditDump dump;
        QList<QByteArray> tokens;
        int type = 0, size = 0;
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
    int categories = 0, wait = 0;
    if (!job.GetSection("bulk_out_list") || !job.GetItem("size", categories)
        || !job.GetSection("multiple_bulk_control") || !job.GetItem("WaitTime", wait))
        return true;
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
        if (!storage.header.isEmpty() || !storage.footer.isEmpty())
            m_storage.append(storage);
    }
    return true;
}

int SimMemoryMap::BlockStartingAt(int type, const QByteArray& address) const
{
    return m_blockStarts.value(Key(type, address), -1);
}

bool SimMemoryMap::FindParameter(int type, const QByteArray& address, Parameter& out) const
{
    const auto it = m_parameters.constFind(Key(type, address));
    if (it == m_parameters.constEnd())
        return false;
    out = it.value();
    return true;
}

namespace {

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

QByteArray AddressOf(const QList<SimMemoryMap::Pattern>& patterns, int bank, int voice)
{
    for (const SimMemoryMap::Pattern& pattern : patterns) {
        if (pattern.bank != bank)
            continue;
        QByteArray address = pattern.address;
        const int p = pattern.numberPosition;
        const int value = static_cast<uint8_t>(pattern.start.at(p)) + voice;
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

QByteArray SimMemoryMap::HeaderAddress(int bank, int voice) const
{
    return AddressOf(m_headers, bank, voice);
}

QByteArray SimMemoryMap::FooterAddress(int bank, int voice) const
{
    return AddressOf(m_footers, bank, voice);
}
