// Converter of the first editor's files into the VXA image: recognition, the byte maps of every
// kind of voice, the value tables and the table lookups of the element and key settings.

#include "vxatoktvxaconverter.h"
#include "vxdfixture.h"
#include "vxdtables.h"

#include <QTest>

#include <algorithm>

using namespace VxdFixture;

// Checks byte by byte how a source voice file becomes an image with longer records. Most tests
// take a file from the fixture, poke chosen bytes into its records, elements or keys, convert it
// and compare the bytes at the matching image offsets. A slot ending in _data supplies the rows
// for the test of the same name, which runs once per row. The target is filled with 0xA5
// beforehand, so a byte that still holds this value was not written. The registry is set up before
// the tests; the class itself has no fields, so the tests pass nothing to each other through it.
class TestVXDToVXAConverter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recognition_data();
    void recognition();
    void bankSizes();

    void commonBlock1IsRelaidForEveryKind_data();
    void commonBlock1IsRelaidForEveryKind();
    void normalCommonBlock2IsRelaid();
    void drumAndBoardCommonBlocksAreRelaid();
    void pairBytesComeFromThePairTable_data();
    void pairBytesComeFromThePairTable();
    void elementBlockIsRelaid();
    void waveAndLevel_data();
    void waveAndLevel();
    void drumKeyPairs_data();
    void drumKeyPairs();
    void arpeggioType_data();
    void arpeggioType();
    void elementByte33_data();
    void elementByte33();
    void elementTime_data();
    void elementTime();
    void indexOutsideItsTableKeepsTheByte_data();
    void indexOutsideItsTableKeepsTheByte();

    void bytesNoConverterWritesStayAsTheCallerLeftThem();
    void aConversionLeavesNothingForTheNext();
    void convertsThroughTheRegistryIntoThisEditorsImage();
    void tablesHoldTheirGivenRows();
};

// The registry in the order the library file sets it up, before any converter is used.
void TestVXDToVXAConverter::initTestCase()
{
    // Qt Test calls this slot once, before the first test function, so the setup holds for the
    // whole run.
    CQuarnFileConverter::initialise();
}

// ---- recognition ----

void TestVXDToVXAConverter::recognition_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("sourceSize");
    QTest::addColumn<int>("headerByte"); // -1: header left whole
    QTest::addColumn<int>("targetSize");
    QTest::addColumn<bool>("accepted");

    const int size = CVXDToVXAConverter::kFileSize;
    const int image = CQuarnFileConverter::kImageSize;
    const QByteArray vxd("R2418");
    // One accepted row, followed by rows that differ from it in a single respect, so a wrong
    // result points to the one check behind it.
    QTest::newRow("vxd file") << vxd << size << -1 << image << true;
    QTest::newRow("one byte too many") << vxd << size + 1 << -1 << image << false;
    QTest::newRow("one byte short") << vxd << size - 1 << -1 << image << false;
    QTest::newRow("first header byte") << vxd << size << 0 << image << false;
    // Byte 40 is filler, so this row fails if the recognition compares just the model text and not
    // the whole 128-byte header.
    QTest::newRow("header filler byte") << vxd << size << 40 << image << false;
    QTest::newRow("last header byte") << vxd << size << 127 << image << false;
    QTest::newRow("the earlier model line's header") << QByteArray("R2506") << size << -1 << image << false;
    QTest::newRow("target too small") << vxd << size << -1 << image - 1 << false;
    QTest::newRow("target too large") << vxd << size << -1 << image + 1 << false;
}

void TestVXDToVXAConverter::recognition()
{
    QFETCH(QByteArray, model);
    QFETCH(int, sourceSize);
    QFETCH(int, headerByte);
    QFETCH(int, targetSize);
    QFETCH(bool, accepted);

    QByteArray vxd = file(sourceSize, CQuarnFileConverter::editorHeaderBlock(model.constData()));
    // Flipping the lowest bit makes the byte differ from the right one whatever its value is; a
    // fixed replacement could happen to match.
    if (headerByte >= 0)
        vxd[headerByte] = char(at(vxd, headerByte) ^ 0x01);
    QByteArray target = image(0xA5, targetSize);
    const QByteArray before = target;
    QCOMPARE(CVXDToVXAConverter::create()->DataConv(bytes(vxd), sourceSize, bytes(target), targetSize),
             accepted);
    // A refused file must leave the target as it was. Because the buffer was filled with 0xA5,
    // even a partial write made before the checks would show here.
    if (!accepted)
        QCOMPARE(target, before);
}

void TestVXDToVXAConverter::bankSizes()
{
    // Entry category + 1 belongs to a category, so the first and last entries stand for -1 and 6,
    // which lie outside the range and must give 0. Category 1 also gives 0 and category 2 gives
    // 16, where the editor's own image has 128 and 32.
    const int expected[] = {0, 128, 0, 16, 64, 64, 64, 0};
    for (int category = -1; category <= 6; ++category)
        QCOMPARE(CVXDToVXAConverter::create()->GetBankSize(category), expected[category + 1]);
}

// ---- byte maps ----

