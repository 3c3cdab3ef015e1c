#pragma once
// The reader of every definition file: selects sections, reads keys, splits token lines.
// Construct one on the stack for one reading pass; the parsed file stays in the cache.

#include <QString>

#include <cstdio>
#include <string>

class CIniFileJobCache;

class CIniFileJob {
public:
    // Token texts and delimiter texts hold at most kTextSize - 1 characters; longer ones are cut.
    static constexpr int kTextSize = 256;
    // A value read with GetItem(key, char*, n) never needs more than this (with its NUL).
    static constexpr int kValueSize = 512;
    // Sub-section names of a list hold at most this many characters.
    static constexpr int kMaxNameLength = 63;
    // The most bytes one hexadecimal token can supply (two digits per byte).
    static constexpr int kMaxHexBytes = (kTextSize - 1) / 2;

    explicit CIniFileJob(QString path);
    // Reads an already parsed file (not owned), e.g. one parsed from a byte buffer.
    explicit CIniFileJob(const CIniFileJobCache* parsed);
    virtual ~CIniFileJob();

    CIniFileJob(const CIniFileJob&) = delete;
    CIniFileJob& operator=(const CIniFileJob&) = delete;

    bool Opened() const;
    bool GetSection(const char* name, const char* parent = nullptr);
    bool GetItem(const char* key, char* out, int n = 0);
    bool GetItem(const char* key, int& out, int n = 0);

    // Splitting works like strtok on TAB/","-style delimiter sets: runs of delimiters count as
    // one and empty fields give no token. The split position belongs to this reader.
    void Get1stStrToken(const char* text, const char* delimiters, char* out);
    void Get1stStrToken(const char* text, const char* delimiters, QString& out);
    void Get2ndStrToken(char* out);
    void Get2ndStrToken(QString& out);
    int Get1stNumToken(const char* text, const char* delimiters);
    int Get2ndNumToken();
    int Get2ndNumToken2();
    int Get1stHexToken(const char* text, const char* delimiters);
    int Get2ndHexToken();

    // Fixed-width field readers.
    void GetStrToken(const char* text, char* out, int a, int width);
    int GetNumToken(const char* text, int a, int width);
    int GetNumToken(const char* text, int a);
    static char* fgetstr(char* buffer, int size, FILE* file);

    static int FileJobErr() { return 0; }

    // "%d" and "%x" reads of the start of a text: 0 when it does not begin with a number.
    static int DecimalValue(const char* text);
    static int HexValue(const char* text);

private:
    void StartSplit(const char* text, const char* delimiters);
    const char* NextToken();
    int NextNumber(int (*parse)(const char*));

    char m_delimiters[kTextSize] = {};
    bool m_isDelimiter[256] = {}; // m_delimiters by byte value
    char m_tokens[kTextSize] = {};
    std::string m_section; // stored key of the selected section (Latin-1), empty when none
    QString m_path;
    const CIniFileJobCache* m_parsed = nullptr;
    char* m_splitPos = nullptr; // null: no split started, or the split is exhausted
    size_t m_lastEntry = size_t(-1); // the parsed file's entry this reader found last
};
