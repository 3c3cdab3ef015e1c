// The rack-module editor's files into the earlier model line's image.

#include "converterfixture.h"
#include "vxctovxaconverter.h"
#include "vxdtables.h"

#include <QTest>

using namespace ConverterFixture;
using C = CQuarnFileConverter;
using X = CVXCToVXAConverter;

namespace {

// The enumerator values index the arrays in fileRecord and imageRegion, so both arrays must keep
// the order normal, drum, board. The helpers take a plain int because the test tables carry the
// kind in an int column.
enum Kind { Normal, Drum, Board };

// File records: two normal banks, the drum voices, two board banks.
int fileRecord(int kind, int voice)
{
    // The three starts fit sections that follow each other without a gap. 256 normal voices of 918
    // bytes (298 + 4 * 155) lead from 5632 to 240640, and 32 drum voices of 3903 bytes (253 + 73 *
    // 50) lead from there to 365536.
    static constexpr int kAt[] = {5632, 240640, 365536};
    static constexpr int kSize[] = {X::kNormalRecord, X::kDrumRecord, X::kBoardRecord};
    return kAt[kind] + voice * kSize[kind];
}

// The array is static, so the returned reference stays valid after the call.
const C::ImageRegion& imageRegion(int kind)
{
    static const C::ImageRegion regions[] = {C::kNormalVoices, C::kDrumVoices, C::kBoardVoices};
    return regions[kind];
}

int imageRecord(int kind, int voice)
{
    // The step from voice to voice is recordSize, not usedSize. The image leaves room behind the
    // used part of a record, and recordsAreReLaid checks the first byte of that room.
    return imageRegion(kind).records + voice * imageRegion(kind).recordSize;
}

// Element i of a normal voice, and key k of a drum voice, in the file and in the image.
int fileElement(int voice, int i) { return fileRecord(Normal, voice) + 298 + 155 * i; }
// Elements are 155 bytes apart in the file but 159 in the image, as the row for element 4 shows: 3
// * 155 = 465 becomes 3 * 159 = 477. elementSettings checks the four added bytes.
int imageElement(int voice, int i)
{
    return imageRecord(Normal, voice) + C::kElementBlock + C::kElementSize * i;
}
int fileKey(int voice, int k) { return fileRecord(Drum, voice) + 253 + 50 * k; }
// Keys keep their 50-byte step in the image and only the block start moves, from 253 to 265. That
// is why the first and the last key in recordsAreReLaid_data both shift by 12.
int imageKey(int voice, int k) { return imageRecord(Drum, voice) + C::kKeyBlock + C::kKeySize * k; }

// Gives a test a fresh file of the full size with the header block in place. A test then pokes
// only the bytes it is about.
QByteArray vxcFile()
{
    return file(X::kFileSize, C::moduleHeaderBlock("R2473"));
}

// Runs one conversion into an image filled beforehand with a known byte, so that bytes the
// converter leaves alone can be told from bytes it writes. A refused conversion gives an empty
// array, which a caller has to check before it reads positions from the result.
QByteArray converted(QByteArray& source, uint8_t fill = 0xA5)
{
    QByteArray target = image(fill);
    if (!X::create()->DataConv(bytes(source), int(source.size()), bytes(target), int(target.size())))
        return {};
    return target;
}

} // namespace

// Each slot builds its own file, converts it and looks at single positions of the image, so the
// slots share no state and can run in any order. Where a slot has a partner ending in _data, Qt
// Test calls the partner first and then runs the slot once per row.
class TestVXCToVXAConverter : public QObject
{
    Q_OBJECT
private slots:
    void recordsAreReLaid_data();
    void recordsAreReLaid();
    void namesComeFromTheRecords();
    void effectsKeptByteForByteExceptRenumberedTypes_data();
    void effectsKeptByteForByteExceptRenumberedTypes();
    void pairBytesAndControllerSources_data();
    void pairBytesAndControllerSources();
    void arpeggioOfEveryKindIsConverted_data();
    void arpeggioOfEveryKindIsConverted();
    void elementSettings();
    void drumKeyWaves_data();
    void drumKeyWaves();
    void drumKeyLevelIsLimited();
    void drumKeyPairs_data();
    void drumKeyPairs();
    void leavesHeaderAndThirdBoardBankUnwritten();
    void rejectsWithTargetUnchanged_data();
    void rejectsWithTargetUnchanged();
    void bankSizes();
};