void TestVXDToVXAConverter::commonBlock1IsRelaidForEveryKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("voice");
    // The rows take the first and last voice of each kind, plus voice 64 of the board voices,
    // where their second bank of 64 begins. A wrong record length or bank step shows up in the
    // later voices even when voice 0 is right.
    QTest::newRow("first normal voice") << int(Normal) << 0;
    QTest::newRow("last normal voice") << int(Normal) << 127;
    QTest::newRow("first drum voice") << int(Drum) << 0;
    QTest::newRow("last drum voice") << int(Drum) << 15;
    QTest::newRow("first board voice") << int(Board) << 0;
    QTest::newRow("board bank 2") << int(Board) << 64;
    QTest::newRow("last board voice") << int(Board) << 191;
}

// Follows the first 66 bytes of a record into 82 image bytes. The 16 additional bytes come in four
// places: one in the arpeggio number, three at 31 to 33, two at 38 and 39, and ten at 42 to 51.
void TestVXDToVXAConverter::commonBlock1IsRelaidForEveryKind()
{
    QFETCH(int, kind);
    QFETCH(int, voice);
    const Kind k = Kind(kind);

    QByteArray vxd = vxdFile();
    const int from = fileRecord(k, voice);
    // The ramp gives values from 1 to 100 in which neighbours differ, so a copy that is off by one
    // byte is caught. Adding the voice number makes records of nearby voices differ too, and the
    // fill value 127 cannot come from the ramp.
    for (int i = 0; i < 66; ++i)
        vxd[from + i] = char(1 + (i + voice) % 100);
    poke(vxd, from + 19, {0}); // arpeggio bank 0, number source 20 (0 to 15 keep their number)
    poke(vxd, from + 20, {9});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());

    const int to = imageRecord(k, voice);
    auto source = [&](int i) { return at(vxd, from + i); };
    // target byte -> source byte, or a constant (negative: -1 - value)
    QList<QPair<int, int>> expected;
    for (int t = 0; t <= 18; ++t)
        expected << qMakePair(t, source(t));
    // Two source bytes become three: the bank stays in byte 19 and the number is spread over bytes
    // 20 and 21. From here on the target runs one byte ahead of the source, hence t - 1 in the
    // next loop.
    expected << qMakePair(19, 0) << qMakePair(20, 0) << qMakePair(21, 9);
    for (int t = 22; t <= 30; ++t)
        expected << qMakePair(t, source(t - 1));
    // Three fixed bytes move the distance from 1 to 4, so target 34 takes source 30.
    expected << qMakePair(31, 0) << qMakePair(32, 2) << qMakePair(33, 0);
    for (int t = 34; t <= 37; ++t)
        expected << qMakePair(t, source(t - 4));
    // Two more fixed bytes make the distance 6: target 40 takes source 34.
    expected << qMakePair(38, 1) << qMakePair(39, 0);
    expected << qMakePair(40, source(34)) << qMakePair(41, source(35));
    // Ten bytes of 127 bring the distance to 16, which holds up to target 81 and source 65, the
    // end of this block.
    for (int t = 42; t <= 51; ++t)
        expected << qMakePair(t, 127);
    for (int t = 52; t <= 81; ++t)
        expected << qMakePair(t, source(t - 16));
    for (const auto& [t, value] : expected)
        QVERIFY2(at(out, to + t) == value, qPrintable(QString("target byte %1").arg(t)));

    // Directory entry: the name, four zeros, the rest as the caller left it.
    const int entry = directoryEntry(k, voice);
    // The name is the first 10 bytes of the voice record itself, so the directory entry repeats
    // what the record also holds.
    QCOMPARE(out.mid(entry, 10), vxd.mid(from, 10));
    QCOMPARE(out.mid(entry + 10, 4), QByteArray(4, '\0'));
    QCOMPARE(out.mid(entry + 14, 18), QByteArray(18, char(0xA5)));
}

void TestVXDToVXAConverter::normalCommonBlock2IsRelaid()
{
    QByteArray vxd = vxdFile();
    const int voice = 3;
    const int from = fileRecord(Normal, voice);
    // Values run from 1 to 90, so a byte of the ramp is neither 0 nor 0xA5 and cannot be mistaken
    // for a fixed zero or an unwritten byte.
    for (int i = 66; i < 257; ++i)
        vxd[from + i] = char(1 + i % 90);
    // Effect and controller bytes are converted elsewhere; keep this voice's plain.
    for (int i : {85, 109, 134, 156})
        poke(vxd, from + i, {0, 0});
    // These pokes must come after the ramp, which would otherwise overwrite them. The first and
    // third byte of a controller go through tables, and 0 is a row that stays 0; the other three
    // are carried over as they are.
    for (int c = 0; c < 6; ++c)
        poke(vxd, from + 190 + 5 * c, {0, 11, 0, 12, 13});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    const int to = imageRecord(Normal, voice);

    struct Run { int target, source, count; };
    // Target, source and length of the runs that are plain copies. The distance grows along the
    // record, from 82 - 66 = 16 to 274 - 220 = 54, because converted sections in between take more
    // room in the image.
    const Run copies[] = {{82, 66, 4}, {87, 71, 10}, {99, 81, 4}, {137, 107, 2}, {173, 131, 3},
                          {274, 220, 37}};
    for (const Run& r : copies)
        QCOMPARE(out.mid(to + r.target, r.count), vxd.mid(from + r.source, r.count));
    // Bytes 98 and 311 have no source byte. Byte 98 sits between the second pair byte at 97 and
    // the run that starts at 99; byte 311 follows the last copied run, which ends at 274 + 37 - 1
    // = 310.
    QCOMPARE(at(out, to + 98), 0);
    QCOMPARE(at(out, to + 311), 0);
    for (int c = 0; c < 6; ++c) {
        const int a = to + 244 + 5 * c;
        QCOMPARE(out.mid(a, 5), QByteArray::fromHex("000b000c0d"));
    }
    // The record's last 12 bytes are not written.
    QCOMPARE(out.mid(to + 948, 12), QByteArray(12, char(0xA5)));
}

