// The voice-select banks read from parts.ini of a copy of the installed definition set, and the
// voice names they take from the controller built on that copy: the library's voice-memory
// categories for stored banks, the main definition's string tables for preset banks.

#include "installedbundle.h"
#include "prmctrl.h"
#include "voicebanks.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// String tables of the installed main definition, by their position in its style list.
constexpr int kNoteTable = 1;      // 128 entries, "C-2" to "G8"
// Positions count from 0 while shown voice numbers count from 1, so entry 16, "Co", appears as "
// 17 Co".
constexpr int kCategoryTable = 3;  // 17 entries, "--", "Ap" ... "Co"
// Taken to lie past the library's last voice-memory category, so a bank over it has no voices to
// name.
constexpr int kMissingCategory = 99;
constexpr int kMissingTable = 999;

// The count goes in as text, so a test can write "0", "-3" or a number with no matching keys. The
// entries bring their own CRLF line ends.
QByteArray partsFile(const QByteArray& count, const QByteArray& entries)
{
    return "[VoiceSelectType0]\r\nCategoryNum=" + count + "\r\n" + entries;
}

// A copy of the installed set with `parts` as its parts.ini (the installed one when null), read
// into `banks`; with a controller built on the copy when asked for.
class Banks {
public:
    // The order of the steps matters: parts.ini has to be in the copy before InitSettings reads
    // it, and the controller has to be built before its pointer is handed over.
    explicit Banks(const QByteArray& parts, bool withController = true)
    {
        // Null and empty differ here. QByteArray() keeps the installed parts.ini, while a non-null
        // empty array would write an empty one.
        if (!parts.isNull())
            bundle.write(QStringLiteral("parts.ini"), parts);
        // qFatal ends the program. A QVERIFY would only leave the constructor, and the test would
        // go on with a half-built fixture.
        if (withController) {
            controller = std::make_unique<CPrmCtrl>(nullptr);
            if (!controller->CreatePrmCtrl(0))
                qFatal("installed definition set does not build");
        }
        // Without a controller this passes null; the banks are still read, but their voices have
        // no source. The result is kept instead of checked, so that each test decides what it
        // expects.
        read = banks.InitSettings(controller.get());
    }

    // Members are destroyed in reverse order: the banks go before the controller they were given,
    // and both go before the copy of the definition set.
    TInstalledBundle bundle;
    std::unique_ptr<CPrmCtrl> controller;
    CVoiceBanks banks;
    bool read = false;
};

// Every bank in file order as "type|name|short name|table id|MSB|LSB".
QStringList listed(CVoiceBanks& banks)
{
    QStringList out;
    int type = 0;
    int msb = 0;
    int lsb = 0;
    int tableId = 0;
    QString shortName;
    QString name;
    // The list length is not asked for: the loop ends at the first position that GetBankByID
    // refuses, so an empty list gives an empty result.
    for (int n = 0; banks.GetBankByID(n, type, msb, lsb, shortName, name, &tableId); ++n)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(type).arg(name, shortName).arg(tableId).arg(msb).arg(lsb);
    return out;
}

// Asks the library directly, without going through the banks, so the result can serve as the
// expected value for a bank lookup.
QString storedVoiceName(CPrmCtrl& controller, int category, int voice)
{
    return controller.GetLibItemName(controller.GetLibCateInfo(category).tmpl, category, 0, voice);
}

} // namespace

class TestVoiceBanks : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves the standard per-user locations to test directories. QtTest runs this slot
    // first, so the switch is in place before a fixture is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- reading parts.ini
    void readsEntries_data();
    void readsEntries();
    void keepsListWhenFileUnusable_data();
    void keepsListWhenFileUnusable();
    void bankByIdOutsideListLeavesOutputs_data();
    void bankByIdOutsideListLeavesOutputs();

    // --- lookups by (MSB, LSB)
    void bankNameIdGivesPosition_data();
    void bankNameIdGivesPosition();
    void firstEntryOfPairWins();

    // --- voice names
    void storedBankNamesInstalledVoices();
    void presetBankNamesTableEntries_data();
    void presetBankNamesTableEntries();
    void missingSourceGivesNoVoices_data();
    void missingSourceGivesNoVoices();
};