// ---- layout

void TestVXCToVXAConverter::recordsAreReLaid_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("voice");
    // Both positions count from the start of the voice's own record, in the file and in the image.
    // fileRecord and imageRecord add the rest.
    QTest::addColumn<int>("fileByte");
    QTest::addColumn<int>("imageByte");
    QTest::newRow("normal, common block 1 start") << int(Normal) << 0 << 0 << 0;
    // Byte 0 stays in place while byte 65 lands on 81, so 16 bytes are added somewhere between
    // them. One of these comes from the arpeggio, which grows from two bytes to three.
    QTest::newRow("normal, common block 1 end") << int(Normal) << 1 << 65 << 81;
    QTest::newRow("normal, common block 2 start") << int(Normal) << 2 << 66 << 82;
    QTest::newRow("normal, before the pair bytes") << int(Normal) << 3 << 80 << 96;
    // Voice 128 is the first of the second normal bank, so this row also shows that the two banks
    // lie back to back. The shift grows from 16 to 18 here, because image bytes 97 and 98 come
    // between file bytes 80 and 81.
    QTest::newRow("normal, first effect byte") << int(Normal) << 128 << 81 << 99;
    QTest::newRow("normal, last controller byte") << int(Normal) << 129 << 255 << 273;
    QTest::newRow("normal, common block 2 end") << int(Normal) << 255 << 293 << 311;
    // The image's element block begins right behind byte 311, where file byte 293 went. File bytes
    // 294 to 297 therefore have no place between the two, and the shift falls from 18 to 14.
    QTest::newRow("normal, first element byte") << int(Normal) << 7 << 298 << 312;
    QTest::newRow("normal, element 4 byte 150") << int(Normal) << 8 << 298 + 465 + 150 << 312 + 477 + 150;
    QTest::newRow("drum, common block 2 end") << int(Drum) << 0 << 218 << 234;
    QTest::newRow("drum, last controller byte") << int(Drum) << 1 << 248 << 264;
    // The drum record loses four bytes in the same way: file byte 248 goes to 264 and the first
    // key, at 253, to 265. Byte 2 of a key is not among those the drum key tests show to be
    // changed.
    QTest::newRow("drum, first key's byte 2") << int(Drum) << 2 << 255 << 267;
    QTest::newRow("drum, last key byte") << int(Drum) << 31 << 3902 << 3914;
    QTest::newRow("board, common start") << int(Board) << 0 << 66 << 82;
    // Voice 64 is the first of the second board bank.
    QTest::newRow("board, last controller byte") << int(Board) << 64 << 229 << 245;
    QTest::newRow("board, first element byte") << int(Board) << 100 << 234 << 246;
    QTest::newRow("board, last element byte") << int(Board) << 127 << 336 << 348;
}

void TestVXCToVXAConverter::recordsAreReLaid()
{
    QFETCH(int, kind);
    QFETCH(int, voice);
    QFETCH(int, fileByte);
    QFETCH(int, imageByte);
    QByteArray source = vxcFile();
    // The marker goes in at a single place. The count further down would be 0 if the byte were
    // lost and 2 if it were copied twice within the used part of the record.
    source[fileRecord(kind, voice) + fileByte] = char(0x5A);
    const QByteArray target = converted(source);
    QVERIFY(!target.isEmpty());
    const int record = imageRecord(kind, voice);
    QCOMPARE(at(target, record + imageByte), 0x5A);
    // Nothing else of the record holds the value, and its tail stays as the caller left it.
    QCOMPARE(target.mid(record, imageRegion(kind).usedSize).count(char(0x5A)), 1);
    QCOMPARE(at(target, record + imageRegion(kind).usedSize), 0xA5);
}

