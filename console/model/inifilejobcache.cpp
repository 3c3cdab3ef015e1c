/*
 * Parses a definition file of bracketed sections and key=value lines into one flat hash index and
 * keeps the result for the whole process. GetCacheEntry reads a path through ReadFile, Parse cuts
 * the bytes into lines, and ParseLine stores items through Insert under section text plus key.
 * Values are not copied: an entry holds an offset into m_text, so a view handed out lives no
 * longer than its object. Repeats get keys of their own, "[1][a]" for a second section [a] and
 * "1[a]x" for a second x in the first one, and HasSection and FindItem rebuild exactly these keys.
 */
#include "inifilejobcache.h"

#include "regularfile.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// Owns the parsed files for the life of the library. The lock only guards the map itself:
// readers of one file are not meant to run on several threads at once.
struct CacheStore {
    QHash<QString, CIniFileJobCache*> entries;
    QMutex lock;
    ~CacheStore() { qDeleteAll(entries); }
};

CacheStore& store()
{
    static CacheStore s;
    return s;
}

int indexOf(const char* line, int length, char c)
{
    const void* hit = std::memchr(line, c, static_cast<size_t>(length));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - line) : -1;
}

// A stored key put together from its parts: an optional decimal prefix and two texts. Keys of
// one line fit the inline buffer.
class StoredKey {
public:
    // A prefix of 0 or less writes no digits: (0, "[a]", "x") gives "[a]x", the first occurrence,
    // and prefix 2 gives "2[a]x". The parts are copied and may be temporaries; view() is good only
    // while this object lives.
    StoredKey(int prefix, std::string_view first, std::string_view second)
    {
        if (prefix > 0) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, prefix).ptr;
            m_bytes.append(digits, end - digits);
        }
        m_bytes.append(first.data(), static_cast<qsizetype>(first.size()));
        m_bytes.append(second.data(), static_cast<qsizetype>(second.size()));
    }
    std::string_view view() const
    {
        return {m_bytes.constData(), static_cast<size_t>(m_bytes.size())};
    }

private:
    QVarLengthArray<char, 1280> m_bytes;
};

// A section key with a bracketed count in front: "[k]" + name.
std::string numberedSection(int k, std::string_view name)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    std::string key;
    key.reserve(name.size() + static_cast<size_t>(end - digits) + 2);
    key += '[';
    key.append(digits, end);
    key += ']';
    key += name;
    return key;
}

// QString arguments as the Latin-1 bytes of the stored keys; false for a character beyond
// Latin-1, which no stored key holds.
bool latin1(const QString& text, QByteArray& out)
{
    // Checked before converting, since toLatin1 has no byte for such a character and a substitute
    // could match some other key.
    for (QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    out = text.toLatin1();
    return true;
}

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// A value read as QString::toInt(nullptr, 10) reads it; plain short numbers are read directly.
int decimalValue(std::string_view value)
{
    size_t at = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    const size_t digits = value.size() - at;
    // At most nine digits, since 999999999 fits an int and a tenth digit could overflow it. "-12"
    // skips the sign, builds 1, then 12, and returns -12. Other text, the empty value included,
    // goes to toInt, which gives 0 when it is no number.
    if (digits > 0 && digits <= 9
        && std::all_of(value.begin() + static_cast<std::ptrdiff_t>(at), value.end(),
                       [](char c) { return c >= '0' && c <= '9'; })) {
        int number = 0;
        for (; at < value.size(); ++at)
            number = number * 10 + (value[at] - '0');
        return value[0] == '-' ? -number : number;
    }
    return QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()))
        .toInt(nullptr, 10);
}

} // namespace

CIniFileJobCache* CIniFileJobCache::GetCacheEntry(QString path)
{
    CacheStore& s = store();
    // Held through the parse as well, so two threads asking for the same new path cannot both
    // parse it; requests for other paths wait meanwhile.
    QMutexLocker locker(&s.lock);
    auto it = s.entries.constFind(path);
    if (it != s.entries.constEnd())
        return it.value();
    auto parsed = std::make_unique<CIniFileJobCache>(path);
    CIniFileJobCache* result = parsed->m_ok ? parsed.release() : nullptr;
    s.entries.insert(path, result);
    return result;
}

