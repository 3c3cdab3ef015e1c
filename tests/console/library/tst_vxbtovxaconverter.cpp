// The later rack-module editor's files into the earlier model line's image.

#include "converterfixture.h"
#include "vxbtovxaconverter.h"

#include <QTest>

using namespace ConverterFixture;
using C = CQuarnFileConverter;

namespace {

// The file's regions: three normal banks, the drum voices, two board banks.
constexpr int kNormalAt = 8192, kNormalSize = 952;
// The regions follow each other without a gap: 8192 + 384 x 952 = 373760.
constexpr int kDrumAt = 373760, kDrumSize = 4138;
// Again directly after the region before it: 373760 + 32 x 4138 = 506176. Two banks of 64 voices
// follow.
constexpr int kBoardAt = 506176, kBoardSize = 353;

QByteArray vxbFile()
{
    return file(CVXBToVXAConverter::kFileSize, C::moduleHeaderBlock("R2551"));
}

int normalRecord(int voice) { return kNormalAt + voice * kNormalSize; }  // 0 to 383
int drumRecord(int voice) { return kDrumAt + voice * kDrumSize; }
int boardRecord(int voice) { return kBoardAt + voice * kBoardSize; }

// Offsets in the image must use the region's recordSize. The file's records are packed at other
// sizes, so the two sets of helpers cannot be exchanged.
int imageRecord(const C::ImageRegion& r, int voice) { return r.records + voice * r.recordSize; }
int imageEntry(const C::ImageRegion& r, int voice)
{
    return r.directory + voice * C::kDirectoryEntrySize;
}

// Runs this converter alone, without the step that follows in ConvertFile, so the tests see the
// intermediate image itself.
bool convert(QByteArray& source, QByteArray& target)
{
    return CVXBToVXAConverter::create()->DataConv(bytes(source), int(source.size()),
                                                  bytes(target), int(target.size()));
}

} // namespace

// The tests put marks at file offsets and look for them at image offsets. Most targets are filled
// with 0xA5, so that bytes the converter skips can be told from bytes it sets to zero.
class TestVXBToVXAConverter : public QObject
{
    Q_OBJECT
private slots:
    void normalBanksOneAndTwoAreTakenAndThirdDropped();
    void recordsLoseTheFourBytesAfterTheCommonBlocks_data();
    void recordsLoseTheFourBytesAfterTheCommonBlocks();
    void elementsTakeFixedSettings();
    void drumKeyPairs_data();
    void drumKeyPairs();
    void leavesHeaderAndThirdBoardBankUnwritten();
    void rejectsWithTargetUnchanged_data();
    void rejectsWithTargetUnchanged();
    void acceptsAnyBytesAfterTheHeaderText();
    void bankSizesAreTheFilesOwn();
};

void TestVXBToVXAConverter::normalBanksOneAndTwoAreTakenAndThirdDropped()
{
    QByteArray source = vxbFile();
    // Each voice gets a name of its own from its bank and number: voice 0 is "B1 V000", voice 130
    // is "B2 V002" and voice 256 is "B3 V000".
    for (int v = 0; v < 384; ++v)
        pokeText(source, normalRecord(v), qPrintable(QStringLiteral("B%1 V%2").arg(v / 128 + 1).arg(v % 128, 3, 10, QLatin1Char('0'))));
    QByteArray target = image(0xA5);
    QVERIFY(convert(source, target));
    // Voices 0 to 255 are the two banks that the image has room for.
    for (int v = 0; v < 256; ++v) {
        const QByteArray name = source.mid(normalRecord(v), C::kNameLength);
        QCOMPARE(target.mid(imageRecord(C::kNormalVoices, v), C::kNameLength), name);
        QCOMPARE(target.mid(imageEntry(C::kNormalVoices, v), C::kNameEntryLength),
                 name + QByteArray(4, '\0'));
        // The first byte after the 14-byte name field must not be touched.
        QCOMPARE(at(target, imageEntry(C::kNormalVoices, v) + C::kNameEntryLength), 0xA5);
    }
    // Searches the whole image, so a name from the third bank would be found even if it had landed
    // in another region.
    QVERIFY(!target.contains("B3 V"));
}