void TestVXCToVXAConverter::namesComeFromTheRecords()
{
    QByteArray source = vxcFile();
    // The names are exactly ten characters long, the length the record compares later. The blank
    // that ends the drum name must survive, so a converter that trimmed names would fail here.
    pokeText(source, fileRecord(Normal, 255), "LASTNORMAL");
    pokeText(source, fileRecord(Drum, 31), "LAST DRUM ");
    pokeText(source, fileRecord(Board, 127), "LASTBOARD2");
    const QByteArray target = converted(source);
    // The tuples deduce const char* for the name rather than an array type, so all three have the
    // same type and can stand in one initializer list.
    for (auto [kind, voice, name] : {std::tuple{Normal, 255, "LASTNORMAL"},
                                     std::tuple{Drum, 31, "LAST DRUM "},
                                     std::tuple{Board, 127, "LASTBOARD2"}}) {
        const int entry = imageRegion(kind).directory + voice * C::kDirectoryEntrySize;
        // A directory name takes 14 bytes: the ten characters and four zeros. The byte behind them
        // must still hold the fill, so the converter may not write on into the rest of the entry.
        QCOMPARE(target.mid(entry, C::kNameEntryLength), QByteArray(name) + QByteArray(4, '\0'));
        QCOMPARE(at(target, entry + C::kNameEntryLength), 0xA5);
        QCOMPARE(target.mid(imageRecord(kind, voice), C::kNameLength), QByteArray(name));
    }
}

// ---- effects, pair bytes, controllers, arpeggio

void TestVXCToVXAConverter::effectsKeptByteForByteExceptRenumberedTypes_data()
{
    // Where the type's high byte sits in the image record. The test subtracts 18 to find the same
    // byte in the file record.
    QTest::addColumn<int>("effectAt");   // in the VXA record
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("newType");    // -1: kept
    QTest::newRow("reverb 320 kept") << 103 << 320 << -1;
    QTest::newRow("chorus 1280 kept") << 139 << 1280 << -1;
    QTest::newRow("chorus 576 becomes 528") << 139 << 576 << 528;
    QTest::newRow("chorus 584 becomes 544") << 139 << 584 << 544;
    QTest::newRow("insertion A 2568 becomes 2560") << 176 << 2568 << 2560;
    QTest::newRow("insertion A 2560 kept") << 176 << 2560 << -1;
    QTest::newRow("insertion B 3864 becomes 3856") << 210 << 3864 << 3856;
}

void TestVXCToVXAConverter::effectsKeptByteForByteExceptRenumberedTypes()
{
    QFETCH(int, effectAt);
    QFETCH(int, type);
    QFETCH(int, newType);
    QByteArray source = vxcFile();
    const int voice = 77;
    // File bytes 81 to 225 hold the effects (VXA 99 to 243).
    for (int b = 81; b <= 225; ++b)
        source[fileRecord(Normal, voice) + b] = char(1 + b % 100);
    // The type is poked after the pattern has been laid over the effect bytes, otherwise the
    // pattern would overwrite it. For the chorus, 139 - 18 gives file byte 121.
    const int typeAt = fileRecord(Normal, voice) + effectAt - 18;
    poke(source, typeAt, {uint8_t(type >> 8), uint8_t(type & 0xFF)});
    const QByteArray target = converted(source);
    const int record = imageRecord(Normal, voice);
    QCOMPARE(256 * at(target, record + effectAt) + at(target, record + effectAt + 1),
             newType < 0 ? type : newType);
    // The 145 effect bytes as the file holds them, but for a renumbered type and the
    // parameters of a re-laid chorus.
    QByteArray expected = source.mid(fileRecord(Normal, voice) + 81, 145);
    QByteArray actual = target.mid(record + 99, 145);
    if (newType >= 0) {
        // The slice starts at record byte 99, so these are the type's two bytes within it. For the
        // chorus they are 40 and 41, and 576 (2, 64) is expected as 528 (2, 16).
        expected[effectAt - 99] = char(newType >> 8);
        expected[effectAt - 98] = char(newType & 0xFF);
    }
    // Both sides get zeros over the 32 parameter bytes behind the chorus type, slice bytes 42 to
    // 73, which takes them out of the comparison. The bytes before and after them still have to
    // match.
    if (newType >= 0 && effectAt == 139) {
        expected.replace(effectAt - 97, 32, QByteArray(32, '\0'));
        actual.replace(effectAt - 97, 32, QByteArray(32, '\0'));
    }
    // The blocks a row does not name keep types made by the pattern. In the reverb row the chorus
    // type is 22 * 256 + 23 = 5655, so the comparison also shows that an unlisted type passes
    // unchanged.
    QCOMPARE(actual, expected);
}