// The same relaying at the offsets of the other two kinds. Their effect pairs start 7 and 6 bytes
// earlier than in a normal voice, and a board voice has two controllers where the others have six.
void TestVXDToVXAConverter::drumAndBoardCommonBlocksAreRelaid()
{
    QByteArray vxd = vxdFile();
    const int drum = fileRecord(Drum, 7);
    const int board = fileRecord(Board, 100);
    for (int i = 66; i < 213; ++i)
        vxd[drum + i] = char(1 + i % 80);
    // The two ramps wrap at different lengths, 80 and 70, so bytes taken from the other kind's
    // record are unlikely to pass as right.
    for (int i = 66; i < 297; ++i)
        vxd[board + i] = char(1 + i % 70);
    for (int i : {78, 102, 127, 149})
        poke(vxd, drum + i, {0, 0});
    for (int i : {79, 103, 128, 150})
        poke(vxd, board + i, {0, 0});
    for (int c = 0; c < 6; ++c)
        poke(vxd, drum + 183 + 5 * c, {1, 21, 2, 22, 23});
    for (int c = 0; c < 2; ++c)
        poke(vxd, board + 184 + 5 * c, {1, 21, 2, 22, 23});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());

    struct Run { int target, source, count; };
    const int toDrum = imageRecord(Drum, 7);
    for (const Run& r : {Run{82, 66, 12}, Run{128, 100, 2}, Run{164, 124, 3}})
        QCOMPARE(out.mid(toDrum + r.target, r.count), vxd.mid(drum + r.source, r.count));
    for (int c = 0; c < 6; ++c)
        QCOMPARE(out.mid(toDrum + 235 + 5 * c, 5), QByteArray::fromHex("0115021617"));

    const int toBoard = imageRecord(Board, 100);
    for (const Run& r : {Run{82, 66, 13}, Run{129, 101, 2}, Run{165, 125, 3}, Run{246, 194, 103}})
        QCOMPARE(out.mid(toBoard + r.target, r.count), vxd.mid(board + r.source, r.count));
    // The two controllers end at source 194 and target 246, which is where the run of 103 bytes
    // above starts. That run ends at 349, leaving the three unwritten bytes checked below.
    for (int c = 0; c < 2; ++c)
        QCOMPARE(out.mid(toBoard + 236 + 5 * c, 5), QByteArray::fromHex("0115021617"));
    QCOMPARE(out.mid(toBoard + 349, 3), QByteArray(3, char(0xA5)));
}

void TestVXDToVXAConverter::pairBytesComeFromThePairTable_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("byte86");
    QTest::addColumn<int>("byte97");
    QTest::newRow("row 0") << 0 << 0 << 0;
    QTest::newRow("row 12") << 12 << 1 << 11;
    QTest::newRow("row 13") << 13 << 2 << 9;
    QTest::newRow("row 16") << 16 << 2 << 0;
    QTest::newRow("last row") << 31 << 9 << 0;
    // The table ends at row 31. A larger byte is kept as it is in byte 86, while byte 97 becomes
    // 0.
    QTest::newRow("outside the table") << 40 << 40 << 0;
}

void TestVXDToVXAConverter::pairBytesComeFromThePairTable()
{
    QFETCH(int, source);
    QFETCH(int, byte86);
    QFETCH(int, byte97);
    QByteArray vxd = vxdFile();
    poke(vxd, fileRecord(Normal, 50) + 70, {uint8_t(source)});
    const QByteArray out = convert(vxd);
    QCOMPARE(at(out, imageRecord(Normal, 50) + 86), byte86);
    QCOMPARE(at(out, imageRecord(Normal, 50) + 97), byte97);
}

