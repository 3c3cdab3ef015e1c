// Assign styles: built-in MIDI/data conversions, user styles with their value lists, limits.

#include <QStandardPaths>
#include <QTest>

#include "asgnstyle.h"
#include "deffixture.h"
#include "inifilejob.h"
#include "styleboards.h"

namespace {

// Checks the conversions of CAsgnStyle between MIDI bytes and data bytes, and the reading of the
// lists that its user styles need. Nearly all values pass through convert(), which turns a result,
// a refusal or a stray write into one byte array that a row can compare. Built-in styles 1 to 8
// work on a bare object, while styles from 100 up need the style list and the data list read
// first. Tests of damaged or empty lists write a changed copy of the fixture to a temporary folder
// and read that.
const char* const kFixture = "styles/styles.tpm";
constexpr uint8_t kFill = 0xEE; // what a destination holds before a conversion
// Seven characters, longer than the input of any row, so it can't be mistaken for a converted
// value, which has the size of its input.
const QByteArray kRefused("refused");

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The last two ask for a limit. With a built-in style the input is converted as a MIDI limit; with
// a user style the answer is the style's own minimum or maximum, and the input only sets the size.
enum class Direction { ToData, ToMidi, MinimumToData, MaximumToData };

// Converts `in` (its size is the parameter's size) into a destination filled with kFill.
// Answers the destination, or "refused" when the conversion failed (the destination is then
// checked to be unchanged).
QByteArray convert(const CAsgnStyle& styles, Direction direction, int style,
                   const QByteArray& in)
{
    // The size travels as one byte, so an input must stay below 256 bytes.
    const auto length = static_cast<uint8_t>(in.size());
    const auto* source = reinterpret_cast<const uint8_t*>(in.constData());
    QByteArray out(in.size(), char(kFill));
    auto* destination = reinterpret_cast<uint8_t*>(out.data());
    const auto s = static_cast<int16_t>(style);
    bool ok = false;
    switch (direction) {
    case Direction::ToData:
        ok = styles.MidiToData(s, source, destination, length);
        break;
    case Direction::ToMidi:
        ok = styles.DataToMidi(s, source, destination, length);
        break;
    case Direction::MinimumToData:
        ok = styles.MidiToDataMin(s, source, destination, length);
        break;
    case Direction::MaximumToData:
        ok = styles.MidiToDataMax(s, source, destination, length);
        break;
    }
    if (ok)
        return out;
    // This text matches neither a converted value nor kRefused, so a row fails whichever of the
    // two it expected.
    if (out != QByteArray(in.size(), char(kFill)))
        return QByteArray("changed on failure");
    return kRefused;
}

// The same two boards that StyleBoards reads from files, given by hand so that ReadLists can be
// tested without a board store. MSB, LSB and product become the three bytes of a list entry.
QList<STYLEBOARD> twoBoards()
{
    return {{63, 0, 1, QStringLiteral("XPB300-B1"), QStringLiteral("b1voices.tpm")},
            {0x12, 0x34, 0x56, QStringLiteral("XPB300-B2"), QStringLiteral("b2voices.tpm")}};
}

} // namespace

// Lets the Direction column be stored in a QVariant. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Direction)

class TestAsgnStyle : public QObject {
    Q_OBJECT

    static void addUserRows();

private slots:
    // Runs before the first test and points QStandardPaths at test locations, away from the user's
    // own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls the _data slot first and then runs styleConverts once for each row it added.
    void styleConverts_data();
    void styleConverts();
    void builtInStylesStayWithinTheParameter();
    void builtInStyleConvertsInPlace();

    void userListSearchStaysInsideTheList();

    void boardTypeListHoldsEveryLoadedBoard();
    void boardTypeValueSelectsBoard();
    void emptyListsBuild();
    void malformedListFailsMakeList_data();
    void malformedListFailsMakeList();
    void rebuildReplacesLists();
    void bytesToUnsigned();
};