void TestVXCToVXAConverter::pairBytesAndControllerSources_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fileByte");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("imageByte");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("secondByte");     // -1: none
    QTest::addColumn<int>("secondExpected");
    // One file byte becomes two image bytes that are not neighbours: row 13 gives 2 at byte 86 and
    // 9 at byte 97. With 40, which is past the table, the first byte keeps the value and the
    // second becomes 0.
    QTest::newRow("pair row 13") << int(Normal) << 70 << 13 << 86 << 2 << 97 << 9;
    QTest::newRow("pair row 31") << int(Normal) << 70 << 31 << 86 << 9 << 97 << 0;
    QTest::newRow("pair row out of range kept") << int(Normal) << 70 << 40 << 86 << 40 << 97 << 0;
    QTest::newRow("normal controller 4") << int(Normal) << 226 << 4 << 244 << 12 << -1 << 0;
    // The six assignments are five bytes each, so the last one starts at 226 + 5 * 5 = 251 in the
    // file and at 244 + 25 = 269 in the image.
    QTest::newRow("normal controller 6, last of six") << int(Normal) << 251 << 6 << 269 << 4 << -1 << 0;
    QTest::newRow("normal controller 12 cleared") << int(Normal) << 226 << 12 << 244 << 0 << -1 << 0;
    QTest::newRow("normal controller out of range kept") << int(Normal) << 226 << 20 << 244 << 20 << -1 << 0;
    QTest::newRow("drum controller 4") << int(Drum) << 219 << 4 << 235 << 12 << -1 << 0;
    QTest::newRow("board controller 4") << int(Board) << 220 << 4 << 236 << 12 << -1 << 0;
    // A board voice has two assignments, at 220 and 225, which end at byte 229, just before the
    // four bytes its record loses.
    QTest::newRow("board controller 6, second") << int(Board) << 225 << 6 << 241 << 4 << -1 << 0;
    QTest::newRow("board controller 9 kept") << int(Board) << 220 << 9 << 236 << 9 << -1 << 0;
}

void TestVXCToVXAConverter::pairBytesAndControllerSources()
{
    QFETCH(int, kind);
    QFETCH(int, fileByte);
    QFETCH(int, value);
    QFETCH(int, imageByte);
    QFETCH(int, expected);
    QFETCH(int, secondByte);
    QFETCH(int, secondExpected);
    QByteArray source = vxcFile();
    source[fileRecord(kind, 5) + fileByte] = char(value);
    const QByteArray target = converted(source);
    QCOMPARE(at(target, imageRecord(kind, 5) + imageByte), expected);
    // Only the pair rows name a second byte. The controller rows carry -1 and skip this check.
    if (secondByte >= 0)
        QCOMPARE(at(target, imageRecord(kind, 5) + secondByte), secondExpected);
}

void TestVXCToVXAConverter::arpeggioOfEveryKindIsConverted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("expected");  // image bytes 19 to 21
    // Two file bytes, bank and number, become three. Bank 1 with number 13 gives 0, 3, 58, while a
    // bank the converter does not map stays in the first byte and the number moves to the third,
    // as 5, 0, 13 shows.
    QTest::newRow("normal, bank 2 number 200") << int(Normal) << 2 << 200 << QByteArray::fromHex("004148");
    QTest::newRow("drum, bank 0 number 15") << int(Drum) << 0 << 15 << QByteArray::fromHex("00000f");
    QTest::newRow("board, bank 1 number 13") << int(Board) << 1 << 13 << QByteArray::fromHex("00033a");
    QTest::newRow("board, bank 5 kept") << int(Board) << 5 << 13 << QByteArray::fromHex("05000d");
}

void TestVXCToVXAConverter::arpeggioOfEveryKindIsConverted()
{
    QFETCH(int, kind);
    QFETCH(int, bank);
    QFETCH(int, number);
    QFETCH(QByteArray, expected);
    QByteArray source = vxcFile();
    poke(source, fileRecord(kind, 9) + 19, {uint8_t(bank), uint8_t(number)});
    const QByteArray target = converted(source);
    QCOMPARE(target.mid(imageRecord(kind, 9) + 19, 3), expected);
}

