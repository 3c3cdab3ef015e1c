#pragma once
// Small synthetic files for the converter tests: a zeroed file of the exact size with the
// reference block stamped at its start, and pokes of the bytes a test looks at.

#include "quarnfileconverter.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace ConverterFixture {

inline unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// A file of size bytes, zero except for the 128-byte header.
inline QByteArray file(int size, const CQuarnFileConverter::HeaderBlock& header)
{
    QByteArray data(size, '\0');
    std::memcpy(data.data(), header.data(), std::min<int>(size, int(header.size())));
    return data;
}

inline void poke(QByteArray& data, int offset, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        data[offset++] = char(v);
}

inline void pokeText(QByteArray& data, int offset, const char* text)
{
    std::memcpy(data.data() + offset, text, std::strlen(text));
}

inline uint8_t at(const QByteArray& data, int offset)
{
    return uint8_t(data.at(offset));
}

// A caller's image buffer filled with one recognisable byte, to see what a conversion writes.
inline QByteArray image(uint8_t fill = 0xA5, int size = CQuarnFileConverter::kImageSize)
{
    return QByteArray(size, char(fill));
}

} // namespace ConverterFixture