// The size of "in" is also the parameter size, so "out" must be written with as many bytes. An EE
// in "out" marks a byte that the conversion has to leave alone.
void TestAsgnStyle::styleConverts_data()
{
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");

    const Direction toData = Direction::ToData;
    const Direction toMidi = Direction::ToMidi;
    QTest::newRow("1 packs four nibbles") << toData << 1 << hex("01020304") << hex("1234EEEE");
    // Only the low nibbles A, B, C and D count; the 1 above A and the 1 above D are dropped.
    QTest::newRow("1 keeps 8 bits") << toData << 1 << hex("1A0B0C1D") << hex("ABCDEEEE");
    QTest::newRow("1 unpacks") << toMidi << 1 << hex("12340000") << hex("01020304");
    QTest::newRow("2 drops the first high nibble") << toData << 2 << hex("1A0B") << hex("ABEE");
    QTest::newRow("2 unpacks") << toMidi << 2 << hex("AB00") << hex("0A0B");
    // The first byte is cut to three bits, 0F to 07, and the second gives seven more. The value
    // stays spread over two bytes in both directions.
    QTest::newRow("3 keeps 10 bits") << toData << 3 << hex("0F7F") << hex("077F");
    QTest::newRow("3 back keeps 10 bits") << toMidi << 3 << hex("0F7F") << hex("077F");
    // 127 * 128 + 127 = 16383, which is 3FFF.
    QTest::newRow("4 joins 14 bits") << toData << 4 << hex("7F7F") << hex("3FFF");
    QTest::newRow("4 splits 14 bits") << toMidi << 4 << hex("3FFF") << hex("7F7F");
    QTest::newRow("4 carries bit 7") << toData << 4 << hex("0100") << hex("0080");
    QTest::newRow("4 back carries bit 7") << toMidi << 4 << hex("0080") << hex("0100");
    QTest::newRow("5 masks every byte") << toData << 5 << hex("FF807F") << hex("7F007F");
    QTest::newRow("5 back masks every byte") << toMidi << 5 << hex("FF80") << hex("7F00");
    QTest::newRow("6 packs pairs, rest stays") << toData << 6 << hex("01020304")
                                               << hex("1234EEEE");
    // 01 and 02 form 12. The 03 has no partner, so nothing is written for it.
    QTest::newRow("6 odd length") << toData << 6 << hex("010203") << hex("12EEEE");
    // Style 6 is not symmetrical: it packs towards data but copies towards MIDI, so a round trip
    // does not restore the nibbles.
    QTest::newRow("6 back copies") << toMidi << 6 << hex("01020304") << hex("01020304");
    QTest::newRow("7 joins 21 bits") << toData << 7 << hex("7F7F7F") << hex("1FFFFF");
    // 81 loses its top bit and becomes 1, and 1 shifted left by 14 is 4000.
    QTest::newRow("7 ignores bit 7") << toData << 7 << hex("810000") << hex("004000");
    QTest::newRow("7 splits 21 bits") << toMidi << 7 << hex("004000") << hex("010000");
    QTest::newRow("8 joins 28 bits") << toData << 8 << hex("7F7F7F7F") << hex("0FFFFFFF");
    // 80 is bit 7, the lowest bit of the second seven-bit group, so it shows up as 01 in the third
    // byte.
    QTest::newRow("8 splits 28 bits") << toMidi << 8 << hex("00000080") << hex("00000100");
    QTest::newRow("8 back drops bits above 28") << toMidi << 8 << hex("FFFFFFFF")
                                                << hex("7F7F7F7F");
    // Numbers outside the built-in range and below the first user style copy the bytes as they
    // are, bit 7 included.
    for (int style : {0, 9, 99, -1}) {
        const QByteArray n = QByteArray::number(style);
        QTest::newRow(n + " copies to data") << toData << style << hex("FF01") << hex("FF01");
        QTest::newRow(n + " copies to MIDI") << toMidi << style << hex("FF01") << hex("FF01");
    }
    QTest::newRow("minimum of a built-in style converts the MIDI limit")
        << Direction::MinimumToData << 4 << hex("7F7F") << hex("3FFF");
    QTest::newRow("maximum of a built-in style converts the MIDI limit")
        << Direction::MaximumToData << 2 << hex("1A0B") << hex("ABEE");
    addUserRows();
}