void TestVXBToVXAConverter::recordsLoseTheFourBytesAfterTheCommonBlocks_data()
{
    QTest::addColumn<int>("kind");   // 0 normal, 1 drum, 2 board
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("fileByte");
    QTest::addColumn<int>("imageByte");
    // Bytes up to here keep their offset. After the four dropped bytes, everything moves down by
    // four: 316 becomes 312 and 951 becomes 947.
    QTest::newRow("normal, end of common block 2") << 0 << 0 << 311 << 311;
    QTest::newRow("normal, first element byte") << 0 << 129 << 316 << 312;
    QTest::newRow("normal, last element byte") << 0 << 255 << 951 << 947;
    // For drums the four bytes are 265 to 268, so the first key byte moves from 269 to 265.
    QTest::newRow("drum, end of common block 2") << 1 << 0 << 264 << 264;
    QTest::newRow("drum, first key byte") << 1 << 5 << 269 << 265;
    QTest::newRow("drum, last key byte") << 1 << 31 << 3918 << 3914;
    // For board voices they are 246 to 249, so the element data moves from 250 to 246.
    QTest::newRow("board, end of board common") << 2 << 0 << 245 << 245;
    QTest::newRow("board, first element byte") << 2 << 64 << 250 << 246;
    QTest::newRow("board, last element byte") << 2 << 127 << 352 << 348;
}

void TestVXBToVXAConverter::recordsLoseTheFourBytesAfterTheCommonBlocks()
{
    QFETCH(int, kind);
    QFETCH(int, voice);
    QFETCH(int, fileByte);
    QFETCH(int, imageByte);
    // All three offsets are computed though one is used. drumRecord(255) would lie beyond the
    // file, but it is only a number and is not read.
    const int fileRecord[] = {normalRecord(voice), drumRecord(voice), boardRecord(voice)};
    const C::ImageRegion regions[] = {C::kNormalVoices, C::kDrumVoices, C::kBoardVoices};
    QByteArray source = vxbFile();
    const int record = fileRecord[kind];
    // The dropped bytes and the byte under test hold different values.
    const int dropped = kind == 0 ? 312 : kind == 1 ? 265 : 246;
    // These four values in a row serve as a marker that must not turn up in the converted record.
    poke(source, record + dropped, {0x71, 0x72, 0x73, 0x74});
    source[record + fileByte] = char(0x5A);
    QByteArray target = image(0xA5);
    QVERIFY(convert(source, target));
    const int out = imageRecord(regions[kind], voice);
    QCOMPARE(at(target, out + imageByte), 0x5A);
    QVERIFY(!target.mid(out, regions[kind].usedSize).contains("\x71\x72\x73\x74"));
    // The record's tail after the written bytes stays as the caller left it.
    QCOMPARE(at(target, out + regions[kind].usedSize), 0xA5);
}

void TestVXBToVXAConverter::elementsTakeFixedSettings()
{
    QByteArray source = vxbFile();
    const int voice = 200;
    // Byte 52 is set to 9 in one voice of each kind, because the converter must write 2 there for
    // all three kinds.
    source[normalRecord(voice) + 52] = char(9);
    source[drumRecord(3) + 52] = char(9);
    source[boardRecord(100) + 52] = char(9);
    for (int e = 0; e < C::kElements; ++e) {
        const int element = normalRecord(voice) + 316 + 159 * e;
        // Gives values from 0x40 to 0x5F, none of which equals a fixed setting (0, 1, 127) or an
        // element number, so those can only come from the converter.
        for (int b = 0; b < 159; ++b)
            source[element + b] = char(0x40 + b % 32);
    }
    QByteArray target = image(0xA5);
    QVERIFY(convert(source, target));
    QCOMPARE(at(target, imageRecord(C::kNormalVoices, voice) + 52), 2);
    QCOMPARE(at(target, imageRecord(C::kDrumVoices, 3) + 52), 2);
    QCOMPARE(at(target, imageRecord(C::kBoardVoices, 100) + 52), 2);
    // Pairs of byte offset within the element and the value that every element receives there.
    static constexpr std::pair<int, int> kFixed[] = {{1, 0}, {5, 1}, {6, 1}, {7, 0},
                                                     {19, 127}, {20, 127}, {23, 0}};
    for (int e = 0; e < C::kElements; ++e) {
        const int element = imageRecord(C::kNormalVoices, voice) + C::kElementBlock + C::kElementSize * e;
        // Byte 2 receives the element's own index, so it differs from element to element and is
        // not in the table.
        QCOMPARE(at(target, element + 2), e);
        for (auto [byte, value] : kFixed)
            QCOMPARE(at(target, element + byte), value);
        QCOMPARE(at(target, element + 0), 0x40);
        // The last byte is an ordinary copy: 158 % 32 is 30, so it holds 0x5E. Together with byte
        // 0 it shows that the element is neither shifted nor cut short.
        QCOMPARE(at(target, element + 158), 0x40 + 158 % 32);
    }
}