// Follows the 152 source bytes of an element into 159 image bytes. Target 28 and 88 are inserted,
// so the distance is 1 from there and then 2; five more bytes at 154 to 158 end the element. Four
// elements are filled with shifted ramps so that mixing them up shows.
void TestVXDToVXAConverter::elementBlockIsRelaid()
{
    QByteArray vxd = vxdFile();
    const int voice = 9;
    for (int i = 0; i < 4; ++i) {
        const int from = fileElement(voice, i);
        for (int b = 0; b < 152; ++b)
            vxd[from + b] = char(1 + (b + i) % 100);
        // byte 1 not 0: the wave and level stay as copied
        poke(vxd, from + 87, {9});      // through the 24-entry table: 21
        poke(vxd, from + 17, {5});      // curve A: 2
        poke(vxd, from + 147, {10});    // curve B: 1
        poke(vxd, from + 92, {3});      // 2 x 3 + 8
        poke(vxd, from + 32, {0});      // byte 33 of 0 stays
        // With both the index and byte 151 at 0 the time lookup gives index 0 again, so bytes 90
        // and 91 can be expected as plain zeros. The lookup itself is covered by elementTime.
        poke(vxd, from + 88, {0, 0});   // time index 0 ...
        poke(vxd, from + 151, {0});     // ... moved on by nothing
    }
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());

    for (int i = 0; i < 4; ++i) {
        const int from = fileElement(voice, i);
        const int to = imageElement(voice, i);
        auto copied = [&](int target, int source, int count) {
            return out.mid(to + target, count) == vxd.mid(from + source, count);
        };
        QVERIFY(copied(0, 0, 2));
        // Byte 2 is the element's position in the voice and not a copy: the ramp put 3 + i into
        // the source byte.
        QCOMPARE(at(out, to + 2), i);
        QVERIFY(copied(3, 3, 14));
        QCOMPARE(at(out, to + 17), 2);
        QCOMPARE(at(out, to + 18), 0);
        QVERIFY(copied(19, 19, 9));
        QCOMPARE(at(out, to + 28), 11);
        QVERIFY(copied(29, 28, 9));
        QCOMPARE(at(out, to + 38), 127);
        QVERIFY(copied(39, 38, 49));
        QCOMPARE(at(out, to + 88), 64);
        QCOMPARE(at(out, to + 89), 21);
        QCOMPARE(at(out, to + 90), 0);
        QCOMPARE(at(out, to + 91), 0);
        QVERIFY(copied(92, 90, 2));
        QCOMPARE(at(out, to + 94), 14);
        QVERIFY(copied(95, 93, 54));
        QCOMPARE(at(out, to + 149), 1);
        QVERIFY(copied(150, 148, 4));
        // Source byte 147 feeds two target bytes, 149 and 154, and both take 10 through curve B to
        // 1.
        QCOMPARE(at(out, to + 154), 1);
        QCOMPARE(out.mid(to + 155, 4), QByteArray::fromHex("007f7f7f"));
    }
}

// ---- table lookups ----

namespace {

// Gives the first row with this level offset, or -1 if there is none. Searching by offset spares
// the limit rows from naming fixed wave numbers.
int waveIndexWithLevel(int offset)
{
    const auto& level = VxdTables::level;
    const auto it = std::find(level.begin(), level.end(), offset);
    return it == level.end() ? -1 : int(it - level.begin());
}

} // namespace

void TestVXDToVXAConverter::waveAndLevel_data()
{
    QTest::addColumn<int>("kind"); // normal element or drum key
    QTest::addColumn<int>("byte1");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("wave");     // expected
    QTest::addColumn<int>("newLevel"); // expected

    const int low = waveIndexWithLevel(-29);
    const int high = waveIndexWithLevel(40);
    for (int kind : {int(Normal), int(Drum)}) {
        const char* name = kind == Normal ? "element" : "key";
        QTest::addRow("%s: wave 1", name) << kind << 0 << 1 << 64 << 5 << 64;
        QTest::addRow("%s: wave 4", name) << kind << 0 << 4 << 64 << 10 << 64;
        QTest::addRow("%s: wave 11", name) << kind << 0 << 11 << 64 << 4 << 64;
        // Row 1311 is the last of the table. Starting from level 64 no offset can reach a limit,
        // since 64 - 29 = 35 and 64 + 40 = 104 both lie within 16 to 112.
        QTest::addRow("%s: last row", name) << kind << 0 << 1311 << 64 << 0 << 64 + VxdTables::level[1311];
        QTest::addRow("%s: byte 1 set keeps", name) << kind << 1 << 11 << 20 << 11 << 20;
        // 20 - 29 = -9 is raised to 16, and in the next row 100 + 40 = 140 is lowered to 112. From
        // 60 the same -29 gives 31, which is left alone.
        QTest::addRow("%s: level -29 stops at 16", name)
            << kind << 0 << low << 20 << int(VxdTables::wave[low]) << 16;
        QTest::addRow("%s: level +40 stops at 112", name)
            << kind << 0 << high << 100 << int(VxdTables::wave[high]) << 112;
        QTest::addRow("%s: level -29 within range", name)
            << kind << 0 << low << 60 << int(VxdTables::wave[low]) << 31;
        // 11 x 128 = 1408 is past the last row, 1311, so wave and level both stay. 16383 is the
        // largest value that two 7-bit halves can hold: 127 x 128 + 127.
        QTest::addRow("%s: index outside the table", name) << kind << 0 << 11 * 128 << 50 << 11 * 128 << 50;
        QTest::addRow("%s: largest index", name) << kind << 0 << 16383 << 50 << 16383 << 50;
    }
}

