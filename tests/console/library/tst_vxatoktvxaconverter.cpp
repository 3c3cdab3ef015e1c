// The earlier model line's image into this editor's image, and the multi-part editor's files
// that carry such an image.

#include "converterfixture.h"
#include "vxatoktvxaconverter.h"
#include "vxntoktvxaconverter.h"

#include <QTest>

using namespace ConverterFixture;
using C = CQuarnFileConverter;

namespace {

// The multi-part file sizes that are accepted, used as rows below. 524751, one more than the
// largest, is tested as a refusal.
constexpr int kVxnSizes[] = {524672, 524676, 524750};

// A VXA file whose voice records hold a running pattern that no conversion rule touches
// (element and key byte 1 kept at 0), and whose own directory holds other names.
QByteArray patternedImage()
{
    QByteArray data = file(C::kImageSize, C::editorHeaderBlock("R2506"));
    // Starts after the header so that the file is still recognised. The i / 977 term keeps the
    // pattern from repeating every 128 bytes: byte 128 becomes 0 but byte 1024 becomes 1, so data
    // copied from a wrong offset shows up. The mask keeps values within 0 to 127.
    for (int i = C::kHeaderLength; i < C::kImageSize; ++i)
        data[i] = char((i * 7 + i / 977) & 0x7F);
    for (const C::ImageRegion& r : {C::kNormalVoices, C::kDrumVoices, C::kBoardVoices}) {
        for (int v = 0; v < r.count; ++v) {
            // With 'x' in the source directory, a correct name in the target can only have come
            // from the voice record.
            std::memset(data.data() + r.directory + v * C::kDirectoryEntrySize, 'x', 32);
            unsigned char* record = bytes(data) + r.records + v * r.recordSize;
            // Regions are told apart by the offset of their records. Byte 1 of each element is
            // cleared because the value 1 there would set off the element rule.
            if (r.records == C::kNormalVoices.records)
                for (int e = 0; e < C::kElements; ++e)
                    C::elementBlock(record, e)[1] = 0;
            // For drum keys the values 1 and 2 in byte 1 lead to changes, so 0 keeps the expected
            // copy exact.
            if (r.records == C::kDrumVoices.records)
                for (int k = 0; k < C::kKeys; ++k)
                    C::keyBlock(record, k)[1] = 0;
        }
    }
    return data;
}

// A negative sourceLength means the whole array. The target length is always the real size of the
// target.
bool convert(QByteArray& source, QByteArray& target, int sourceLength = -1)
{
    return CVXAToKTVXAConverter::create()->DataConv(
        bytes(source), sourceLength < 0 ? int(source.size()) : sourceLength, bytes(target),
        int(target.size()));
}

} // namespace

// Calls the converters directly instead of searching the registry, so a failure points at one
// converter. Most tests start from patternedImage() and change just the bytes that a rule looks
// at.
class TestVXAToKTVXAConverter : public QObject
{
    Q_OBJECT
private slots:
    void copiesHeaderRecordsAndNamesAndNothingElse();
    void elementOfSecondKindBecomesNormal_data();
    void elementOfSecondKindBecomesNormal();
    void drumKeySettings_data();
    void drumKeySettings();
    void rejectsWithTargetUnchanged_data();
    void rejectsWithTargetUnchanged();
    void multiPartFileConvertsAsItsImage_data();
    void multiPartFileConvertsAsItsImage();
    void multiPartFileWithOtherHeaderOrSizeIsRejected_data();
    void multiPartFileWithOtherHeaderOrSizeIsRejected();
    void bankSizes();
};

void TestVXAToKTVXAConverter::copiesHeaderRecordsAndNamesAndNothingElse()
{
    QByteArray source = patternedImage();
    QByteArray target = image(0xA5);
    QVERIFY(convert(source, target));

    // What the image should hold: the caller's bytes, overwritten only where the converter
    // writes (header, the first 14 bytes of each directory entry, the used part of each record).
    QByteArray expected = image(0xA5);
    // The expected image is built by hand in the same order of layers: header, then for each voice
    // its record and its directory entry.
    std::memcpy(expected.data(), source.constData(), C::kHeaderLength);
    for (const C::ImageRegion& r : {C::kNormalVoices, C::kDrumVoices, C::kBoardVoices}) {
        for (int v = 0; v < r.count; ++v) {
            const int record = r.records + v * r.recordSize;
            std::memcpy(expected.data() + record, source.constData() + record, r.usedSize);
            char* entry = expected.data() + r.directory + v * C::kDirectoryEntrySize;
            std::memcpy(entry, source.constData() + record, C::kNameLength);
            // Ten name bytes are followed by four zeros. The rest of the entry keeps the 0xA5 of
            // the caller.
            std::memset(entry + C::kNameLength, 0, C::kNameEntryLength - C::kNameLength);
        }
    }
    QCOMPARE(target.size(), expected.size());
    // Compared byte by byte to report the offset of the first difference, from which the region
    // and voice can be worked out.
    for (int i = 0; i < expected.size(); ++i)
        if (target[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("first difference at byte %1").arg(i)));
}