void CIniFileJobCache::ClearCache()
{
    CacheStore& s = store();
    QMutexLocker locker(&s.lock);
    qDeleteAll(s.entries);
    s.entries.clear();
}

CIniFileJobCache::CIniFileJobCache(const QByteArray& bytes) : m_text(bytes)
{
    Parse();
    m_ok = true;
}

CIniFileJobCache::CIniFileJobCache(const QString& path)
{
    m_ok = ReadFile(path);
}

CIniFileJobCache::~CIniFileJobCache() = default;

// Expects an object that has parsed nothing yet, as Parse adds to m_entries and m_keys without
// emptying them. A failed read leaves m_slots empty, which FindEntry takes as nothing stored.
bool CIniFileJobCache::ReadFile(QString path)
{
    if (!KtPlatform::readRegularFile(path, kMaxFileSize, m_text))
        return false;
    Parse();
    return true;
}

// Counts every chunk as a line, even one that a leading NUL makes it skip. `section` carries the
// stored key of the open section from line to line. A section is entered only when it ends, so the
// last one is entered after the loop.
void CIniFileJobCache::Parse()
{
    std::string section;
    std::string scratch;
    int lineCount = 0;
    const char* data = m_text.constData();
    const int size = static_cast<int>(m_text.size());
    // About one stored key per line; lines of definition files run to a few dozen bytes.
    m_entries.reserve(static_cast<size_t>(size / 32));
    m_keys.reserve(static_cast<size_t>(size / 2));
    // Doubling from 1024 keeps the count a power of two, as probing with `& mask` needs. A file of
    // 100000 bytes asks for 6250 slots and gets 8192.
    size_t slotCount = 1024;
    while (slotCount < static_cast<size_t>(size) / 16)
        slotCount *= 2;
    Rehash(slotCount);
    int pos = 0;
    while (pos < size) {
        // A read stops after its LF or after kMaxLineBytes bytes, whichever comes first.
        const int avail = std::min(kMaxLineBytes, size - pos);
        const int lf = indexOf(data + pos, avail, '\n');
        const int chunk = lf >= 0 ? lf + 1 : avail;
        const char* line = data + pos;
        pos += chunk;
        ++lineCount;
        // Text processing stops at a NUL byte, as it would on the C string of the read.
        const int nul = indexOf(line, chunk, '\0');
        const int length = nul >= 0 ? nul : chunk;
        if (length == 0)
            continue;
        ParseLine(line, length, lineCount, section, scratch);
    }
    if (!section.empty())
        EnterSection(section, lineCount);
}

// Sorts a line by the first '[', ']', ';' and '=' in it. The header test comes first, so a line
// with both brackets and no ';' before the ']' is a header, whatever else it holds. Items before
// the first header, and lines with ';' ahead of '=', are dropped.
void CIniFileJobCache::ParseLine(const char* line, int length, int lineNumber,
                                 std::string& section, std::string& scratch)
{
    const int open = indexOf(line, length, '[');
    const int close = open >= 0 ? indexOf(line, length, ']') : -1;
    const int semicolon = indexOf(line, length, ';');

    if (open >= 0 && close >= 0 && (semicolon < 0 || semicolon > close)) {
        // The old section must go in before the new name is looked up, or a second [a] right after
        // the first would not be seen as a repeat. Its end line is the line of the new header.
        if (!section.empty())
            EnterSection(section, lineNumber);
        // "]" before "[" still makes a header; its name then runs from "[" to the line's end.
        const int nameEnd = close > open ? close + 1 : length;
        const std::string_view name(line + open, static_cast<size_t>(nameEnd - open));
        section.assign(name);
        // The first [a] keeps its name, later ones become "[1][a]", "[2][a]" and so on. `name`
        // points into the line, so reassigning `section` does not disturb it.
        for (int k = 1; Find(section); ++k)
            section = numberedSection(k, name);
        return;
    }

    const int equals = indexOf(line, length, '=');
    if (section.empty() || equals < 0 || (semicolon >= 0 && semicolon < equals))
        return;

    // Each search covers only the part before the stop found so far, so `end` becomes the earliest
    // of ';', tab and CR. For "x=5", a tab and ";a", ';' at 4 gives way to the tab at 3 and the
    // value is "5". LF is no stop: a value that runs to the end of a line without CR keeps it.
    int end = semicolon;
    for (char stop : {'\t', '\r'}) {
        const int at = indexOf(line, end < 0 ? length : end, stop);
        if (at >= 0)
            end = at;
    }
    const int valueStart = equals + 1;
    const int valueEnd = (end < 0 || end < equals) ? length : end;
    const std::string_view key(line, static_cast<size_t>(equals));
    const ItemData data{lineNumber, line + valueStart - m_text.constData(), valueEnd - valueStart};
    // Insert refuses a taken key, so x in [a] is tried as "[a]x", "1[a]x", "2[a]x". Section keys
    // start with '[', which keeps the leading count distinct from them.
    scratch.assign(section).append(key);
    for (int k = 1; !Insert(scratch, data); ++k)
        scratch.assign(StoredKey(k, section, key).view());
}