void TestVXDToVXAConverter::waveAndLevel()
{
    QFETCH(int, kind);
    QFETCH(int, byte1);
    QFETCH(int, index);
    QFETCH(int, level);
    QFETCH(int, wave);
    QFETCH(int, newLevel);
    QVERIFY(index >= 0);

    QByteArray vxd = vxdFile();
    // source position of byte 1, the wave pair and the level; where they land in the image
    const bool element = kind == Normal;
    const int from = element ? fileElement(20, 2) : fileKey(5, 40);
    const int to = element ? imageElement(20, 2) : imageKey(5, 40);
    const int waveAt = element ? 3 : 6;
    // The level of an element moves from 58 to 59 because of the byte inserted at target 28; in a
    // drum key it keeps its place.
    const int levelFrom = element ? 58 : 31;
    const int levelTo = element ? 59 : 31;
    poke(vxd, from + 1, {uint8_t(byte1)});
    // The wave number is stored as two halves of 7 bits, high half first: 1311 is written as 10
    // and 31.
    poke(vxd, from + waveAt, {uint8_t(index / 128), uint8_t(index % 128)});
    poke(vxd, from + levelFrom, {uint8_t(level)});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    QCOMPARE(128 * at(out, to + waveAt) + at(out, to + waveAt + 1), wave);
    QCOMPARE(at(out, to + levelTo), newLevel);
}

void TestVXDToVXAConverter::drumKeyPairs_data()
{
    QTest::addColumn<int>("byte8");
    QTest::addColumn<int>("byte9");
    QTest::addColumn<int>("new8");
    QTest::addColumn<int>("new9");
    QTest::newRow("9 of 0 clears 8, then the empty pair") << 5 << 0 << 63 << 16;
    QTest::newRow("9 of 1 moves down") << 5 << 1 << 5 << 0;
    QTest::newRow("9 of 8 stays") << 5 << 8 << 5 << 8;
    QTest::newRow("9 of 3 moves down") << 5 << 3 << 5 << 2;
    // The rows fix the order of the steps. Byte 9 moves from 1 down to 0 first, and the pair that
    // is now 0 and 0 then becomes 63 and 16; testing for the empty pair before the move would
    // leave 0 and 0.
    QTest::newRow("8 of 0 and 9 of 1 empty") << 0 << 1 << 63 << 16;
    QTest::newRow("both 0") << 0 << 0 << 63 << 16;
}

void TestVXDToVXAConverter::drumKeyPairs()
{
    QFETCH(int, byte8);
    QFETCH(int, byte9);
    QFETCH(int, new8);
    QFETCH(int, new9);
    QByteArray vxd = vxdFile();
    // Keys 0 and 72 get the same bytes, so a wrong key length or a loop that stops early shows in
    // the second one.
    for (int k : {0, 72}) {
        // Byte 1 is not 0, so the wave and level of the key stay out of the conversion and the
        // test is about the other bytes.
        poke(vxd, fileKey(15, k) + 1, {1});
        poke(vxd, fileKey(15, k) + 8, {uint8_t(byte8), uint8_t(byte9)});
        // Byte 38 follows the rule seen in byte 94 of an element: 2 x 3 + 8 = 14.
        poke(vxd, fileKey(15, k) + 38, {3});
        poke(vxd, fileKey(15, k) + 49, {77});
    }
    const QByteArray out = convert(vxd);
    for (int k : {0, 72}) {
        QCOMPARE(at(out, imageKey(15, k) + 8), new8);
        QCOMPARE(at(out, imageKey(15, k) + 9), new9);
        QCOMPARE(at(out, imageKey(15, k) + 38), 14);
        QCOMPARE(at(out, imageKey(15, k) + 49), 77);
    }
}

void TestVXDToVXAConverter::arpeggioType_data()
{
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("bytes19to21");
    // Bank 2 does not go through the table. The number is split at 7 bits and 64 is added to the
    // high half: 200 = 1 x 128 + 72 gives 65 and 72, which is 41 48 in hex.
    QTest::newRow("bank 2, 200") << 2 << 200 << QByteArray::fromHex("004148");
    QTest::newRow("bank 2, 5") << 2 << 5 << QByteArray::fromHex("004005");
    QTest::newRow("bank 2, 127") << 2 << 127 << QByteArray::fromHex("00407f");
    QTest::newRow("bank 2, 128") << 2 << 128 << QByteArray::fromHex("004100");
    QTest::newRow("bank 0, 15") << 0 << 15 << QByteArray::fromHex("00000f");
    // Bank 1 looks up entry 128 + number, and the result is split in the same way: 418 = 3 x 128 +
    // 34 gives 03 22 in hex.
    QTest::newRow("bank 1, 0: 418") << 1 << 0 << QByteArray::fromHex("000322");
    QTest::newRow("bank 1, 9: 427") << 1 << 9 << QByteArray::fromHex("00032b");
    QTest::newRow("bank 1, 10: 546") << 1 << 10 << QByteArray::fromHex("000422");
    QTest::newRow("bank 1, 12: 548") << 1 << 12 << QByteArray::fromHex("000424");
    QTest::newRow("bank 1, 13: 442") << 1 << 13 << QByteArray::fromHex("00033a");
    // 130 must not run on into the entries of bank 1. Bank and number are kept in bytes 19 and 21
    // with a 0 between them, and an unknown bank is treated the same way in the next row.
    QTest::newRow("number outside bank 0") << 0 << 130 << QByteArray::fromHex("000082");
    QTest::newRow("bank outside the table") << 3 << 4 << QByteArray::fromHex("030004");
}