void TestVoiceBanks::readsEntries_data()
{
    QTest::addColumn<QByteArray>("parts");
    QTest::addColumn<QStringList>("banks");

    QTest::newRow("six fields")
        << partsFile("1", "1=1,User 1,USR1,0,63,0\r\n")
        << QStringList{"1|User 1|USR1|0|63|0"};
    // Dropping the empty third field leaves 0, Preset, PRE, 3, 0, 5, 7. The first six are used, so
    // PRE becomes the short name and the 7 is left over.
    QTest::newRow("empty field moves later fields up, extra field ignored")
        << partsFile("1", "1=0,Preset,,PRE,3,0,5,7\r\n")
        << QStringList{"0|Preset|PRE|3|0|5"};
    // Entry 1 has six fields, one of them empty, so five remain and it is dropped. Entry 2 is
    // still read and takes position 0.
    QTest::newRow("five fields left skipped")
        << partsFile("2", "1=1,User 1,,USR1,0,63\r\n2=1,User 2,USR2,1,63,1\r\n")
        << QStringList{"1|User 2|USR2|1|63|1"};
    // The x, y and z stand in the type, table id and LSB fields. Each reads as 0 and the entry
    // stays in the list.
    QTest::newRow("fields that are no number count as 0")
        << partsFile("1", "1=x,User,U,y,63,z\r\n")
        << QStringList{"0|User|U|0|63|0"};
    // Key 3 comes first in the file, yet key 1 is listed first. The missing keys 2, 4 and 5 leave
    // no gaps, so key 3 lands at position 1.
    QTest::newRow("missing keys skipped, key order kept")
        << partsFile("5", "3=1,Three,T3,2,63,2\r\n1=1,One,T1,0,63,0\r\n")
        << QStringList{"1|One|T1|0|63|0", "1|Three|T3|2|63|2"};
    QTest::newRow("keys past CategoryNum ignored")
        << partsFile("1", "1=1,One,T1,0,63,0\r\n2=1,Two,T2,1,63,1\r\n")
        << QStringList{"1|One|T1|0|63|0"};
    // A count of 0 or below still makes a successful reading, with an empty list. Only a missing
    // count makes the reading fail, as the tests of unusable files show.
    QTest::newRow("CategoryNum 0") << partsFile("0", "1=1,One,T1,0,63,0\r\n") << QStringList{};
    QTest::newRow("negative CategoryNum")
        << partsFile("-3", "1=1,One,T1,0,63,0\r\n") << QStringList{};
    // 2147483647 is the largest 32-bit int. Counting keys up to and including it in an int would
    // overflow, and trying each one would take very long; the result must rest on the one key that
    // exists.
    QTest::newRow("huge CategoryNum")
        << partsFile("2147483647", "1=1,One,T1,0,63,0\r\n")
        << QStringList{"1|One|T1|0|63|0"};
}

void TestVoiceBanks::readsEntries()
{
    QFETCH(QByteArray, parts);
    QFETCH(QStringList, banks);

    Banks fixture(parts, false);
    QVERIFY(fixture.read);
    QCOMPARE(listed(fixture.banks), banks);
}

// A second reading that fails leaves the banks of the first.
void TestVoiceBanks::keepsListWhenFileUnusable_data()
{
    QTest::addColumn<QByteArray>("parts");

    // The empty array stands for removing the file, not for writing an empty one.
    QTest::newRow("no file") << QByteArray("");
    // A well-formed section under another name, whose bank "Other" would show up in the list if it
    // were read by mistake.
    QTest::newRow("no section") << QByteArray("[VoiceSelectType1]\r\nCategoryNum=1\r\n"
                                              "1=1,Other,O,0,0,0\r\n");
    QTest::newRow("no CategoryNum") << QByteArray("[VoiceSelectType0]\r\n1=1,Other,O,0,0,0\r\n");
}

void TestVoiceBanks::keepsListWhenFileUnusable()
{
    QFETCH(QByteArray, parts);

    CVoiceBanks banks;
    {
        // The inner scope destroys the first copy before the second is made, so the list compared
        // at the end can only come from what the banks hold in memory.
        TInstalledBundle first;
        first.write(QStringLiteral("parts.ini"), partsFile("1", "1=1,User 1,USR1,0,63,0\r\n"));
        QVERIFY(banks.InitSettings(nullptr));
    }
    TInstalledBundle second;
    if (parts.isEmpty())
        second.remove(QStringLiteral("parts.ini"));
    else
        second.write(QStringLiteral("parts.ini"), parts);
    QVERIFY(!banks.InitSettings(nullptr));
    QCOMPARE(listed(banks), QStringList{"1|User 1|USR1|0|63|0"});
}

void TestVoiceBanks::bankByIdOutsideListLeavesOutputs_data()
{
    QTest::addColumn<int>("n");

    QTest::newRow("negative") << -1;
    // The installed set lists 13 banks at positions 0 to 12, so 13 is the first position outside.
    QTest::newRow("list length") << 13;
}