void TestVXAToKTVXAConverter::elementOfSecondKindBecomesNormal_data()
{
    QTest::addColumn<int>("byte1");
    QTest::addColumn<QByteArray>("expected");  // bytes 0 to 4 after the conversion
    // From 11 01 33 14 05, bytes 0, 1 and 3 become 0 and byte 4 becomes 1, while byte 2 keeps its
    // 33.
    QTest::newRow("second kind") << 1 << QByteArray::fromHex("0000330001");
    QTest::newRow("normal kept") << 0 << QByteArray::fromHex("1100331405");
    // The rule tests for exactly 1, so a 2 in byte 1 is copied along with its neighbours.
    QTest::newRow("other kind kept") << 2 << QByteArray::fromHex("1102331405");
}

void TestVXAToKTVXAConverter::elementOfSecondKindBecomesNormal()
{
    QFETCH(int, byte1);
    QFETCH(QByteArray, expected);
    QByteArray source = patternedImage();
    // The last element of the last voice of bank 2.
    const int at = C::kNormalVoices.records + 255 * C::kNormalVoices.recordSize + C::kElementBlock
                   + 3 * C::kElementSize;
    // Using the last element of the last voice also shows that the loops over voices and elements
    // reach their ends.
    poke(source, at, {0x11, uint8_t(byte1), 0x33, 0x14, 0x05});
    QByteArray target = image();
    QVERIFY(convert(source, target));
    QCOMPARE(target.mid(at, 5), expected);
    // The rule stops at byte 4: everything after it must match the source.
    QCOMPARE(target.mid(at + 5, C::kElementSize - 5), source.mid(at + 5, C::kElementSize - 5));
}

void TestVXAToKTVXAConverter::drumKeySettings_data()
{
    QTest::addColumn<QByteArray>("in");   // key bytes 0, 1, 6, 7, 8, 9
    QTest::addColumn<QByteArray>("out");
    // The lambda reads exactly six bytes from each list, one for each position named in the column
    // comment.
    const auto row = [](const char* name, std::initializer_list<uint8_t> in,
                        std::initializer_list<uint8_t> out) {
        QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(std::data(in)), 6)
                            << QByteArray(reinterpret_cast<const char*>(std::data(out)), 6);
    };
    // Byte 9 is cleared when byte 1 is 1, byte 8 is 63 and byte 9 lies in a small range. The rows
    // with 3 and 8 mark the values just outside it, and the row with 62 shows that byte 8 must
    // match too.
    row("1, 63, 4 clears 9", {9, 1, 3, 4, 63, 4}, {9, 1, 3, 4, 63, 0});
    row("1, 63, 5 clears 9", {9, 1, 3, 4, 63, 5}, {9, 1, 3, 4, 63, 0});
    row("1, 63, 7 clears 9", {9, 1, 3, 4, 63, 7}, {9, 1, 3, 4, 63, 0});
    row("1, 63, 3 kept", {9, 1, 3, 4, 63, 3}, {9, 1, 3, 4, 63, 3});
    row("1, 63, 8 kept", {9, 1, 3, 4, 63, 8}, {9, 1, 3, 4, 63, 8});
    row("1, 62, 5 kept", {9, 1, 3, 4, 62, 5}, {9, 1, 3, 4, 62, 5});
    // Bytes 0 and 1 become 0, and bytes 6 and 7 become 7 and 76. Bytes 8 and 9 stay at 63 and 5,
    // so the clearing rule for value 1 is not applied as well.
    row("2 becomes a fixed wave", {9, 2, 3, 4, 63, 5}, {0, 0, 7, 76, 63, 5});
    row("0 kept", {9, 0, 3, 4, 63, 5}, {9, 0, 3, 4, 63, 5});
    row("3 kept", {9, 3, 3, 4, 63, 5}, {9, 3, 3, 4, 63, 5});
}