void TestVXDToVXAConverter::arpeggioType()
{
    QFETCH(int, bank);
    QFETCH(int, number);
    QFETCH(QByteArray, bytes19to21);
    QByteArray vxd = vxdFile();
    for (Kind kind : {Normal, Drum, Board})
        poke(vxd, fileRecord(kind, 1) + 19, {uint8_t(bank), uint8_t(number)});
    const QByteArray out = convert(vxd);
    for (Kind kind : {Normal, Drum, Board})
        QCOMPARE(out.mid(imageRecord(kind, 1) + 19, 3), bytes19to21);
}

void TestVXDToVXAConverter::elementByte33_data()
{
    QTest::addColumn<int>("byte33");
    QTest::addColumn<int>("byte37"); // source byte 36
    QTest::addColumn<int>("expected");
    QTest::newRow("0 stays") << 0 << 0 << 0;
    // Source byte 36 picks the factor from curve C, whose entries 126 and 127 are 0. A factor of 0
    // leaves the byte unchanged.
    QTest::newRow("factor 0 keeps") << 40 << 126 << 40;
    // Entry 123 of curve C is 1, the smallest factor that is not 0.
    QTest::newRow("smallest factor takes the first entry") << 5 << 123 << 0;
    QTest::newRow("factor index outside the table keeps") << 40 << 128 << 40;
    QTest::newRow("value outside the curve keeps") << 130 << 0 << 130;
}

void TestVXDToVXAConverter::elementByte33()
{
    QFETCH(int, byte33);
    QFETCH(int, byte37);
    QFETCH(int, expected);
    QByteArray vxd = vxdFile();
    poke(vxd, fileElement(0, 1) + 32, {uint8_t(byte33)});
    poke(vxd, fileElement(0, 1) + 36, {uint8_t(byte37)});
    const QByteArray out = convert(vxd);
    QCOMPARE(at(out, imageElement(0, 1) + 33), expected);
}

void TestVXDToVXAConverter::elementTime_data()
{
    QTest::addColumn<int>("index");  // 128 x source byte 88 + source byte 89
    QTest::addColumn<int>("byte147"); // 0: the time of byte 151 counts a quarter, else a half
    QTest::addColumn<int>("byte151");
    QTest::addColumn<int>("expected");
    QTest::newRow("no time keeps the index") << 100 << 0 << 0 << 100;
    // Byte 151 counts in steps of 75. A quarter of 75 is under 19, while entries 0 and 1 of the
    // time table are 8518 - 8453 = 65 apart, so the index stays 0.
    QTest::newRow("a quarter of 75 stays below the next entry") << 0 << 0 << 1 << 0;
    // A quarter of 4 x 75 is 75, and 8453 + 75 = 8528 lies between entry 1 (8518) and entry 2
    // (8580), which gives index 1. The next row reaches the same 75 as half of 150.
    QTest::newRow("a quarter of 300 reaches the next entry") << 0 << 0 << 4 << 1;
    QTest::newRow("a half of 150 reaches the next entry") << 0 << 1 << 2 << 1;
    QTest::newRow("index taken modulo 256") << 256 << 0 << 4 << 1;
    // A time past the end of the table must stop at index 255 and not wrap around to the start.
    QTest::newRow("beyond the last entry") << 250 << 1 << 127 << 255;
    QTest::newRow("last entry") << 255 << 0 << 0 << 255;
}

void TestVXDToVXAConverter::elementTime()
{
    QFETCH(int, index);
    QFETCH(int, byte147);
    QFETCH(int, byte151);
    QFETCH(int, expected);
    QByteArray vxd = vxdFile();
    const int from = fileElement(127, 3);
    poke(vxd, from + 88, {uint8_t(index / 128), uint8_t(index % 128)});
    poke(vxd, from + 147, {uint8_t(byte147)});
    poke(vxd, from + 151, {uint8_t(byte151)});
    const QByteArray out = convert(vxd);
    const int to = imageElement(127, 3);
    // The new index is written back as two halves of 7 bits, so 255 is expected as 1 and 127.
    QCOMPARE(at(out, to + 90), expected >> 7);
    QCOMPARE(at(out, to + 91), expected & 0x7F);
}

void TestVXDToVXAConverter::indexOutsideItsTableKeepsTheByte_data()
{
    QTest::addColumn<int>("source"); // offset in the file
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("target"); // offset in the image
    QTest::newRow("24-entry table") << fileElement(2, 0) + 87 << 24 << imageElement(2, 0) + 89;
    QTest::newRow("24-entry table, largest byte") << fileElement(2, 0) + 87 << 255 << imageElement(2, 0) + 89;
    QTest::newRow("curve A") << fileElement(2, 1) + 17 << 128 << imageElement(2, 1) + 17;
    // The same source byte is tried against both of its targets, 149 and 154, since each must keep
    // the value when curve B has no entry for it.
    QTest::newRow("curve B, byte 149") << fileElement(2, 2) + 147 << 200 << imageElement(2, 2) + 149;
    QTest::newRow("curve B, byte 154") << fileElement(2, 2) + 147 << 200 << imageElement(2, 2) + 154;
    QTest::newRow("controller source") << fileRecord(Normal, 2) + 190 << 16 << imageRecord(Normal, 2) + 244;
    QTest::newRow("drum controller source") << fileRecord(Drum, 2) + 188 << 99 << imageRecord(Drum, 2) + 240;
    QTest::newRow("controller destination")
        << fileRecord(Normal, 2) + 192 << 64 << imageRecord(Normal, 2) + 246;
    // A high half of 20 means a wave number of at least 20 x 128 = 2560, beyond the last row, so
    // the byte must come through unchanged.
    QTest::newRow("drum key wave high") << fileKey(2, 3) + 6 << 20 << imageKey(2, 3) + 6;
}