void TestVoiceBanks::bankByIdOutsideListLeavesOutputs()
{
    QFETCH(int, n);

    Banks fixture(QByteArray(), false);
    // The -5 and "old" marks show which outputs a refused call writes to.
    int type = -5;
    int msb = -5;
    int lsb = -5;
    int tableId = -5;
    QString shortName = QStringLiteral("old");
    QString name = QStringLiteral("old");
    QVERIFY(!fixture.banks.GetBankByID(n, type, msb, lsb, shortName, name, &tableId));
    // The short name is the one output a refusal clears; the name and the four numbers keep their
    // old values.
    QCOMPARE(shortName, QString());
    QCOMPARE(name, QStringLiteral("old"));
    QCOMPARE(QList<int>({type, msb, lsb, tableId}), QList<int>({-5, -5, -5, -5}));
    // Without a place for the table id the bank is still given.
    QVERIFY(fixture.banks.GetBankByID(n < 0 ? 0 : n - 1, type, msb, lsb, shortName, name,
                                      nullptr));
}

void TestVoiceBanks::bankNameIdGivesPosition_data()
{
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<int>("position");

    QTest::newRow("first") << 63 << 0 << true << "NU1" << 0;
    // LSB 22 sits at position 12: LSB values have gaps, so a position cannot be worked out from
    // the LSB.
    QTest::newRow("last") << 63 << 22 << true << "DG" << 12;
    // A miss clears the text and gives the list length, 13, as the position, which is no valid
    // index.
    QTest::newRow("LSB not listed") << 63 << 4 << false << "" << 13;
    QTest::newRow("MSB and LSB swapped") << 0 << 63 << false << "" << 13;
}

void TestVoiceBanks::bankNameIdGivesPosition()
{
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(bool, found);
    QFETCH(QString, shortName);
    QFETCH(int, position);

    Banks fixture(QByteArray(), false);
    QString text = QStringLiteral("old");
    int at = -1;
    QCOMPARE(fixture.banks.GetBankNameID(msb, lsb, text, at), found);
    QCOMPARE(text, shortName);
    QCOMPARE(at, position);
}

// The second bank of a pair is a different type over a different category and table: every
// lookup must answer from the first.
void TestVoiceBanks::firstEntryOfPairWins()
{
    // Entries 1 and 3 share the pair 63, 0 but differ in type (0 and 1) and table id (3 and 2).
    // Entry 2 lies between them with another LSB.
    Banks fixture(partsFile("3", "1=0,First,F1,3,63,0\r\n"
                                 "2=1,Other,O,1,63,1\r\n"
                                 "3=1,Second,S2,2,63,0\r\n"));
    CPrmCtrl& controller = *fixture.controller;
    CVoiceBanks& banks = fixture.banks;
    // If both categories held the same number of voices, the GetNumVoices check below could not
    // tell which bank had answered.
    QVERIFY(controller.GetLibCateInfo(3).voiceCount != controller.GetLibCateInfo(2).voiceCount);

    QString text;
    int position = -1;
    QVERIFY(banks.GetBankNameID(63, 0, text, position));
    QCOMPARE(text, QStringLiteral("F1"));
    QCOMPARE(position, 0);
    int tableId = -1;
    QVERIFY(banks.GetBankTableID(63, 0, tableId));
    QCOMPARE(tableId, 3);
    QCOMPARE(banks.GetNumVoices(63, 0), int(controller.GetLibCateInfo(3).voiceCount));
    QVERIFY(banks.GetVoiceName(63, 0, 0, text));
    // For this type 0 bank the full name comes from string table 3, whose entry 0 is "--". The
    // short name below comes from the library's category 3 instead.
    QCOMPARE(text, QStringLiteral("  1 --"));
    QVERIFY(banks.GetVoiceNameShort(63, 0, 0, text));
    QCOMPARE(text, storedVoiceName(controller, 3, 0));
}

// The installed "Normal User 1" bank (63, 0) over category 0, with named first and last voices.
void TestVoiceBanks::storedBankNamesInstalledVoices()
{
    // The extra parentheses are needed: without them the line would declare a function named
    // fixture instead of an object.
    Banks fixture((QByteArray()));
    CPrmCtrl& controller = *fixture.controller;
    CVoiceBanks& banks = fixture.banks;
    const int count = controller.GetLibCateInfo(0).voiceCount;
    // With a single voice, the first and last names set below would fall on the same slot.
    QVERIFY(count > 1);
    QCOMPARE(banks.GetNumVoices(63, 0), count);
    controller.SetVoiceName(0, 0, QStringLiteral("Grand"));
    controller.SetVoiceName(0, static_cast<short>(count - 1), QStringLiteral("Strings"));
    QCOMPARE(storedVoiceName(controller, 0, 0), QStringLiteral("Grand"));

    QString text;
    QVERIFY(banks.GetVoiceNameShort(63, 0, 0, text));
    QCOMPARE(text, QStringLiteral("Grand"));
    QVERIFY(banks.GetVoiceNameShort(63, 0, count - 1, text));
    QCOMPARE(text, QStringLiteral("Strings"));
    // Number, category and name, each followed by a blank.
    QVERIFY(banks.GetVoiceName(63, 0, 0, text));
    QCOMPARE(text, QStringLiteral("  1 -- Grand "));
    QVERIFY(banks.GetVoiceName(63, 0, count - 1, text));
    // The number is padded to three places, so a count of 128 would give "128 -- Strings ".
    QCOMPARE(text, QStringLiteral("%1 -- Strings ").arg(count, 3));

    // The nearest positions on either side of the valid range 0 to count - 1. The text is reset
    // before each call, so that its clearing can be seen.
    for (const int n : {-1, count}) {
        text = QStringLiteral("old");
        QVERIFY(!banks.GetVoiceNameShort(63, 0, n, text));
        QCOMPARE(text, QString());
        text = QStringLiteral("old");
        QVERIFY(!banks.GetVoiceName(63, 0, n, text));
        QCOMPARE(text, QString());
    }
}