void TestVXAToKTVXAConverter::drumKeySettings()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    // Offsets within the key for the six values of a row, in the same order as the columns list
    // them.
    static constexpr int kPositions[] = {0, 1, 6, 7, 8, 9};
    QByteArray source = patternedImage();
    // The last key of the last drum voice.
    const int key = C::kDrumVoices.records + 31 * C::kDrumVoices.recordSize + C::kKeyBlock
                    + 72 * C::kKeySize;
    // Keys run from 0 to 72 and drum voices from 0 to 31, so this is the very end of both loops.
    for (int i = 0; i < 6; ++i)
        source[key + kPositions[i]] = in[i];
    QByteArray target = image();
    QVERIFY(convert(source, target));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(at(target, key + kPositions[i]), uint8_t(out[i]));
    // Bytes from 10 to the end of the key belong to no rule and must be plain copies.
    QCOMPARE(target.mid(key + 10, C::kKeySize - 10), source.mid(key + 10, C::kKeySize - 10));
}

void TestVXAToKTVXAConverter::rejectsWithTargetUnchanged_data()
{
    // The three offsets fall in the text, in the 0xFF filler and on the last byte of the header,
    // so the whole 128-byte block has to match.
    rejectionRows(C::kImageSize, {{"header byte 0 changed", 0},
                                  {"header byte 40 changed", 40},
                                  {"header byte 127 changed", 127}});
}

void TestVXAToKTVXAConverter::rejectsWithTargetUnchanged()
{
    checkRejected(CVXAToKTVXAConverter::create(), patternedImage());
}

void TestVXAToKTVXAConverter::multiPartFileConvertsAsItsImage_data()
{
    QTest::addColumn<int>("size");
    for (int size : kVxnSizes)
        QTest::addRow("%d bytes", size) << size;
}

void TestVXAToKTVXAConverter::multiPartFileConvertsAsItsImage()
{
    QFETCH(int, size);
    C::initialise();
    QByteArray vxa = patternedImage();
    // The image comes first and filler makes up the rest of the size. A filler other than zero
    // would show if any of it reached the target.
    QByteArray vxn = vxa + QByteArray(size - C::kImageSize, '\x3C');
    QByteArray fromVxa = image(), fromVxn = image();
    QVERIFY(convert(vxa, fromVxa));
    QVERIFY(CVXNToKTVXAConverter::create()->DataConv(bytes(vxn), size, bytes(fromVxn),
                                                     C::kImageSize));
    // Both targets began with the same fill, so equality also covers the bytes that neither
    // converter writes.
    QVERIFY(fromVxn == fromVxa);
}

void TestVXAToKTVXAConverter::multiPartFileWithOtherHeaderOrSizeIsRejected_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("changedByte");
    QTest::newRow("other header") << 524676 << 3;
    // A plain image is refused here although its header fits, because its size is not one of the
    // multi-part sizes.
    QTest::newRow("image alone") << C::kImageSize << -1;
    QTest::newRow("one byte too many") << 524751 << -1;
}

void TestVXAToKTVXAConverter::multiPartFileWithOtherHeaderOrSizeIsRejected()
{
    QFETCH(int, size);
    QFETCH(int, changedByte);
    C::initialise();
    QByteArray vxn = patternedImage() + QByteArray(size - C::kImageSize, '\0');
    // Byte 3 is the '0' of R2506, so the model text no longer matches while the size still does.
    if (changedByte >= 0)
        vxn[changedByte] = 'X';
    QByteArray target = image();
    QVERIFY(!CVXNToKTVXAConverter::create()->DataConv(bytes(vxn), size, bytes(target),
                                                      C::kImageSize));
    QCOMPARE(target, image());
}

void TestVXAToKTVXAConverter::bankSizes()
{
    // The casts give both pointers one common type, which a braced list in a range-based for
    // needs.
    for (C* converter : {static_cast<C*>(CVXAToKTVXAConverter::create()),
                         static_cast<C*>(CVXNToKTVXAConverter::create())}) {
        QList<int> sizes;
        // Goes one step past each end: categories -1 and 6 do not exist and must give 0.
        for (int category = -1; category <= 6; ++category)
            sizes << converter->GetBankSize(category);
        QCOMPARE(sizes, (QList<int>{0, 128, 128, 32, 64, 64, 64, 0}));
    }
}

QTEST_GUILESS_MAIN(TestVXAToKTVXAConverter)
#include "tst_vxatoktvxaconverter.moc"