const CIniFileJobCache::ItemData* CIniFileJobCache::Find(std::string_view storedKey) const
{
    const long e = FindEntry(storedKey);
    return e < 0 ? nullptr : &m_entries[static_cast<size_t>(e)].data;
}

long CIniFileJobCache::FindEntry(std::string_view storedKey) const
{
    if (m_slots.empty())
        return -1;
    const size_t hash = std::hash<std::string_view>{}(storedKey);
    const size_t mask = m_slots.size() - 1;
    // Linear probing ends at a free slot, which exists because Insert keeps at least half of them
    // free. A slot holds the entry number plus 1, hence the - 1.
    for (size_t i = hash & mask; m_slots[i] != 0; i = (i + 1) & mask) {
        const Entry& entry = m_entries[m_slots[i] - 1];
        if (entry.hash == hash && entry.keyLength == storedKey.size()
            && std::memcmp(m_keys.data() + entry.keyAt, storedKey.data(), storedKey.size()) == 0)
            return static_cast<long>(m_slots[i] - 1);
    }
    return -1;
}

bool CIniFileJobCache::EntryIs(size_t entry, std::string_view section, std::string_view key) const
{
    if (entry >= m_entries.size())
        return false;
    const Entry& e = m_entries[entry];
    const char* stored = m_keys.data() + e.keyAt;
    return e.keyLength == section.size() + key.size()
        && std::memcmp(stored, section.data(), section.size()) == 0
        && std::memcmp(stored + section.size(), key.data(), key.size()) == 0;
}

// A section entry gives a view with a null data pointer, an item with nothing after '=' an empty
// view with a non-null one. GetItem relies on the difference.
std::string_view CIniFileJobCache::ValueOf(const ItemData& data) const
{
    return data.valueAt < 0 ? std::string_view()
                            : std::string_view(m_text.constData() + data.valueAt,
                                               static_cast<size_t>(data.valueLength));
}

bool CIniFileJobCache::Insert(std::string_view storedKey, const ItemData& data)
{
    // At most half the slots in use keeps the probe runs short.
    if (2 * (m_entries.size() + 1) > m_slots.size())
        Rehash(std::max<size_t>(1024, 2 * m_slots.size()));
    const size_t hash = std::hash<std::string_view>{}(storedKey);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask) {
        const Entry& entry = m_entries[m_slots[i] - 1];
        if (entry.hash == hash && entry.keyLength == storedKey.size()
            && std::memcmp(m_keys.data() + entry.keyAt, storedKey.data(), storedKey.size()) == 0)
            return false;
    }
    // keyAt is the length of m_keys before the append, so this comes first. An offset, unlike a
    // pointer, stays right when m_keys reallocates.
    m_entries.push_back(Entry{hash, static_cast<std::uint32_t>(m_keys.size()),
                              static_cast<std::uint32_t>(storedKey.size()), data});
    m_keys.append(storedKey);
    m_slots[i] = static_cast<std::uint32_t>(m_entries.size());
    return true;
}

void CIniFileJobCache::EnterSection(std::string_view storedKey, int endLine)
{
    // The result can be ignored: a line "=5" in [a] has an empty key and has already taken "[a]",
    // and it stays there as an item.
    Insert(storedKey, ItemData{endLine, -1, 0});
}

