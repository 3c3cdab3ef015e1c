// Display styles: built-in numeric texts, string tables of the definition file, board tables.

#include <QStandardPaths>
#include <QTest>

#include "deffixture.h"
#include "dispstyle.h"
#include "inifilejob.h"
#include "styleboards.h"

namespace {

const char* const kFixture = "styles/styles.tpm";
// Put into a text before a call; if it is still there afterwards, the call wrote nothing.
const QString kUntouched = QStringLiteral("untouched");
// Stands for a false return. It has to differ from the empty string, because a table can give an
// empty text as a valid result.
const QString kNoText = QStringLiteral("<no text>");

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Points into the array without copying, so the array must outlive the call that reads it.
const uint8_t* bytes(const QByteArray& value)
{
    return reinterpret_cast<const uint8_t*>(value.constData());
}

// The text a style gives a value, or kNoText.
QString textOf(const CDispStyle& styles, int style, const QByteArray& value,
               CEditorBlk* blocks = nullptr)
{
    QString text;
    return styles.GetDispStyle(static_cast<int16_t>(style), bytes(value),
                               static_cast<uint8_t>(value.size()), text, blocks)
        ? text
        : kNoText;
}

// The three numbers of a board, joined by spaces, become its key in the board tables, such as "63
// 0 1". The name and the file name are the texts stored under that key.
QList<STYLEBOARD> twoBoards()
{
    return {{63, 0, 1, QStringLiteral("XPB300-B1"), QStringLiteral("b1voices.tpm")},
            {63, 0, 2, QStringLiteral("XPB300-B2"), QStringLiteral("b2voices.tpm")}};
}

} // namespace

// Style numbers fall into ranges. Low numbers are built in and need no file, 100 upward index the
// tables of the definition file, and 500 upward index the tables of the selected board.
// GetDispStyle picks the source by number, which is why most tests go through it.
class TestDispStyle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void builtInStyleShowsValue_data();
    void builtInStyleShowsValue();
    void builtInStyleWithoutTextLeavesTextAlone_data();
    void builtInStyleWithoutTextLeavesTextAlone();
    void builtInStyleReadsNoByteBeyondLength();

    void tableStyleLooksUpValue_data();
    void tableStyleLooksUpValue();
    void missingValueLeavesLastByteDigits();
    void tablesReadFromSectionsAfterTheList();
    void emptyTableHasNoName();
    void numbersPastTheTablesWithoutBoardsHaveNoText();

    void boardTablesListEveryLoadedBoard();
    void boardTableReadsOnlyItsFirstEntry();
    void boardStyleReadsTheSelectedBoardsTables();

    void malformedListFailsMakeList_data();
    void malformedListFailsMakeList();
    void rebuildReplacesTables();
};

