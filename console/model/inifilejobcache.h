#pragma once
// One parsed definition file, and the process-wide cache that parses every file at most once.

#include <QByteArray>
#include <QMap>
#include <QString>

class CIniFileJobCache {
public:
    struct ItemData {
        int line = 0;
        QString value; // null for a section entry
    };

    // The parsed file of `path`; null when it could not be opened. A path is parsed at most once
    // per process, and a path that failed is never tried again. Keyed by the path as spelled.
    static CIniFileJobCache* GetCacheEntry(QString path);
    // Frees every parsed file, so that the next read of a path parses it again. Only while no
    // reader holds an entry (benchmarks of the first parse).
    static void ClearCache();

    // Parses a file that is already in memory (the form a fuzzer or a test drives); uncached.
    explicit CIniFileJobCache(const QByteArray& bytes);
    explicit CIniFileJobCache(const QString& path);

    bool ReadFile(QString path);
    bool HasSection(QString name, QString parent, QString& out) const;
    bool GetItem(QString section, QString key, QString& out, int n) const;
    bool GetItemNum(QString section, QString key, int& out, int n) const;

    bool ok() const { return m_ok; }

    // One read takes at most this many bytes; a longer line continues as the next line.
    static constexpr int kMaxLineBytes = 511;

private:
    void Parse(const QByteArray& bytes);
    void ParseLine(const char* line, int length, int lineNumber, QString& section);
    void Enter(const QString& storedKey, int line, const QString& value);

    QMap<QString, ItemData> m_items;
    bool m_ok = false;
};