// A parameter shorter than the bytes a style names: those bytes read as 0 and are not written.
void TestAsgnStyle::builtInStylesStayWithinTheParameter()
{
    CAsgnStyle styles;
    for (int style = 1; style <= 8; ++style) {
        // Length 0 must succeed as well and write nothing. The buffers hold eight bytes, so a
        // style that wrote four bytes regardless would still stay inside them and be noticed.
        for (uint8_t length = 0; length <= 4; ++length) {
            uint8_t source[8] = {0x7F, 0x7F, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
            std::fill(source + length, source + 8, uint8_t(0x55));
            uint8_t toData[8];
            uint8_t toMidi[8];
            std::fill(toData, toData + 8, kFill);
            std::fill(toMidi, toMidi + 8, kFill);
            QVERIFY(styles.MidiToData(static_cast<int16_t>(style), source, toData, length));
            QVERIFY(styles.DataToMidi(static_cast<int16_t>(style), source, toMidi, length));
            // With length 2, for example, bytes 2 to 7 of both destinations must still hold the
            // fill value.
            for (int i = length; i < 8; ++i) {
                QVERIFY2(toData[i] == kFill && toMidi[i] == kFill,
                         qPrintable(QStringLiteral("style %1 length %2 wrote byte %3")
                                        .arg(style)
                                        .arg(length)
                                        .arg(i)));
            }
        }
    }
    // Style 8 of a two-byte parameter: the data bytes 00 80 stand for 0x00800000.
    const uint8_t data[2] = {0x00, 0x80};
    // Bit 23 is bit 2 of the top seven-bit group, which starts at bit 21, hence 04. The next group
    // is 0, and the last two MIDI bytes have no room in the parameter.
    uint8_t midi[2] = {};
    QVERIFY(styles.DataToMidi(8, data, midi, 2));
    QCOMPARE(midi[0], uint8_t(0x04));
    QCOMPARE(midi[1], uint8_t(0x00));
}

// Source and destination are the same buffer. Unpacking 12 34 puts 02 where 34 was, so a style has
// to read its whole input before it writes.
void TestAsgnStyle::builtInStyleConvertsInPlace()
{
    CAsgnStyle styles;
    uint8_t value[4] = {0x12, 0x34, 0x00, 0x00};
    QVERIFY(styles.DataToMidi(1, value, value, 4));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(value), 4), hex("01020304"));
    QVERIFY(styles.MidiToData(1, value, value, 4));
    // Only two bytes are compared, since packing four nibbles leaves the other two untouched.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(value), 2), hex("1234"));

    uint8_t seven[4] = {0x0F, 0xFF, 0xFF, 0xFF};
    QVERIFY(styles.DataToMidi(8, seven, seven, 4));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(seven), 4), hex("7F7F7F7F"));
}

// Fixture: user style 100 (-64..63) and 101 use the list Three (entries 10 20 7F, one byte
// each); 102 (-1..1) uses Wide (0100 0200); 103 the board list (no boards loaded); 104 names
// no list.
void TestAsgnStyle::addUserRows()
{
    // These rows are added by a plain static function, because Qt Test would run a private slot as
    // a test of its own.
    const Direction toData = Direction::ToData;
    const Direction toMidi = Direction::ToMidi;
    // 7F is the third entry, so its index 2 is the data value.
    QTest::newRow("entry found") << toData << 100 << hex("7F") << hex("02");
    QTest::newRow("entry found, two-byte parameter") << toData << 100 << hex("007F")
                                                     << hex("0002");
    // The last byte alone would match entry 7F; the 01 before it makes the value a different one.
    QTest::newRow("leading bytes must be 0") << toData << 100 << hex("017F") << kRefused;
    QTest::newRow("no entry") << toData << 100 << hex("11") << kRefused;
    QTest::newRow("value to entry") << toMidi << 101 << hex("02") << hex("7F");
    QTest::newRow("value past the list") << toMidi << 101 << hex("03") << kRefused;
    // The low 32 bits are 0, so a read that cut the value short would wrongly pick entry 0.
    QTest::newRow("huge value") << toMidi << 101 << hex("0100000000") << kRefused;
    QTest::newRow("short entry right-aligned") << toMidi << 100 << hex("0002") << hex("007F");
    QTest::newRow("long entry keeps its last bytes") << toMidi << 102 << hex("01") << hex("00");
    // Both entries of Wide end in 00, so a one-byte parameter can't tell them apart and the first
    // one wins. Value 1 therefore goes out as 00 and comes back as 0.
    QTest::newRow("long entry search") << toData << 102 << hex("00") << hex("00");
    QTest::newRow("long entry in its size") << toData << 102 << hex("0200") << hex("0001");
    // The fixture has five styles, 100 to 104, so 105 is the first number past them.
    QTest::newRow("style past the styles") << toData << 105 << hex("10") << kRefused;
    QTest::newRow("list past the lists") << toMidi << 104 << hex("00") << kRefused;
    QTest::newRow("list past the lists, search") << toData << 104 << hex("10") << kRefused;
    // Without boards the list holds just the entry from the file, so 0 is its only valid value.
    QTest::newRow("board list without boards") << toMidi << 103 << hex("01") << kRefused;
    // -64 is FFC0 as a two-byte two's complement number.
    QTest::newRow("minimum -64") << Direction::MinimumToData << 100 << hex("0000")
                                 << hex("FFC0");
    QTest::newRow("maximum 63") << Direction::MaximumToData << 100 << hex("0000") << hex("003F");
    // The sign is extended over the whole parameter, not just over the 16 bits that the style
    // stores.
    QTest::newRow("minimum -1 in three bytes") << Direction::MinimumToData << 102
                                               << hex("000000") << hex("FFFFFF");
    QTest::newRow("maximum of a style past the styles")
        << Direction::MaximumToData << 105 << hex("00") << kRefused;
}