void TestDispStyle::builtInStyleShowsValue_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    // Style 1 takes one hexadecimal digit from each of four bytes and shows the distance from
    // 1024. 00 03 0E 08 is 0x03E8 = 1000, which is 24 away; 00 04 01 08 is 0x0418 = 1048, also 24
    // away and shown without a sign.
    QTest::newRow("1: 1024 shows 0") << 1 << hex("00040000") << "0";
    QTest::newRow("1: 1000 shows 24") << 1 << hex("00030E08") << "24";
    QTest::newRow("1: 1048 shows 24") << 1 << hex("00040108") << "24";
    // Style 2 does the same with two bytes and the centre 128: 07 0F is 0x7F = 127, and 08 05 is
    // 0x85 = 133.
    QTest::newRow("2: 127 shows 1") << 2 << hex("070F") << "1";
    QTest::newRow("2: 133 shows 5") << 2 << hex("0805") << "5";
    QTest::newRow("3: 0 shows 1 in three columns") << 3 << hex("00") << "  1";
    QTest::newRow("3: 127 shows 128") << 3 << hex("7F") << "128";
    QTest::newRow("4: 127") << 4 << hex("7F") << "127";
    // 99 is ignored. Reading both bytes as one number would not give 5.
    QTest::newRow("4: only the first byte") << 4 << hex("0599") << "  5";
    QTest::newRow("5: as 4") << 5 << hex("05") << "  5";
    QTest::newRow("6: 300 shows 30.0") << 6 << hex("012C") << "30.0";
    QTest::newRow("6: 7 shows 0.7") << 6 << hex("0007") << "0.7";
    // A signed reading would give -0.1. The digits also show single precision: 4294967295 is
    // rounded to 4294967296, and a tenth of that to the nearest float, 429496736.
    QTest::newRow("6: unsigned") << 6 << hex("FFFFFFFF") << "429496736.0";
    QTest::newRow("7: 5 shows 0.05") << 7 << hex("0005") << "0.05";
    QTest::newRow("7: 300 shows 3.00") << 7 << hex("012C") << "3.00";
    QTest::newRow("8: 0x40 shows 0") << 8 << hex("40") << "0";
    QTest::newRow("8: 0 shows -64") << 8 << hex("00") << "-64";
    QTest::newRow("9") << 9 << hex("7F") << "-1";
    QTest::newRow("10") << 10 << hex("0100") << "0";
    QTest::newRow("11: 0x40 shows 0") << 11 << hex("40") << "0";
    QTest::newRow("11: 0x41 shows 3") << 11 << hex("41") << "3";
    QTest::newRow("12") << 12 << hex("64") << "0";
    QTest::newRow("13") << 13 << hex("00C8") << "0";
    QTest::newRow("14") << 14 << hex("05") << "10";
    QTest::newRow("15") << 15 << hex("05") << "15";
    QTest::newRow("16") << 16 << hex("00") << "64";
    QTest::newRow("17") << 17 << hex("01") << "129";
    QTest::newRow("18") << 18 << hex("01") << "257";
    QTest::newRow("19") << 19 << hex("01") << "195";
    QTest::newRow("20") << 20 << hex("01") << "101";
    QTest::newRow("21") << 21 << hex("01") << "201";
    QTest::newRow("22") << 22 << hex("00") << "1";
    // Four bytes FF are read as -1, and adding 1 gives 0. Style 6 reads the same bytes as
    // unsigned.
    QTest::newRow("22: four bytes are signed") << 22 << hex("FFFFFFFF") << "0";
    // The value is taken from 00000001, and the fifth byte is left out, so the result is 1 + 1 =
    // 2.
    QTest::newRow("22: only the first four bytes") << 22 << hex("00000001FF") << "2";
    QTest::newRow("23: 5 shows -5") << 23 << hex("05") << "-5";
    QTest::newRow("23: 0 shows 0") << 23 << hex("00") << "0";
    // In this row and those down to style 35, the value is the power of two at which the style
    // shows 0. It doubles with each number, from 0x0200 for 24 to 0x100000 for 35. Style 32 is
    // absent because it gives no text.
    QTest::newRow("24") << 24 << hex("0200") << "0";
    QTest::newRow("25") << 25 << hex("0400") << "0";
    QTest::newRow("26") << 26 << hex("0800") << "0";
    QTest::newRow("27") << 27 << hex("1000") << "0";
    QTest::newRow("28") << 28 << hex("2000") << "0";
    QTest::newRow("29") << 29 << hex("4000") << "0";
    QTest::newRow("30") << 30 << hex("8000") << "0";
    QTest::newRow("31") << 31 << hex("010000") << "0";
    QTest::newRow("33") << 33 << hex("040000") << "0";
    QTest::newRow("34") << 34 << hex("080000") << "0";
    QTest::newRow("35") << 35 << hex("100000") << "0";
    QTest::newRow("36") << 36 << hex("07") << "70";
    QTest::newRow("37") << 37 << hex("07") << "700";
    // 0x7FFFFFFF * 100 is 50 * 2^32 - 100, so the low 32 bits read as a signed number are -100.
    QTest::newRow("37: wraps in 32 bits") << 37 << hex("7FFFFFFF") << "-100";
}

void TestDispStyle::builtInStyleShowsValue()
{
    QFETCH(int, style);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    // No MakeList call comes first: built-in styles work on an object without tables.
    CDispStyle styles;
    QCOMPARE(textOf(styles, style, value), text);
}

void TestDispStyle::builtInStyleWithoutTextLeavesTextAlone_data()
{
    QTest::addColumn<int>("style");
    // 0 and 32 are gaps in the numbering, 38 is the first number past the last built-in style, and
    // -32768 is the lowest value that the 16-bit style number can hold.
    for (int style : {0, 32, 38, 40, 99, -1, -32768})
        QTest::newRow(QByteArray::number(style).constData()) << style;
}