void TestVXDToVXAConverter::indexOutsideItsTableKeepsTheByte()
{
    QFETCH(int, source);
    QFETCH(int, value);
    QFETCH(int, target);
    QByteArray vxd = vxdFile();
    poke(vxd, source, {uint8_t(value)});
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    QCOMPARE(at(out, target), value);
}

// ---- the image as a whole ----

void TestVXDToVXAConverter::bytesNoConverterWritesStayAsTheCallerLeftThem()
{
    QByteArray vxd = vxdFile();
    const QByteArray out = convert(vxd);
    QVERIFY(!out.isEmpty());
    const QByteArray untouched(1, char(0xA5));
    struct Range { int from, count; };
    // The gaps follow from 32-byte directory entries: 608 + 256 x 32 = 8800 ends the normal
    // voices, 8832 + 32 x 32 = 9856 the drums, and 9888 + 192 x 32 = 16032 the board voices.
    const Range ranges[] = {
        {0, 608},                                   // header area
        {directoryEntry(Normal, 128), 128 * 32},    // normal bank 2 directory
        {imageRecord(Normal, 128), 128 * 960},      // normal bank 2
        {directoryEntry(Drum, 16), 16 * 32},        // drum voices 17 to 32
        {imageRecord(Drum, 16), 16 * 5072},
        {8800, 32}, {9856, 32}, {16032, 23680},     // gaps
    };
    for (const Range& r : ranges)
        QVERIFY2(out.mid(r.from, r.count) == untouched.repeated(r.count),
                 qPrintable(QString("bytes from %1").arg(r.from)));
    // A converted drum voice fills 3915 of its 5072 bytes, which leaves 1157 at the end of the
    // record.
    QCOMPARE(out.mid(imageRecord(Drum, 0) + 3915, 1157), untouched.repeated(1157));
}

// Converts the same plain file before and after a busy one. Values kept from the busy file, in the
// converter or in static memory, would make the two plain results differ.
void TestVXDToVXAConverter::aConversionLeavesNothingForTheNext()
{
    const QByteArray blank = convert(vxdFile());
    QByteArray busy = vxdFile();
    // Starts after the 128-byte header, because a changed header would have the file refused.
    for (int i = 128; i < busy.size(); ++i)
        busy[i] = char(i % 127 + 1);
    QVERIFY(convert(busy) != blank);
    QCOMPARE(convert(vxdFile()), blank);
}

void TestVXDToVXAConverter::convertsThroughTheRegistryIntoThisEditorsImage()
{
    QByteArray vxd = vxdFile();
    pokeText(vxd, fileRecord(Normal, 0), "Grand Pno1");
    pokeText(vxd, fileRecord(Drum, 15), "Std Kit 16");
    pokeText(vxd, fileRecord(Board, 191), "Board 192!");
    poke(vxd, fileElement(0, 0) + 1, {1}); // an element kind the target does not have
    QByteArray target = image();
    CQuarnFileConverter* converter = nullptr;
    QVERIFY(CQuarnFileConverter::ConvertFile(bytes(vxd), int(vxd.size()), bytes(target),
                                             int(target.size()), converter));
    // The registry passes the file through two stages and reports the last one. Comparing the
    // pointers works if create() hands out the same object on each call.
    QCOMPARE(converter, static_cast<CQuarnFileConverter*>(CVXAToKTVXAConverter::create()));
    const int sizes[] = {128, 128, 32, 64, 64, 64};
    for (int category = 0; category < 6; ++category)
        QCOMPARE(converter->GetBankSize(category), sizes[category]);

    // The length 14 is given because a QByteArray built from a plain C string would end at the
    // first zero and lose the padding.
    QCOMPARE(target.mid(directoryEntry(Normal, 0), 14), QByteArray("Grand Pno1\0\0\0\0", 14));
    QCOMPARE(target.mid(directoryEntry(Drum, 15), 14), QByteArray("Std Kit 16\0\0\0\0", 14));
    QCOMPARE(target.mid(directoryEntry(Board, 191), 14), QByteArray("Board 192!\0\0\0\0", 14));
    // The first stage copies byte 1 of an element, so the 0 found here in place of the poked 1
    // shows that the second stage has worked on the element as well.
    QCOMPARE(target.mid(imageElement(0, 0), 5), QByteArray::fromHex("0000000001"));
    // What the first stage does not write reaches this editor's image as zeros.
    QCOMPARE(target.left(128), QByteArray(128, '\0'));
    for (int v : {128, 255}) {
        QCOMPARE(target.mid(imageRecord(Normal, v), 948), QByteArray(948, '\0'));
        QCOMPARE(target.mid(directoryEntry(Normal, v), 14), QByteArray(14, '\0'));
    }
    for (int v : {16, 31}) {
        QCOMPARE(target.mid(imageRecord(Drum, v), 3915), QByteArray(3915, '\0'));
        QCOMPARE(target.mid(directoryEntry(Drum, v), 14), QByteArray(14, '\0'));
    }
    // The last 18 bytes of a directory entry still hold the caller's fill, so the second stage
    // writes just the first 14 bytes and does not clear the rest.
    QCOMPARE(target.mid(directoryEntry(Normal, 0) + 14, 18), QByteArray(18, char(0xA5)));
}