// ---- elements and drum keys

void TestVXCToVXAConverter::elementSettings()
{
    QByteArray source = vxcFile();
    // Zero in byte 38 is replaced by 127 and another value stays, as the 5 in the next element
    // does.
    source[fileElement(3, 0) + 38] = 0;
    source[fileElement(3, 1) + 38] = 5;
    source[fileElement(3, 2) + 2] = 3;   // the element index is copied, not set
    source[fileElement(3, 3) + 1] = 1;   // not a normal element: wave kept
    // The same wave bytes, 0 and 5, go into two elements that differ in byte 1. Only the element
    // with 0 there may have them looked up, so they come out as 0, 15 in one and as 0, 5 in the
    // other.
    poke(source, fileElement(3, 3) + 3, {0, 5});
    source[fileElement(3, 0) + 1] = 0;   // normal element: wave 0, 5 through the wave table
    poke(source, fileElement(3, 0) + 3, {0, 5});
    const QByteArray target = converted(source);
    QCOMPARE(at(target, imageElement(3, 0) + 38), 127);
    QCOMPARE(at(target, imageElement(3, 1) + 38), 5);
    QCOMPARE(at(target, imageElement(3, 2) + 2), 3);
    QCOMPARE(at(target, imageElement(3, 3) + 3), 0);
    QCOMPARE(at(target, imageElement(3, 3) + 4), 5);
    QCOMPARE(at(target, imageElement(3, 0) + 3), 0);
    QCOMPARE(at(target, imageElement(3, 0) + 4), 15);   // wave table row 5
    // These are the bytes the longer image element has behind the file's 155. They have no source,
    // so they must be the same for each of the elements.
    for (int i = 0; i < C::kElements; ++i)
        QCOMPARE(target.mid(imageElement(3, i) + 155, 4), QByteArray::fromHex("007f7f7f"));
}

void TestVXCToVXAConverter::drumKeyWaves_data()
{
    QTest::addColumn<QByteArray>("in");    // key bytes 0, 1, 6, 7
    QTest::addColumn<QByteArray>("out");
    // Bytes 6 and 7 are a wave index in base 128. Where the table holds 0, byte 0 of the key is
    // cleared and the wave becomes 0, 1 instead of 0, 0.
    QTest::newRow("wave entry 0 silences") << QByteArray::fromHex("09000000") << QByteArray::fromHex("00000001");
    // 0a 1f is index 10 * 128 + 31 = 1311. The row with 0b 00 is index 1408, which lies past the
    // table and leaves the key alone.
    QTest::newRow("wave entry 0 at the table's end")
        << QByteArray::fromHex("09000a1f") << QByteArray::fromHex("00000001");
    QTest::newRow("wave row 11") << QByteArray::fromHex("0900000b") << QByteArray::fromHex("09000004");
    QTest::newRow("not a normal key kept") << QByteArray::fromHex("09010000") << QByteArray::fromHex("09010000");
    QTest::newRow("wave index outside the table kept")
        << QByteArray::fromHex("09000b00") << QByteArray::fromHex("09000b00");
}

void TestVXCToVXAConverter::drumKeyWaves()
{
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    static constexpr int kPositions[] = {0, 1, 6, 7};
    QByteArray source = vxcFile();
    for (int i = 0; i < 4; ++i)
        source[fileKey(20, 72) + kPositions[i]] = in[i];
    // The level is set in each row but checked only where the index is outside the table, since in
    // other rows the level table may move it.
    source[fileKey(20, 72) + 31] = char(50);
    const QByteArray target = converted(source);
    // A wave index outside the table leaves the level too.
    if (QTest::currentDataTag() == QByteArray("wave index outside the table kept"))
        QCOMPARE(at(target, imageKey(20, 72) + 31), 50);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(at(target, imageKey(20, 72) + kPositions[i]), uint8_t(out[i]));
}

