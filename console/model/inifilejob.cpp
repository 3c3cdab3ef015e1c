/*
 * Reads keys from one selected section of a cached, parsed definition file and turns their texts
 * into tokens and numbers. GetSection has to succeed before GetItem can find anything. A Get1st
 * call copies its text into the reader and takes the first token; the Get2nd calls go on from
 * there, so a reader holds one split at a time and a new Get1st call drops the old one. Number
 * reads end in DecimalValue or HexValue.
 */
#include "inifilejob.h"

#include "inifilejobcache.h"
#include "mem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

// Copies at most size - 1 characters and always terminates; null gives an empty text. With size
// 256, a text of 300 characters keeps 255.
void copyCut(char* out, const char* text, int size)
{
    if (!text) {
        out[0] = '\0';
        return;
    }
    const size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

CIniFileJob::CIniFileJob(QString path)
    : m_path(path), m_parsed(CIniFileJobCache::GetCacheEntry(path))
{
}

CIniFileJob::CIniFileJob(const CIniFileJobCache* parsed) : m_parsed(parsed) {}

CIniFileJob::~CIniFileJob() = default;

bool CIniFileJob::Opened() const
{
    return m_parsed != nullptr;
}

bool CIniFileJob::GetSection(const char* name, const char* parent)
{
    // Cleared first, so a null name or an unopened file leaves no section selected, and GetItem
    // fails instead of reading the previous one.
    m_section.clear();
    if (!m_parsed || !name)
        return false;
    return m_parsed->HasSection(name, parent ? std::string_view(parent) : std::string_view(),
                                m_section);
}

bool CIniFileJob::GetItem(const char* key, char* out, int n)
{
    // On failure `out` stays untouched, so a caller's default survives.
    std::string_view value;
    if (!m_parsed || !key || m_section.empty()
        || !m_parsed->FindItem(m_section, key, n, value, m_lastEntry))
        return false;
    // A value comes from one read of at most 511 bytes, so it always fits kValueSize.
    const size_t n8 = std::min<size_t>(value.size(), kValueSize - 1);
    if (n8 > 0)
        std::memcpy(out, value.data(), n8);
    out[n8] = '\0';
    return true;
}

bool CIniFileJob::GetItem(const char* key, int& out, int n)
{
    if (!m_parsed || !key || m_section.empty())
        return false;
    return m_parsed->GetItemNum(m_section, key, out, n);
}

void CIniFileJob::StartSplit(const char* text, const char* delimiters)
{
    // Splitting writes NULs over delimiters, hence the private copy.
    copyCut(m_tokens, text, kTextSize);
    m_splitPos = m_tokens;
    // Readers split line after line on the same set: the table stays while the set does.
    const size_t n = delimiters ? strnlen(delimiters, kTextSize - 1) : 0;
    // A new reader has an empty set and an all-false table, which already agree, so an empty set
    // needs no rebuild.
    if (n == std::strlen(m_delimiters) && (n == 0 || std::memcmp(m_delimiters, delimiters, n) == 0))
        return;
    copyCut(m_delimiters, delimiters, kTextSize);
    std::fill(std::begin(m_isDelimiter), std::end(m_isDelimiter), false);
    for (const char* d = m_delimiters; *d; ++d)
        m_isDelimiter[static_cast<unsigned char>(*d)] = true;
}

// The result points into m_tokens and lasts until the next StartSplit. For "A,,B" split on ",",
// the calls give "A", then "B" after skipping the second comma, then null.
const char* CIniFileJob::NextToken()
{
    if (!m_splitPos)
        return nullptr;
    const auto delimiter = [this](char c) { return m_isDelimiter[static_cast<unsigned char>(c)]; };
    char* start = m_splitPos;
    while (*start && delimiter(*start))
        ++start;
    if (*start == '\0') {
        m_splitPos = nullptr;
        return nullptr;
    }
    char* end = start;
    while (*end && !delimiter(*end))
        ++end;
    if (*end == '\0') {
        // Stays on the NUL: stepping past it could run into the remains of an earlier, longer
        // text.
        m_splitPos = end;
    } else {
        *end = '\0';
        m_splitPos = end + 1;
    }
    return start;
}

void CIniFileJob::Get1stStrToken(const char* text, const char* delimiters, char* out)
{
    StartSplit(text, delimiters);
    Get2ndStrToken(out);
}

void CIniFileJob::Get1stStrToken(const char* text, const char* delimiters, QString& out)
{
    StartSplit(text, delimiters);
    const char* token = NextToken();
    out = token ? QString::fromLatin1(token) : QString();
}

void CIniFileJob::Get2ndStrToken(char* out)
{
    const char* token = NextToken();
    // A token can have kTextSize - 1 characters, so `out` needs kTextSize bytes.
    std::strcpy(out, token ? token : "");
}

void CIniFileJob::Get2ndStrToken(QString& out)
{
    const char* token = NextToken();
    // A missing token gives an empty but non-null string here, while Get1stStrToken gives a null
    // one.
    out = token ? QString::fromLatin1(token) : QString::fromLatin1("");
}

int CIniFileJob::NextNumber(int (*parse)(const char*))
{
    const char* token = NextToken();
    // A missing token reads as 0, the same as a token "0".
    return token ? parse(token) : 0;
}

int CIniFileJob::Get1stNumToken(const char* text, const char* delimiters)
{
    StartSplit(text, delimiters);
    return NextNumber(DecimalValue);
}

int CIniFileJob::Get2ndNumToken()
{
    return NextNumber(DecimalValue);
}

int CIniFileJob::Get2ndNumToken2()
{
    return Get2ndNumToken();
}

int CIniFileJob::Get1stHexToken(const char* text, const char* delimiters)
{
    StartSplit(text, delimiters);
    return NextNumber(HexValue);
}

int CIniFileJob::Get2ndHexToken()
{
    return NextNumber(HexValue);
}

void CIniFileJob::GetStrToken(const char* text, char* out, int a, int width)
{
    if (!text || a < 0 || width <= 0)
        return;
    const size_t length = std::strlen(text);
    const size_t from = static_cast<size_t>(a) * static_cast<size_t>(width);
    if (from >= length)
        return;
    // No NUL is added: the caller's buffer receives exactly the field's characters.
    std::memcpy(out, text + from, std::min(static_cast<size_t>(width), length - from));
}

int CIniFileJob::GetNumToken(const char* text, int a, int width)
{
    if (!text || width <= 0 || width >= kTextSize)
        return 0;
    const long long length = static_cast<long long>(std::strlen(text));
    long long from = static_cast<long long>(a) * width;
    // A field with fewer than two characters left falls back to the first one. In "0A1B" with
    // width 2, a = 1 reads "1B" (27), while a = 2 would need six characters and reads "0A" (10).
    if (a < 0 || length < from + 2)
        from = 0;
    char field[kTextSize] = {};
    std::memcpy(field, text + from, static_cast<size_t>(std::min<long long>(width, length - from)));
    return HexValue(field);
}

int CIniFileJob::GetNumToken(const char* text, int a)
{
    if (!text)
        return 0;
    // The first field sets the width for all. In "0A.1B.2C" the width is 2, so a = 2 starts at 6
    // and reads "2C" (44); HexValue stops at a dot by itself. An index out of range reads the
    // first field.
    const char* dot = std::strchr(text, '.');
    if (!dot || dot == text)
        return HexValue(text);
    const long long width = dot - text;
    const long long from = static_cast<long long>(a) * (width + 1);
    if (a < 0 || from >= static_cast<long long>(std::strlen(text)))
        return HexValue(text);
    return HexValue(text + from);
}

char* CIniFileJob::fgetstr(char* buffer, int size, FILE* file)
{
    return std::fgets(buffer, size, file);
}

int CIniFileJob::DecimalValue(const char* text)
{
    while (isBlank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long value = 0;
    bool digits = false;
    for (; *text >= '0' && *text <= '9'; ++text) {
        digits = true;
        // Digits stop counting once the value passes INT_MAX, so the long long cannot overflow and
        // the clamp below still sees an excess: "99999999999" stops at 9999999999 and gives
        // INT_MAX.
        if (value <= INT_MAX)
            value = value * 10 + (*text - '0');
    }
    if (!digits)
        return 0;
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int CIniFileJob::HexValue(const char* text)
{
    while (isBlank(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    // The prefix is skipped only when a hexadecimal digit follows; "0x" alone reads its 0 and
    // stops at the x.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && CMem::HexDigit(text[2]) >= 0)
        text += 2;
    unsigned long long value = 0;
    for (int d; (d = CMem::HexDigit(*text)) >= 0; ++text) {
        if (value <= UINT_MAX)
            value = value * 16 + static_cast<unsigned>(d);
    }
    // Like "%x" into an int: the low 32 bits, saturated when the text overflows them.
    unsigned int bits = value > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(value);
    // Negated as unsigned, where wrapping is defined: "-10" gives 0xFFFFFFF0, returned as -16.
    if (negative)
        bits = 0u - bits;
    return static_cast<int>(bits);
}