void TestVoiceBanks::presetBankNamesTableEntries_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("voice");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");

    QTest::newRow("first entry") << kCategoryTable << 0 << true << "  1 --";
    QTest::newRow("second entry") << kCategoryTable << 1 << true << "  2 Ap";
    QTest::newRow("last entry") << kCategoryTable << 16 << true << " 17 Co";
    QTest::newRow("entry count") << kCategoryTable << 17 << false << "";
    QTest::newRow("negative voice") << kCategoryTable << -1 << false << "";
    // The notes start at C-2 for entry 0. Entry 99 is 8 octaves and 3 semitones higher, which is
    // D#6, shown with number 100.
    QTest::newRow("three-digit number") << kNoteTable << 99 << true << "100 D#6";
    QTest::newRow("unknown table") << kMissingTable << 0 << false << "";
    QTest::newRow("negative table") << -1 << 0 << false << "";
}

void TestVoiceBanks::presetBankNamesTableEntries()
{
    QFETCH(int, table);
    QFETCH(int, voice);
    QFETCH(bool, found);
    QFETCH(QString, name);

    // For table 3 the entry reads "1=2,Preset,PR,3,0,5": type 2, with the bank at MSB 0, LSB 5.
    Banks fixture(partsFile("1", QByteArray("1=2,Preset,PR,") + QByteArray::number(table)
                                     + ",0,5\r\n"));
    // Checks the table positions first, so a reordered style list fails here and not as a puzzling
    // wrong name.
    QCOMPARE(fixture.controller->GetStrTblData(kCategoryTable), QStringLiteral("Category"));
    QCOMPARE(fixture.controller->GetStrTblData(kNoteTable), QStringLiteral("Note"));
    QString text = QStringLiteral("old");
    QCOMPARE(fixture.banks.GetVoiceName(0, 5, voice, text), found);
    QCOMPARE(text, name);
    // The table's entry alone, as the voice data operations show it: same bounds.
    text = QStringLiteral("old");
    QCOMPARE(fixture.banks.GetPresetVoiceName(table, voice, text), found);
    // Skips the three-place number and its blank: "  2 Ap" becomes "Ap".
    QCOMPARE(text, found ? name.mid(4) : QString());
}

// Banks whose voices have no source answer no voice, and no lookup reads outside the library.
void TestVoiceBanks::missingSourceGivesNoVoices_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("withController");

    QTest::newRow("category past the last")
        << "1,Missing,MS," + QByteArray::number(kMissingCategory) + ",63,0" << true;
    QTest::newRow("negative category") << QByteArray("1,Missing,MS,-1,63,0") << true;
    QTest::newRow("no controller") << QByteArray("1,User 1,NU1,0,63,0") << false;
    // Table 3 exists in the main definition, so the missing controller alone leaves this bank
    // without voices.
    QTest::newRow("preset bank without controller") << QByteArray("2,Preset,PR,3,63,0") << false;
}

void TestVoiceBanks::missingSourceGivesNoVoices()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, withController);

    Banks fixture(partsFile("1", "1=" + entry + "\r\n"), withController);
    QVERIFY(fixture.read);
    int tableId = -5;
    // The bank itself is still found, even with an impossible category; only its voices are
    // missing.
    QVERIFY(fixture.banks.GetBankTableID(63, 0, tableId));
    QCOMPARE(fixture.banks.GetNumVoices(63, 0), 0);
    QString text = QStringLiteral("old");
    QVERIFY(!fixture.banks.GetVoiceNameShort(63, 0, 0, text));
    QCOMPARE(text, QString());
    text = QStringLiteral("old");
    QVERIFY(!fixture.banks.GetVoiceName(63, 0, 0, text));
    QCOMPARE(text, QString());
}

// The guiless main creates a QCoreApplication only, which is enough as no window is made here.
QTEST_GUILESS_MAIN(TestVoiceBanks)
#include "tst_voicebanks.moc"