void TestAsgnStyle::styleConverts()
{
    QFETCH(Direction, direction);
    QFETCH(int, style);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    CAsgnStyle styles;
    // The two halves are read by separate calls here; the other tests use MakeList for both.
    QVERIFY(styles.MakeAsgnList(DefFixture::path(kFixture)));
    QVERIFY(styles.MakeAsgnDataList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(convert(styles, direction, style, in), out);
}

// A four-byte parameter on a list of three one-byte entries: every entry is compared in the
// parameter's size, and nothing past the list's three bytes takes part.
void TestAsgnStyle::userListSearchStaysInsideTheList()
{
    CAsgnStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(convert(styles, Direction::ToData, 100, hex("00000020")), hex("00000001"));
    // 20 is an entry, but here it stands in the first byte, which makes the value 20000000.
    QCOMPARE(convert(styles, Direction::ToData, 100, hex("20000000")), kRefused);
    // Round trip of every value in a larger parameter.
    for (uint8_t v = 0; v < 3; ++v) {
        const QByteArray data = QByteArray(3, '\0') + char(v);
        const QByteArray midi = convert(styles, Direction::ToMidi, 100, data);
        QCOMPARE(convert(styles, Direction::ToData, 100, midi), data);
    }
}

// Reads the lists directly, with the boards passed in, so that the raw bytes of the board list can
// be compared.
void TestAsgnStyle::boardTypeListHoldsEveryLoadedBoard()
{
    CIniFileJob job(DefFixture::path(kFixture));
    QList<AS_DATA> lists;
    QVERIFY(CAsgnStyle::ReadLists(job, "AssignStyleDataList", lists, twoBoards()));
    QCOMPARE(lists.size(), 3);
    const AS_DATA& boards = lists.at(2);
    QCOMPARE(boards.count, int16_t(3));
    QCOMPARE(boards.size, uint8_t(3));
    // Entry 0 is the file's 000000. The boards follow in order: 63, 0, 1 as 3F0001, then 123456.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(boards.data), 9), hex("0000003F0001123456"));
    // The caller owns what ReadLists allocated. The reference "boards" points into "lists" and
    // must not be used after this call.
    CAsgnStyle::FreeLists(lists);
    QVERIFY(lists.isEmpty());

    CAsgnStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(styles.GetAsgnData(2)->count, int16_t(1)); // no boards: only the file's entry
}

void TestAsgnStyle::boardTypeValueSelectsBoard()
{
    // Declared before the styles, so the board store is destroyed after them.
    StyleBoards loaded;
    CAsgnStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), &loaded.boards));
    QCOMPARE(convert(styles, Direction::ToMidi, 103, hex("000002")), hex("123456"));
    QCOMPARE(convert(styles, Direction::ToMidi, 103, hex("000001")), hex("3F0001"));
    QCOMPARE(convert(styles, Direction::ToData, 103, hex("123456")), hex("000002"));
    // Two boards and the file's entry make values 0 to 2 valid; 3 is the first one past the list.
    QCOMPARE(convert(styles, Direction::ToMidi, 103, hex("000003")), kRefused);
}

// A count of 0 is a valid empty list, unlike a missing count, which malformedListFailsMakeList
// expects to fail. The entry lines stay in the file but are no longer counted.
void TestAsgnStyle::emptyListsBuild()
{
    QTemporaryDir dir;
    const QString path = DefFixture::variant(
        dir, kFixture, {"[AssignStyleList]\r\nsize=5", "[AssignStyleDataList]\r\nsize=3"},
        {"[AssignStyleList]\r\nsize=0", "[AssignStyleDataList]\r\nsize=0"});
    CAsgnStyle styles;
    QVERIFY(styles.MakeList(path, nullptr));
    QCOMPARE(styles.GetAsgnInfoNum(), 0);
    QCOMPARE(styles.GetAsgnDataNum(), 0);
    QCOMPARE(convert(styles, Direction::ToData, 100, hex("10")), kRefused);
}