void TestDispStyle::builtInStyleWithoutTextLeavesTextAlone()
{
    QFETCH(int, style);
    CDispStyle styles;
    QString text = kUntouched;
    const uint8_t value[] = {0x40};
    // Calls DispStyleSys directly, so 99 and the others are judged by the built-in styles alone.
    QVERIFY(!styles.DispStyleSys(static_cast<int16_t>(style), value, 1, text));
    QCOMPARE(text, kUntouched);
}

// Styles 1 and 2 name bytes that a shorter parameter does not have: they read as 0.
void TestDispStyle::builtInStyleReadsNoByteBeyondLength()
{
    CDispStyle styles;
    // The buffer is longer than the lengths passed, so reading too far would change the result.
    // With length 2, style 1 sees 0x0300 = 768 and shows 1024 - 768 = 256; all four bytes would
    // give 24. With length 1, style 2 shows 128; the second byte would make it 125.
    const uint8_t buffer[] = {0x00, 0x03, 0x0E, 0x08};
    QString text;
    QVERIFY(styles.DispStyleSys(1, buffer, 2, text));
    QCOMPARE(text, QStringLiteral("256")); // R = 0x300 = 768
    QVERIFY(styles.DispStyleSys(2, buffer, 1, text));
    QCOMPARE(text, QStringLiteral("128")); // R = 0
}

void TestDispStyle::tableStyleLooksUpValue_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    // The table lists 0A more than once, and the last entry counts.
    QTest::newRow("later equal key replaces the earlier") << 100 << hex("0A") << "Aus";
    QTest::newRow("Latin-1 text") << 100 << hex("0B") << "Übersteuert";
    // The table has 0A, but the value is looked up as 000A, so a leading zero byte is enough to
    // miss.
    QTest::newRow("key covers the whole value") << 100 << hex("000A") << kNoText;
    // Only the last byte, 7F, is compared, so the 01 before it has no effect.
    QTest::newRow("key size 1 compares the last byte") << 101 << hex("017F") << "Max";
    // The entry exists without a text. That is a success with an empty string, unlike the kNoText
    // expected for a missing entry.
    QTest::newRow("absent text is empty") << 101 << hex("00") << QString();
    QTest::newRow("empty table") << 103 << hex("00") << kNoText;
}

void TestDispStyle::tableStyleLooksUpValue()
{
    QFETCH(int, style);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(textOf(styles, style, value), text);
}

// A table that lacks the value returns false but still writes the last byte as two lower-case
// digits, here 0c from 1F 0C. After false, a caller cannot assume that the text is unchanged.
void TestDispStyle::missingValueLeavesLastByteDigits()
{
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QString text = kUntouched;
    const uint8_t value[] = {0x1F, 0x0C};
    QVERIFY(!styles.GetDispStyle(100, value, 2, text, nullptr));
    QCOMPARE(text, QStringLiteral("0c"));
}

// The list names the tables, and each name is then searched for as a section below the list. A
// section of the same name above the list is passed over, so the order of sections in the file
// matters.
void TestDispStyle::tablesReadFromSectionsAfterTheList()
{
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(styles.GetTableNum(), 5);
    QCOMPARE(QByteArray(styles.GetTable(0)->name), QByteArray("Switch"));
    QCOMPARE(textOf(styles, 100, hex("0A")), QStringLiteral("Aus")); // not the earlier "Wrong"
    QCOMPARE(styles.GetBoardTableIndex(), 4);
    // The valid indexes are 0 to 4, and the one after them gives null.
    QVERIFY(!styles.GetTable(5));
}

// A table without entries keeps its place, so the numbers of later tables do not shift. Its name
// is null while its map exists and is empty, so code using the name has to check it first.
void TestDispStyle::emptyTableHasNoName()
{
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    const DSOBJ* table = styles.GetTable(3);
    QVERIFY(table);
    QVERIFY(!table->name);
    QCOMPARE(table->szPrm, uint8_t(0));
    QVERIFY(table->map && table->map->isEmpty());
}

