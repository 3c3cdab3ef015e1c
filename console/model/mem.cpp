/*
 * Wraps new[] and delete[] for raw byte, char and pointer buffers and converts between hex text
 * and bytes. The allocating functions report failure as false instead of throwing, and on success
 * the caller owns the buffer.
 */
#include "mem.h"

#include <cstring>
#include <new>

namespace {

template <typename T>
bool allocate(T** out, int size)
{
    if (size < 0)
        return false;
    // Size 0 is accepted and still yields a non-null pointer. The contents are uninitialised, and
    // on failure *out keeps its old value.
    T* buffer = new (std::nothrow) T[static_cast<size_t>(size)];
    if (!buffer)
        return false;
    *out = buffer;
    return true;
}

} // namespace

int CMem::HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool CMem::NewByte(unsigned char** out, int size)
{
    return allocate(out, size);
}

bool CMem::NewChar(char** out, int size)
{
    return allocate(out, size);
}

bool CMem::NewBytePtr(unsigned char*** out, int count)
{
    return allocate(out, count);
}

bool CMem::NewSetByte(const char* hex, unsigned char** out, int size)
{
    if (!NewByte(out, size))
        return false;
    SetByte(hex, *out, size);
    return true;
}

bool CMem::NewSetChar(const char* text, char** out, int size)
{
    if (size <= 0 || !NewChar(out, size))
        return false;
    SetChar(text, *out, size);
    return true;
}

// Two characters make one byte, and bytes past the end of the text become 0: "7F3" with count 3
// gives 127, 3 and 0.
void CMem::SetByte(const char* hex, unsigned char* out, int count)
{
    const size_t available = hex ? std::strlen(hex) : 0;
    for (int i = 0; i < count; ++i) {
        const size_t at = 2 * static_cast<size_t>(i);
        if (at >= available) {
            out[i] = 0;
            continue;
        }
        // Like "%x" on two characters: a pair stops at its first non-digit.
        const int high = HexDigit(hex[at]);
        const int low = at + 1 < available ? HexDigit(hex[at + 1]) : -1;
        // "G5" gives 0, while "5G" gives 5.
        if (high < 0)
            out[i] = 0;
        else
            out[i] = static_cast<unsigned char>(low < 0 ? high : high * 16 + low);
    }
}

// Cuts the text to size - 1 characters so that the terminator fits: "abcdef" with size 4 becomes
// "abc".
void CMem::SetChar(const char* text, char* out, int size)
{
    if (size <= 0)
        return;
    const size_t n = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    if (n > 0)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

void CMem::DeleteByte(unsigned char* buffer)
{
    delete[] buffer;
}

void CMem::DeleteChar(char* buffer)
{
    delete[] buffer;
}

// With `spaced`, a blank follows each byte, the last one included: "0A FF ". Null data gives an
// empty text.
QString CMem::GetByteToStr(const unsigned char* data, int count, bool spaced)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    for (int i = 0; data && i < count; ++i) {
        text += QLatin1Char(digits[data[i] >> 4]);
        text += QLatin1Char(digits[data[i] & 0x0F]);
        if (spaced)
            text += QLatin1Char(' ');
    }
    return text;
}