// Each row makes one replacement in the fixture. The "from" text must occur there, or variant()
// ends the run, so these texts have to follow changes to styles.tpm.
void TestAsgnStyle::malformedListFailsMakeList_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("no style list") << QByteArray("[AssignStyleList]")
                                   << QByteArray("[AssignStyles]");
    QTest::newRow("no style count") << QByteArray("[AssignStyleList]\r\nsize=5")
                                    << QByteArray("[AssignStyleList]");
    QTest::newRow("style line missing") << QByteArray("3=0,1,2\r\n") << QByteArray("");
    QTest::newRow("huge style count") << QByteArray("[AssignStyleList]\r\nsize=5")
                                      << QByteArray("[AssignStyleList]\r\nsize=2147483647");
    // The limits are held as int16_t, whose lowest value is -32768.
    QTest::newRow("minimum beyond 16 bits") << QByteArray("0=-64,63,0")
                                            << QByteArray("0=-40000,63,0");
    QTest::newRow("no data list") << QByteArray("[AssignStyleDataList]")
                                  << QByteArray("[AssignStyleData]");
    QTest::newRow("data list size past the names") << QByteArray("[AssignStyleDataList]\r\nsize=3")
                                                   << QByteArray("[AssignStyleDataList]\r\nsize=4");
    QTest::newRow("no sub-section") << QByteArray("[Wide]") << QByteArray("[Narrow]");
    QTest::newRow("no entry size") << QByteArray("prmSize=2\r\n") << QByteArray("");
    // An entry size is a uint8_t, in which 256 would wrap to 0 and the -2 of the next row to 254.
    QTest::newRow("entry size beyond a byte") << QByteArray("prmSize=2\r\n")
                                              << QByteArray("prmSize=256\r\n");
    QTest::newRow("negative entry size") << QByteArray("prmSize=2\r\n")
                                         << QByteArray("prmSize=-2\r\n");
    QTest::newRow("no entry count") << QByteArray("prmSize=2\r\nsize=2")
                                    << QByteArray("prmSize=2");
    // The count is an int16_t, so 32767 is the most it can hold.
    QTest::newRow("entry count beyond 16 bits") << QByteArray("prmSize=2\r\nsize=2")
                                                << QByteArray("prmSize=2\r\nsize=40000");
    QTest::newRow("entry missing") << QByteArray("1=0200\r\n") << QByteArray("");
    // Boards only add entries from 1 on; entry 0 has to come from the file.
    QTest::newRow("board list without entry 0") << QByteArray("0=000000\r\n")
                                                << QByteArray("");
}

void TestAsgnStyle::malformedListFailsMakeList()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QTemporaryDir dir;
    CAsgnStyle styles;
    QVERIFY(!styles.MakeList(DefFixture::variant(dir, kFixture, {from}, {to}), nullptr));
    // A file that can't be found must fail too, here on an object whose last build has already
    // failed.
    QVERIFY(!styles.MakeList(dir.filePath(QStringLiteral("absent.tpm")), nullptr));
}

// A second build must replace the first. If it appended, the counts would be 10 and 6.
void TestAsgnStyle::rebuildReplacesLists()
{
    CAsgnStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(styles.GetAsgnInfoNum(), 5);
    QCOMPARE(styles.GetAsgnDataNum(), 3);
    QCOMPARE(styles.GetAsgnInfo(2)->min, int16_t(-1));
    // The list index 7 is past the three lists, yet the build accepts it; the refusal comes when
    // style 104 is used for a conversion.
    QCOMPARE(styles.GetAsgnInfo(4)->index, int16_t(7));
}

void TestAsgnStyle::bytesToUnsigned()
{
    const uint8_t bytes[] = {0x00, 0x12, 0x34, 0x56, 0x78};
    QCOMPARE(CAsgnStyle::ByteToUInt(bytes, 0), 0u);
    QCOMPARE(CAsgnStyle::ByteToUInt(bytes + 1, 4), 0x12345678u);
    // Five bytes are fine as long as the value fits 32 bits, as it does with a leading 00.
    QCOMPARE(CAsgnStyle::ByteToUInt(bytes, 5), 0x12345678u);
    const uint8_t large[] = {0x01, 0x00, 0x00, 0x00, 0x00};
    // A value too large for 32 bits becomes the largest one instead of losing its top byte, which
    // would give 0.
    QCOMPARE(CAsgnStyle::ByteToUInt(large, 5), 0xFFFFFFFFu);
    uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    CAsgnStyle::IntToByte(0xFFFFFFC0u, out, 5);
    // The number is written with its last byte at the end, and the extra byte in front is 00:
    // IntToByte treats FFFFFFC0 as unsigned and does not extend a sign.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 5), hex("00FFFFFFC0"));
}

// Supplies a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestAsgnStyle)
#include "tst_asgnstyle.moc"