void TestVXBToVXAConverter::drumKeyPairs_data()
{
    QTest::addColumn<int>("b8");
    QTest::addColumn<int>("b9");
    QTest::addColumn<int>("out8");
    QTest::addColumn<int>("out9");
    // The pair is replaced only if both bytes are 0. One value other than 0 is enough to keep
    // both, as the next two rows show.
    QTest::newRow("0, 0 filled") << 0 << 0 << 63 << 16;
    QTest::newRow("0, 5 kept") << 0 << 5 << 0 << 5;
    QTest::newRow("12, 0 kept") << 12 << 0 << 12 << 0;
}

void TestVXBToVXAConverter::drumKeyPairs()
{
    QFETCH(int, b8);
    QFETCH(int, b9);
    QFETCH(int, out8);
    QFETCH(int, out9);
    QByteArray source = vxbFile();
    // Sets the pair in every key of the last drum voice. Keys start at byte 269 of the file record
    // and are 50 bytes long, so key 72 has its pair at 3877 and 3878.
    for (int k = 0; k < C::kKeys; ++k)
        poke(source, drumRecord(31) + 269 + 50 * k + 8, {uint8_t(b8), uint8_t(b9)});
    QByteArray target = image();
    QVERIFY(convert(source, target));
    // First, middle and last key stand for the whole loop.
    for (int k : {0, 36, 72}) {
        const int key = imageRecord(C::kDrumVoices, 31) + C::kKeyBlock + C::kKeySize * k;
        QCOMPARE(at(target, key + 8), out8);
        QCOMPARE(at(target, key + 9), out9);
    }
}

void TestVXBToVXAConverter::leavesHeaderAndThirdBoardBankUnwritten()
{
    QByteArray source = vxbFile();
    QByteArray target = image(0xA5);
    QVERIFY(convert(source, target));
    // Nothing below byte 608 is written, the header included, so the caller decides what those
    // bytes hold.
    QCOMPARE(target.left(608), image(0xA5, 608));
    // The file's two board banks are voices 0 to 127, so voice 128 opens the image's third bank,
    // for which there is no data.
    const int bank3 = imageRecord(C::kBoardVoices, 128);
    QCOMPARE(target.mid(bank3, 64 * C::kBoardVoices.recordSize),
             image(0xA5, 64 * C::kBoardVoices.recordSize));
    const int entries = imageEntry(C::kBoardVoices, 128);
    QCOMPARE(target.mid(entries, 64 * C::kDirectoryEntrySize),
             image(0xA5, 64 * C::kDirectoryEntrySize));
    // The last board voice of bank 2 is written.
    QCOMPARE(at(target, imageRecord(C::kBoardVoices, 127)), 0);
}

void TestVXBToVXAConverter::rejectsWithTargetUnchanged_data()
{
    // Byte 15 is the zero that ends the text. It is part of the match, as the characters before it
    // are.
    rejectionRows(CVXBToVXAConverter::kFileSize,
                  {{"model text changed", 3}, {"zero after the text changed", 15}});
}

void TestVXBToVXAConverter::rejectsWithTargetUnchanged()
{
    checkRejected(CVXBToVXAConverter::create(), vxbFile());
}

void TestVXBToVXAConverter::acceptsAnyBytesAfterTheHeaderText()
{
    QByteArray source = vxbFile();
    // Starts at 16 to spare the text and its zero. The second copy of the text at byte 64 is
    // overwritten too, and the file must still be accepted.
    for (int i = 16; i < 128; ++i)
        source[i] = char(0xEE);
    QByteArray target = image();
    QVERIFY(convert(source, target));
}

void TestVXBToVXAConverter::bankSizesAreTheFilesOwn()
{
    QList<int> sizes;
    for (int category = -1; category <= 6; ++category)
        sizes << CVXBToVXAConverter::create()->GetBankSize(category);
    // Lists the banks of the file: three normal, the drum voices and two board banks. The third
    // normal bank is counted although the conversion drops it. After a chained conversion the
    // image converter is the one reported, with its own sizes.
    QCOMPARE(sizes, (QList<int>{0, 128, 128, 128, 32, 64, 64, 0}));
}

QTEST_GUILESS_MAIN(TestVXBToVXAConverter)
#include "tst_vxbtovxaconverter.moc"