// Rebuilds the index from the hashes kept in m_entries; no duplicate check is needed, since Insert
// lets in distinct keys only. slotCount must be a power of two above the entry count, or the probe
// loop could run forever.
void CIniFileJobCache::Rehash(size_t slotCount)
{
    m_slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t e = 0; e < m_entries.size(); ++e) {
        size_t i = m_entries[e].hash & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(e + 1);
    }
}

bool CIniFileJobCache::HasSection(std::string_view name, std::string_view parent,
                                  std::string& out) const
{
    const StoredKey target(0, "[", StoredKey(0, name, "]").view());
    if (parent.empty()) {
        if (!Find(target.view()))
            return false;
        out.assign(target.view());
        return true;
    }
    const ItemData* parentEntry = Find(StoredKey(0, "[", StoredKey(0, parent, "]").view()).view());
    if (!parentEntry)
        return false;
    const int limit = parentEntry->line;
    std::string candidate(target.view());
    for (int k = 1;; ++k) {
        const ItemData* entry = Find(candidate);
        if (!entry)
            return false;
        if (entry->line >= limit)
            break;
        candidate = numberedSection(k, target.view());
    }
    out = std::move(candidate);
    return true;
}

bool CIniFileJobCache::FindItem(std::string_view section, std::string_view key, int n,
                                std::string_view& value) const
{
    // Occurrence m needs m + 1 entries, so no higher occurrence than the map's size can exist.
    const int highest = static_cast<int>(std::min<size_t>(std::max(n, 0), m_entries.size()));
    // Falls back from occurrence n to lower ones, down to the first, which is 0. With x stored
    // twice and n = 3, counts 3 and 2 miss and "1[a]x" is returned. A negative n counts as 0.
    for (int m = highest; m >= 0; --m) {
        const ItemData* entry = Find(StoredKey(m, section, key).view());
        if (entry) {
            value = ValueOf(*entry);
            return true;
        }
    }
    return false;
}

bool CIniFileJobCache::FindItem(std::string_view section, std::string_view key, int n,
                                std::string_view& value, size_t& hint) const
{
    // Only the first occurrence is stored as section + key.
    if (n > 0)
        return FindItem(section, key, n, value);
    // Entries lie in file order, so the next key of a list is often the next entry. A hint of the
    // largest size_t wraps round to entry 0. When the key is not found at all, the hint stays as
    // it was.
    long e = EntryIs(hint + 1, section, key) ? static_cast<long>(hint + 1) : -1;
    if (e < 0)
        e = FindEntry(StoredKey(0, section, key).view());
    if (e < 0)
        return false;
    hint = static_cast<size_t>(e);
    value = ValueOf(m_entries[hint].data);
    return true;
}

bool CIniFileJobCache::GetItemNum(std::string_view section, std::string_view key, int& out,
                                  int n) const
{
    std::string_view value;
    if (!FindItem(section, key, n, value))
        return false;
    // Any entry found counts as success, even when its text is no number; `out` is then 0.
    out = decimalValue(value);
    return true;
}

bool CIniFileJobCache::HasSection(QString name, QString parent, QString& out) const
{
    QByteArray name8;
    QByteArray parent8;
    std::string found;
    if (!latin1(name, name8) || !latin1(parent, parent8)
        || !HasSection(view(name8), view(parent8), found))
        return false;
    out = QString::fromLatin1(found.data(), static_cast<qsizetype>(found.size()));
    return true;
}

bool CIniFileJobCache::GetItem(QString section, QString key, QString& out, int n) const
{
    QByteArray section8;
    QByteArray key8;
    std::string_view value;
    if (!latin1(section, section8) || !latin1(key, key8)
        || !FindItem(view(section8), view(key8), n, value))
        return false;
    // A section entry has a null value.
    out = value.data() ? QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size()))
                       : QString();
    return true;
}

bool CIniFileJobCache::GetItemNum(QString section, QString key, int& out, int n) const
{
    QByteArray section8;
    QByteArray key8;
    return latin1(section, section8) && latin1(key, key8)
        && GetItemNum(view(section8), view(key8), out, n);
}