void TestVXDToVXAConverter::tablesHoldTheirGivenRows()
{
    using namespace VxdTables;
    for (int n = 0; n < 16; ++n)
        QCOMPARE(int(arpeggio[n]), n);
    // Entries from 128 on belong to bank 1, so entry 138 below is its number 10, the row with 546
    // in arpeggioType_data.
    for (int n = 0; n < 10; ++n)
        QCOMPARE(int(arpeggio[128 + n]), 418 + n);
    QCOMPARE(int(arpeggio[138]), 546);
    QCOMPARE(int(arpeggio[140]), 548);
    QCOMPARE(int(arpeggio[141]), 442);
    // 1768 = 13 x 128 + 104, so the high half from the table stays below 64 and cannot be confused
    // with the values of bank 2.
    QCOMPARE(int(*std::max_element(arpeggio.begin(), arpeggio.end())), 1768);

    const int firstWaves[] = {0, 5, 10, 10, 10, 15, 20, 20, 25, 30, 30, 4};
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(int(wave[i]), firstWaves[i]);
        QCOMPARE(int(level[i]), 0);
    }
    QCOMPARE(int(wave[kWaveCount - 2]), 0);
    QCOMPARE(int(wave[kWaveCount - 1]), 0);
    QCOMPARE(int(*std::max_element(wave.begin(), wave.end())), 1858);
    // The extreme offsets, -29 and 40, are the ones waveAndLevel_data searches for; its limit rows
    // depend on both being in the table.
    QCOMPARE(int(*std::min_element(level.begin(), level.end())), -29);
    QCOMPARE(int(*std::max_element(level.begin(), level.end())), 40);

    QCOMPARE(int(curveA[0]), 0);
    // As the curve is sorted, the nine 2s fill entries 1 to 9 and the eleven 3s entries 10 to 20,
    // which leads to 4 at entry 21. The source value 5 in the element test therefore gives 2.
    QCOMPARE(int(std::count(curveA.begin(), curveA.end(), 2)), 9);
    QCOMPARE(int(std::count(curveA.begin(), curveA.end(), 3)), 11);
    QCOMPARE(int(curveA[21]), 4);
    QCOMPARE(int(curveA[120]), 125);
    QCOMPARE(int(std::count(curveA.begin(), curveA.end(), 127)), 7);
    QCOMPARE(int(curveB[0]), 0);
    QCOMPARE(int(std::count(curveB.begin(), curveB.end(), 1)), 16);
    QCOMPARE(int(std::count(curveB.begin(), curveB.end(), 2)), 8);
    QCOMPARE(int(curveB[127]), 100);
    QVERIFY(std::is_sorted(curveA.begin(), curveA.end()));
    QVERIFY(std::is_sorted(curveB.begin(), curveB.end()));

    const int firstC[] = {255, 224, 192, 174, 160, 150};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(curveC[i]), firstC[i]);
    const int lastC[] = {1, 1, 1, 0, 0};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(int(curveC[123 + i]), lastC[i]);
    // Curve C falls as the index rises, so it is read backwards to test it as an ascending row.
    QVERIFY(std::is_sorted(curveC.rbegin(), curveC.rend()));

    QCOMPARE(int(std::count(curveD.begin(), curveD.end(), 65)), 8);
    QCOMPARE(curveD[8], 66);
    QCOMPARE(curveD[127], 869121);
    QCOMPARE(int(std::count(curveE.begin(), curveE.end(), 129)), 10);
    QCOMPARE(curveE[10], 130);
    QCOMPARE(curveE[127], 873372);
    QCOMPARE(timeTable[0], 8453);
    QCOMPARE(timeTable[1], 8518);
    QCOMPARE(timeTable[2], 8580);
    QCOMPARE(timeTable[255], 20393);
    // strictly ascending after the repeated first value
    QVERIFY(std::adjacent_find(curveD.begin() + 7, curveD.end(), std::greater_equal<>()) == curveD.end());
    QVERIFY(std::adjacent_find(curveE.begin() + 9, curveE.end(), std::greater_equal<>()) == curveE.end());
    // Without equal neighbours a time belongs to one index, so an index with no time added, such
    // as 100, finds its way back to itself.
    QVERIFY(std::adjacent_find(timeTable.begin(), timeTable.end(), std::greater_equal<>())
            == timeTable.end());

    // Most entries hold their own index. Entries 9, 18 and 20 give 21, and the last two give 0.
    const std::array<uint8_t, 24> byte89 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 21, 10, 11,
                                            12, 13, 14, 15, 16, 17, 21, 19, 21, 21, 0, 0};
    QVERIFY(elementByte89 == byte89);
}

// This main creates no application object, so the tests must not rely on an event loop. The moc
// file is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_APPLESS_MAIN(TestVXDToVXAConverter)
#include "tst_vxdtovxaconverter.moc"