// 105 to 499 name no table; from 500 up the board's tables need a block store with boards.
void TestDispStyle::numbersPastTheTablesWithoutBoardsHaveNoText()
{
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    // 105 is 100 + 5, the first number past the five tables; 499 is the last one below the board
    // range. Here text stays untouched, unlike a miss inside an existing table.
    for (int style : {105, 499, 500, 600}) {
        QString text = kUntouched;
        const uint8_t value[] = {0x0A};
        QVERIFY2(!styles.GetDispStyle(static_cast<int16_t>(style), value, 1, text, nullptr),
                 QByteArray::number(style).constData());
        QCOMPARE(text, kUntouched);
    }
}

void TestDispStyle::boardTablesListEveryLoadedBoard()
{
    CIniFileJob job(DefFixture::path(kFixture));
    QList<DSOBJ> tables;
    int boardTable = -1;
    // ReadTables is called without a CDispStyle object, so the board list can be supplied
    // directly. The index of the board file table comes back through the last argument.
    QVERIFY(CDispStyle::ReadTables(job, "DispStyleList", tables, twoBoards(), &boardTable));
    QCOMPARE(boardTable, 4);

    // Entry 0 comes from the file and one entry is added per board, which makes 1 + 2 = 3. The
    // reference points into a table and must not be used after FreeTables.
    const QMap<QString, QString>& names = *tables.at(2).map;
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.value(QStringLiteral("000000")), QStringLiteral("----------"));
    QCOMPARE(names.value(QStringLiteral("63 0 1")), QStringLiteral("XPB300-B1"));
    QCOMPARE(names.value(QStringLiteral("63 0 2")), QStringLiteral("XPB300-B2"));

    const QMap<QString, QString>& files = *tables.at(4).map;
    QCOMPARE(files.size(), 3);
    QCOMPARE(files.value(QStringLiteral("63 0 2")), QStringLiteral("b2voices.tpm"));
    // The caller owns the tables that ReadTables fills in and has to release them; FreeTables also
    // empties the list.
    CDispStyle::FreeTables(tables);
    QVERIFY(tables.isEmpty());
}

// "size=9" of the board table: the file's entries after "0" are never read, so their absence
// does not fail the list.
void TestDispStyle::boardTableReadsOnlyItsFirstEntry()
{
    QTemporaryDir dir;
    const QString path = DefFixture::variant(dir, kFixture, {"[Unused]\r\nszPrm=0\r\nsize=0"},
                                             {"[Unused]\r\nszPrm=0\r\nsize=0\r\n1=FF,Never"});
    CIniFileJob job(path);
    QList<DSOBJ> tables;
    // No boards are passed, so a board table ends up with the file's entry 0 alone. The index
    // argument may be null when the caller does not need it.
    QVERIFY(CDispStyle::ReadTables(job, "DispStyleList", tables, {}, nullptr));
    QCOMPARE(tables.at(2).map->size(), 1);
    QVERIFY(tables.at(2).name); // a board table with entry 0 is not empty
    CDispStyle::FreeTables(tables);
}

void TestDispStyle::boardStyleReadsTheSelectedBoardsTables()
{
    // Declared before the styles, so the boards passed to MakeList are destroyed after them.
    StyleBoards loaded;
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), &loaded.boards));
    QCOMPARE(textOf(styles, 102, QByteArray("63 0 1")), kNoText); // keys are not hexadecimal
    QCOMPARE(styles.GetTable(2)->map->value(QStringLiteral("185286")),
             QStringLiteral("XPB300-B2"));
    QCOMPARE(styles.GetTable(4)->map->value(QStringLiteral("63 0 1")),
             QStringLiteral("OneVoices.txt"));

    // Style 500 + n reads table n of whichever board is selected at the time of the call. The same
    // number and value therefore give no text, then "Eins-An", then "Zwei-An" as the selection
    // changes, without another MakeList.
    QCOMPARE(textOf(styles, 500, hex("01"), &loaded.blocks), kNoText); // no board selected
    loaded.boards.SetSelectedPlugInBoardNo(0);
    QCOMPARE(textOf(styles, 500, hex("01"), &loaded.blocks), QStringLiteral("Eins-An"));
    QCOMPARE(textOf(styles, 500, hex("01"), nullptr), kNoText); // no block store
    loaded.boards.SetSelectedPlugInBoardNo(1);
    QCOMPARE(textOf(styles, 500, hex("01"), &loaded.blocks), QStringLiteral("Zwei-An"));
    QString text;
    const uint8_t off[] = {0x00};
    // A miss in a board's table behaves like one in the file's tables: false, with the byte's
    // digits in the text.
    QVERIFY(!styles.GetDispStyle(500, off, 1, text, &loaded.blocks));
    QCOMPARE(text, QStringLiteral("00"));
    QCOMPARE(textOf(styles, 501, hex("01"), &loaded.blocks), kNoText); // the board has one
    // A selected board does not extend the file's range: 499 is still below the first board table.
    QCOMPARE(textOf(styles, 499, hex("01"), &loaded.blocks), kNoText);
}