void TestVXCToVXAConverter::drumKeyLevelIsLimited()
{
    // The key level moves by the level table's offset and stays within 16 to 112.
    const auto& level = VxdTables::level;
    const auto lowest = std::min_element(level.begin(), level.end());
    const auto highest = std::max_element(level.begin(), level.end());
    // Fixing the two extremes keeps the sums below meaningful. If the table changed, these lines
    // would fail before the limits were tested with the wrong offsets.
    QCOMPARE(*lowest, -29);
    QCOMPARE(*highest, 40);
    // 20 - 29 = -9 is raised to 16, and 100 + 40 = 140 is lowered to 112. 60 - 29 = 31 lies within
    // the limits and shows that the offset itself is applied.
    for (auto [entry, start, expected] : {std::tuple{lowest, 20, 16}, std::tuple{highest, 100, 112},
                                          std::tuple{lowest, 60, 31}}) {
        const int index = int(entry - level.begin());
        QByteArray source = vxcFile();
        // The position in the level table is also the key's wave index, written high part first in
        // base 128.
        poke(source, fileKey(0, 0) + 6, {uint8_t(index / 128), uint8_t(index % 128)});
        source[fileKey(0, 0) + 31] = char(start);
        const QByteArray target = converted(source);
        QCOMPARE(at(target, imageKey(0, 0) + 31), expected);
    }
}

void TestVXCToVXAConverter::drumKeyPairs_data()
{
    QTest::addColumn<int>("b8");
    QTest::addColumn<int>("b9");
    QTest::addColumn<int>("out8");
    QTest::addColumn<int>("out9");
    // Only the case where both bytes are zero is filled. The other two rows have one zero each and
    // must stay as they are.
    QTest::newRow("0, 0 filled") << 0 << 0 << 63 << 16;
    QTest::newRow("0, 3 kept") << 0 << 3 << 0 << 3;
    QTest::newRow("7, 0 kept") << 7 << 0 << 7 << 0;
}

void TestVXCToVXAConverter::drumKeyPairs()
{
    QFETCH(int, b8);
    QFETCH(int, b9);
    QFETCH(int, out8);
    QFETCH(int, out9);
    QByteArray source = vxcFile();
    // A key of the second kind: the pair rule applies to every key.
    source[fileKey(31, 40) + 1] = 1;
    poke(source, fileKey(31, 40) + 8, {uint8_t(b8), uint8_t(b9)});
    const QByteArray target = converted(source);
    QCOMPARE(at(target, imageKey(31, 40) + 8), out8);
    QCOMPARE(at(target, imageKey(31, 40) + 9), out9);
}

// ---- what is not written, recognition

void TestVXCToVXAConverter::leavesHeaderAndThirdBoardBankUnwritten()
{
    QByteArray source = vxcFile();
    const QByteArray target = converted(source);
    // The converter leaves the first 608 bytes to its caller, so they must still hold the fill.
    QCOMPARE(target.left(608), image(0xA5, 608));
    // The file has 128 board voices, while the image has room for a third bank of 64. Voices 128
    // to 191 have no source, so their records and directory entries must both stay untouched.
    const int bank3 = imageRecord(Board, 128);
    QCOMPARE(target.mid(bank3, 64 * C::kBoardVoices.recordSize),
             image(0xA5, 64 * C::kBoardVoices.recordSize));
    const int entries = C::kBoardVoices.directory + 128 * C::kDirectoryEntrySize;
    QCOMPARE(target.mid(entries, 64 * C::kDirectoryEntrySize), image(0xA5, 64 * C::kDirectoryEntrySize));
}

void TestVXCToVXAConverter::rejectsWithTargetUnchanged_data()
{
    rejectionRows(X::kFileSize, {{"model text changed", 4}, {"zero after the text changed", 15}});
}

void TestVXCToVXAConverter::rejectsWithTargetUnchanged()
{
    checkRejected(X::create(), vxcFile());
}

void TestVXCToVXAConverter::bankSizes()
{
    QList<int> sizes;
    // The range runs past both ends of the valid categories, 0 to 4. Category -1 and categories 5
    // and 6 must give 0.
    for (int category = -1; category <= 6; ++category)
        sizes << X::create()->GetBankSize(category);
    QCOMPARE(sizes, (QList<int>{0, 128, 128, 32, 64, 64, 0, 0}));
}

QTEST_GUILESS_MAIN(TestVXCToVXAConverter)
#include "tst_vxctovxaconverter.moc"
