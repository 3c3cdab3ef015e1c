#include "inifilejobcache.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Owns the parsed files for the life of the library. The lock only guards the map itself:
// readers of one file are not meant to run on several threads at once.
struct CacheStore {
    QMap<QString, CIniFileJobCache*> entries;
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

QString latin1(const char* text, int length)
{
    return QString::fromLatin1(text, length);
}

} // namespace

CIniFileJobCache* CIniFileJobCache::GetCacheEntry(QString path)
{
    CacheStore& s = store();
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

CIniFileJobCache::CIniFileJobCache(const QByteArray& bytes)
{
    Parse(bytes);
    m_ok = true;
}

CIniFileJobCache::CIniFileJobCache(const QString& path)
{
    m_ok = ReadFile(path);
}

bool CIniFileJobCache::ReadFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Parse(file.readAll());
    return true;
}

void CIniFileJobCache::Parse(const QByteArray& bytes)
{
    QString section;
    int lineCount = 0;
    const char* data = bytes.constData();
    const int size = static_cast<int>(bytes.size());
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
        ParseLine(line, length, lineCount, section);
    }
    if (!section.isEmpty())
        Enter(section, lineCount, QString());
}

void CIniFileJobCache::ParseLine(const char* line, int length, int lineNumber, QString& section)
{
    const int open = indexOf(line, length, '[');
    const int close = indexOf(line, length, ']');
    const int semicolon = indexOf(line, length, ';');

    if (open >= 0 && close >= 0 && (semicolon < 0 || semicolon > close)) {
        if (!section.isEmpty())
            Enter(section, lineNumber, QString());
        // "]" before "[" still makes a header; its name then runs from "[" to the line's end.
        const int nameEnd = close > open ? close + 1 : length;
        const QString name = latin1(line + open, nameEnd - open);
        section = name;
        for (int k = 1; m_items.contains(section); ++k)
            section = QLatin1Char('[') + QString::number(k) + QLatin1Char(']') + name;
        return;
    }

    const int equals = indexOf(line, length, '=');
    if (section.isEmpty() || equals < 0 || (semicolon >= 0 && semicolon < equals))
        return;

    int end = -1;
    for (char stop : {'\t', ';', '\r'}) {
        const int at = indexOf(line, length, stop);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    const int valueStart = equals + 1;
    const int valueEnd = (end < 0 || end < equals) ? length : end;
    const QString key = section + latin1(line, equals);
    QString stored = key;
    for (int k = 1; m_items.contains(stored); ++k)
        stored = QString::number(k) + key;
    Enter(stored, lineNumber, latin1(line + valueStart, valueEnd - valueStart));
}

void CIniFileJobCache::Enter(const QString& storedKey, int line, const QString& value)
{
    if (!m_items.contains(storedKey))
        m_items.insert(storedKey, ItemData{line, value});
}

bool CIniFileJobCache::HasSection(QString name, QString parent, QString& out) const
{
    const QString target = QLatin1Char('[') + name + QLatin1Char(']');
    if (parent.isEmpty()) {
        if (!m_items.contains(target))
            return false;
        out = target;
        return true;
    }
    auto parentEntry = m_items.constFind(QLatin1Char('[') + parent + QLatin1Char(']'));
    if (parentEntry == m_items.constEnd())
        return false;
    const int limit = parentEntry->line;
    QString candidate = target;
    for (int k = 1;; ++k) {
        auto it = m_items.constFind(candidate);
        if (it == m_items.constEnd())
            return false;
        if (it->line >= limit)
            break;
        candidate = QLatin1Char('[') + QString::number(k) + QLatin1Char(']') + target;
    }
    out = candidate;
    return true;
}

bool CIniFileJobCache::GetItem(QString section, QString key, QString& out, int n) const
{
    const QString base = section + key;
    // Occurrence m needs m + 1 entries, so no higher occurrence than the map's size can exist.
    const qsizetype highest = std::min<qsizetype>(std::max(n, 0), m_items.size());
    for (qsizetype m = highest; m >= 0; --m) {
        auto it = m_items.constFind(m == 0 ? base : QString::number(m) + base);
        if (it != m_items.constEnd()) {
            out = it->value;
            return true;
        }
    }
    return false;
}

bool CIniFileJobCache::GetItemNum(QString section, QString key, int& out, int n) const
{
    QString value;
    if (!GetItem(section, key, value, n))
        return false;
    out = value.toInt(nullptr, 10);
    return true;
}