void TestDispStyle::malformedListFailsMakeList_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("no list") << QByteArray("[DispStyleList]") << QByteArray("[DispStyles]");
    // The first name is part of the searched text because other sections have a size line too;
    // this way the edit hits the list's own count.
    QTest::newRow("no list size") << QByteArray("size=5\r\n0=Switch")
                                  << QByteArray("0=Switch");
    QTest::newRow("negative list size") << QByteArray("size=5\r\n0=Switch")
                                        << QByteArray("size=-5\r\n0=Switch");
    // Six tables are announced, but the names run from 0 to 4, so the sixth is missing.
    QTest::newRow("list size past the names") << QByteArray("size=5\r\n0=Switch")
                                              << QByteArray("size=6\r\n0=Switch");
    // 2147483647 is the largest 32-bit int. It passes a test for negative numbers, and adding to
    // it would overflow.
    QTest::newRow("huge list size") << QByteArray("size=5\r\n0=Switch")
                                    << QByteArray("size=2147483647\r\n0=Switch");
    // 64 letters are one more than the longest name allowed.
    QTest::newRow("name longer than 63") << QByteArray("1=LowByte")
                                         << QByteArray("1=" + QByteArray(64, 'L'));
    // The list still names LowByte, but after the renaming no section of that name follows it.
    QTest::newRow("no sub-section after the list") << QByteArray("[LowByte]")
                                                   << QByteArray("[Low]");
    QTest::newRow("no key size") << QByteArray("szPrm=1\r\n") << QByteArray("");
    // The key size is kept in a uint8_t, so 256 is the first value that does not fit and would
    // turn into 0 if it were cut down.
    QTest::newRow("key size out of range") << QByteArray("szPrm=1\r\n")
                                           << QByteArray("szPrm=256\r\n");
    QTest::newRow("no entry count") << QByteArray("szPrm=1\r\nsize=2")
                                    << QByteArray("szPrm=1");
    QTest::newRow("entry missing") << QByteArray("1=00\r\n") << QByteArray("");
    // The count is a valid int, so the list has to fail at the first entry that is not there.
    QTest::newRow("huge entry count") << QByteArray("szPrm=1\r\nsize=2")
                                      << QByteArray("szPrm=1\r\nsize=2147483647");
    QTest::newRow("board table without entry 0") << QByteArray("0=000000,none\r\n")
                                                 << QByteArray("");
}

// One bad table fails the whole list, unlike a built-in or unknown style number, which affects a
// single lookup. The second call reuses the same object and checks that a file that does not exist
// fails as well.
void TestDispStyle::malformedListFailsMakeList()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QTemporaryDir dir;
    CDispStyle styles;
    QVERIFY(!styles.MakeList(DefFixture::variant(dir, kFixture, {from}, {to}), nullptr));
    QVERIFY(!styles.MakeList(dir.filePath(QStringLiteral("absent.tpm")), nullptr));
}

void TestDispStyle::rebuildReplacesTables()
{
    CDispStyle styles;
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    // The second call has to replace the tables. Appending them would give 10 tables and could
    // move the board table's index away from 4.
    QVERIFY(styles.MakeList(DefFixture::path(kFixture), nullptr));
    QCOMPARE(styles.GetTableNum(), 5);
    QCOMPARE(styles.GetBoardTableIndex(), 4);
}

QTEST_GUILESS_MAIN(TestDispStyle)
#include "tst_dispstyle.moc"
