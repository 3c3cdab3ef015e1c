#pragma once
// Small synthetic files for the converter tests: a zeroed file of the exact size with the
// reference block stamped at its start, and pokes of the bytes a test looks at.

#include "quarnfileconverter.h"

#include <QByteArray>
#include <QTest>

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

// Recognition rows every converter rejects: a file one byte either side of its size, chosen
// header bytes changed, a target of another size than the image's.
inline void rejectionRows(int fileSize, std::initializer_list<std::pair<const char*, int>> headerBytes)
{
    const int imageSize = CQuarnFileConverter::kImageSize;
    QTest::addColumn<int>("sourceLength");
    QTest::addColumn<int>("changedByte");  // -1: none
    QTest::addColumn<int>("targetLength");
    QTest::newRow("one byte too many") << fileSize + 1 << -1 << imageSize;
    QTest::newRow("one byte too few") << fileSize - 1 << -1 << imageSize;
    for (auto [name, byte] : headerBytes)
        QTest::newRow(name) << fileSize << byte << imageSize;
    QTest::newRow("target one byte short") << fileSize << -1 << imageSize - 1;
    QTest::newRow("target one byte long") << fileSize << -1 << imageSize + 1;
}

// One row of rejectionRows on a file that is otherwise recognised: the converter says no and
// leaves the target as it was.
inline void checkRejected(CQuarnFileConverter* converter, QByteArray source)
{
    QFETCH(int, sourceLength);
    QFETCH(int, changedByte);
    QFETCH(int, targetLength);
    source.append(char(0));  // room for the one byte too many
    if (changedByte >= 0)
        source[changedByte] = char(source[changedByte] ^ 0x01);
    QByteArray target = image(0xA5, targetLength);
    QVERIFY(!converter->DataConv(bytes(source), sourceLength, bytes(target), targetLength));
    QCOMPARE(target, image(0xA5, targetLength));
}

} // namespace ConverterFixture
