#pragma once
// One parsed definition file, and the process-wide cache that parses every file at most once.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CIniFileJobCache {
public:
    // One stored key: a section (its end line, no value) or an item (its line and value). The
    // value is a slice of the file's bytes, which the parsed file keeps.
    struct ItemData {
        int line = 0;
        qsizetype valueAt = -1; // -1: a section entry
        int valueLength = 0;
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
    ~CIniFileJobCache();

    CIniFileJobCache(const CIniFileJobCache&) = delete;
    CIniFileJobCache& operator=(const CIniFileJobCache&) = delete;

    // A definition file larger than this is none: it is not read.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    // Reads and parses the regular file `path` of at most kMaxFileSize bytes; false, nothing
    // parsed, otherwise.
    bool ReadFile(QString path);
    bool HasSection(QString name, QString parent, QString& out) const;
    bool GetItem(QString section, QString key, QString& out, int n) const;
    bool GetItemNum(QString section, QString key, int& out, int n) const;

    // The same on Latin-1 bytes, as the readers hold them. An empty parent means none; `value`
    // stays valid as long as this parsed file.
    bool HasSection(std::string_view name, std::string_view parent, std::string& out) const;
    bool FindItem(std::string_view section, std::string_view key, int n,
                  std::string_view& value) const;
    // The same with `hint`, the entry the caller found last (any value will do): a list read
    // key after key finds each key in the entry after the last one without a lookup. Updated to
    // the entry found.
    bool FindItem(std::string_view section, std::string_view key, int n, std::string_view& value,
                  size_t& hint) const;
    bool GetItemNum(std::string_view section, std::string_view key, int& out, int n) const;

    bool ok() const { return m_ok; }

    // One read takes at most this many bytes; a longer line continues as the next line.
    static constexpr int kMaxLineBytes = 511;

private:
    struct Entry {
        size_t hash = 0;
        std::uint32_t keyAt = 0; // in m_keys
        std::uint32_t keyLength = 0;
        ItemData data;
    };

    void Parse();
    void ParseLine(const char* line, int length, int lineNumber, std::string& section,
                   std::string& scratch);
    const ItemData* Find(std::string_view storedKey) const;
    // The entry number of a stored key; -1 when there is none.
    long FindEntry(std::string_view storedKey) const;
    // `entry` holds the stored key `section` + `key`.
    bool EntryIs(size_t entry, std::string_view section, std::string_view key) const;
    std::string_view ValueOf(const ItemData& data) const;
    // Enters a stored key; false, and nothing entered, when the key is there already.
    bool Insert(std::string_view storedKey, const ItemData& data);
    // Enters a section's end; an entry already made under its key stays.
    void EnterSection(std::string_view storedKey, int endLine);
    void Rehash(size_t slotCount);

    QByteArray m_text;
    // The item map: stored keys back to back, their entries in file order, and an open-addressed
    // index into the entries (entry number + 1, 0 for a free slot; a power-of-two count).
    std::string m_keys;
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_slots;
    bool m_ok = false;
};
