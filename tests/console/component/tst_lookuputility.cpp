/*
 * Exercises the name table in both directions, the reference count that keeps its map current, and
 * the reader of two-digit signed hex bytes. init takes one reference before each row and cleanup
 * drains the count, so the state that the tests share starts out the same each time. The
 * table-driven tests come in pairs: a _data method fills rows, and the method of the same name
 * fetches them by column name, so names and types must match on both sides. The reference tests
 * run a fixed order of calls instead and look up one group to see whether the map is current.
 */
#include "lookuputility.h"

#include <QTest>

using NS_LookupUtility::element_s;

Q_DECLARE_METATYPE(element_s)

class TestLookupUtility : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // --- names to addresses
    void lookupResolvesNames_data();
    void lookupResolvesNames();
    void lookupRejectsNames_data();
    void lookupRejectsNames();

    // --- addresses back to names
    void reverselookupFindsNameAtPosition_data();
    void reverselookupFindsNameAtPosition();

    // --- reference counting of the current map
    void lastReleaseClearsMapAndAddRefRestoresIt();
    void releaseWithoutReferenceLeavesCountAtZero();
    void initializeAndTerminateSetAndClearMap();

    // --- channel and count digits
    void readHexSignedByteReadsTwoDigits_data();
    void readHexSignedByteReadsTwoDigits();
};

// Every test starts and ends with the map current through exactly one reference.
void TestLookupUtility::init()
{
    // The count of 1 also proves that the test before left no reference behind; a leftover one
    // would give 2.
    QCOMPARE(NS_LookupUtility::AddRef(), 1);
}

void TestLookupUtility::cleanup()
{
    // Release answers the count that remains, so with 2 held the loop sees 1, then 0, and stops. A
    // test that already gave up its reference gets 0 at once.
    while (NS_LookupUtility::Release() > 0) {
    }
    // initializeLookup and terminateLookup change the map apart from the count, so the map is
    // cleared explicitly as well.
    NS_LookupUtility::terminateLookup();
}

void TestLookupUtility::lookupResolvesNames_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("param"); // a null array looks up with a null name
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("number");

    QTest::newRow("common block with channel") << QByteArray("kNormalAudition") << QByteArray("kNrmAudVeloShift") << 0x4007 << 3;
    QTest::newRow("element alone") << QByteArray("kNormalElementAmplitude") << QByteArray("kNrmElmLevel") << 0x41 << 32;
    QTest::newRow("drum key") << QByteArray("kDrumKey") << QByteArray("kDrmKeyWaveNumber") << 0x47 << 6;
    QTest::newRow("last name of group") << QByteArray("kDrumKey") << QByteArray("kDrmKeyOutputSelect") << 0x47 << 18;
    QTest::newRow("element LFO") << QByteArray("kNormalElementLFO") << QByteArray("kNrmElmLFOPhaseOffset") << 0x44 << 80;
    QTest::newRow("single-name group") << QByteArray("kPluginNative") << QByteArray("kPlgNtvPluginBoardType") << 0x4C20 << 64;
    QTest::newRow("name-table-only name") << QByteArray("kNormalCommonExtra") << QByteArray("kNrmComKnobFunc") << 0x4070 << 52;
    QTest::newRow("irregular spelling kept") << QByteArray("kPluginNativeB7") << QByteArray("kPlgNtvB7ThroutDepth") << 0x4C20 << 14;
    // QByteArray() is null while QByteArray("") is merely empty; only the null one asks for the
    // group's first record.
    QTest::newRow("null name gives first record") << QByteArray("kNormalElementAmplitude") << QByteArray() << 0x41 << 32;
    QTest::newRow("null name, group starting above 0") << QByteArray("kNormalCommon") << QByteArray() << 0x4000 << 1;
}

void TestLookupUtility::lookupResolvesNames()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, param);
    QFETCH(int, block);
    QFETCH(int, number);
    element_s out{0, 0, 0};
    // constData() of a null array points to an empty string, so the null name has to be passed on
    // explicitly. Without the check the null-name rows would look up "" and fail.
    QVERIFY(NS_LookupUtility::lookup(out, group.constData(), param.isNull() ? nullptr : param.constData()));
    QCOMPARE(out.block, block);
    QCOMPARE(out.param, number);
    QCOMPARE(out.size, uint8_t(1));
}

void TestLookupUtility::lookupRejectsNames_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QByteArray>("param");

    QTest::newRow("unknown group") << QByteArray("kNormalVoice") << QByteArray("kNrmComVolume");
    QTest::newRow("unknown group, null name") << QByteArray("kNormalVoice") << QByteArray();
    QTest::newRow("empty group") << QByteArray("") << QByteArray();
    QTest::newRow("group differs in case") << QByteArray("knormalcommon") << QByteArray("kNrmComVolume");
    QTest::newRow("unknown name") << QByteArray("kNormalCommon") << QByteArray("kNrmComVolumeX");
    // kNrmComVolume exists in kNormalCommon, so this row shows that the search stays inside the
    // named group.
    QTest::newRow("name of another group") << QByteArray("kNormalCommonExtra") << QByteArray("kNrmComVolume");
    QTest::newRow("empty name") << QByteArray("kNormalCommon") << QByteArray("");
    QTest::newRow("prefix of a name") << QByteArray("kNormalCommon") << QByteArray("kNrmComVol");
}

void TestLookupUtility::lookupRejectsNames()
{
    QFETCH(QByteArray, group);
    QFETCH(QByteArray, param);
    element_s out{0, 0, 0};
    QVERIFY(!NS_LookupUtility::lookup(out, group.constData(), param.isNull() ? nullptr : param.constData()));
}

void TestLookupUtility::reverselookupFindsNameAtPosition_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("param");

    // kNrmAudVeloShift has param number 3 but is the third record, so counting from 0 it is found
    // at position 2.
    QTest::newRow("position counts records, not params")
        << 0x4007 << 2 << 1 << true << "kNormalAudition" << "kNrmAudVeloShift";
    // kNormalElement sorts before kNormalElementAmplitude, which shares its block.
    QTest::newRow("first group in name order") << 0x41 << 0 << 1 << true << "kNormalElement" << "kNrmElmAssign";
    // Positions 0 to 17 make 18 records. The next row asks for 18 and gets nothing, although
    // another group shares block 0x41.
    QTest::newRow("last position of group") << 0x41 << 17 << 1 << true << "kNormalElement" << "kNrmElmKeyOnDelayTempo";
    QTest::newRow("position past group end") << 0x41 << 18 << 1 << false << "" << "";
    // kPluginNative holds one name; the longer B1..B7 groups with the same block are not tried.
    QTest::newRow("shorter group that sorts first") << 0x4C20 << 1 << 1 << false << "" << "";
    QTest::newRow("unknown block") << 0x4C30 << 0 << 1 << false << "" << "";
    QTest::newRow("size differs") << 0x4007 << 0 << 2 << false << "" << "";
}

void TestLookupUtility::reverselookupFindsNameAtPosition()
{
    QFETCH(int, block);
    QFETCH(int, position);
    QFETCH(int, size);
    QFETCH(bool, found);
    QFETCH(QString, group);
    QFETCH(QString, param);
    // The second field carries a position here, not the param number that lookup puts there, so a
    // result of lookup cannot be fed back unchanged: number 3 would ask for the fourth record.
    element_s in{int16_t(block), uint8_t(position), uint8_t(size)};
    QString outGroup;
    QString outParam;
    QCOMPARE(NS_LookupUtility::reverselookup(in, outGroup, outParam), found);
    if (found) {
        QCOMPARE(outGroup, group);
        QCOMPARE(outParam, param);
    }
}

void TestLookupUtility::lastReleaseClearsMapAndAddRefRestoresIt()
{
    element_s out{0, 0, 0};
    // init holds the first reference, so this one makes 2, and giving it back must leave the map
    // current.
    QCOMPARE(NS_LookupUtility::AddRef(), 2);
    QCOMPARE(NS_LookupUtility::Release(), 1);
    QVERIFY(NS_LookupUtility::lookup(out, "kDrumKey", nullptr));

    QCOMPARE(NS_LookupUtility::Release(), 0);
    QVERIFY(!NS_LookupUtility::lookup(out, "kDrumKey", nullptr));
    QString group, param;
    element_s in{0x47, 0, 1};
    QVERIFY(!NS_LookupUtility::reverselookup(in, group, param));

    QCOMPARE(NS_LookupUtility::AddRef(), 1);
    QVERIFY(NS_LookupUtility::lookup(out, "kDrumKey", nullptr));
    QCOMPARE(out.block, int16_t(0x47));
}

void TestLookupUtility::releaseWithoutReferenceLeavesCountAtZero()
{
    // The first call gives up init's reference and the second has none to give up. Were the count
    // to fall to -1, the AddRef below would answer 0 instead of 1.
    QCOMPARE(NS_LookupUtility::Release(), 0);
    QCOMPARE(NS_LookupUtility::Release(), 0);
    QCOMPARE(NS_LookupUtility::AddRef(), 1);
    element_s out{0, 0, 0};
    QVERIFY(NS_LookupUtility::lookup(out, "kDrumKey", nullptr));
}

void TestLookupUtility::initializeAndTerminateSetAndClearMap()
{
    element_s out{0, 0, 0};
    // init's reference is still counted here, so this shows that terminateLookup clears the map
    // even while a reference is held.
    NS_LookupUtility::terminateLookup();
    QVERIFY(!NS_LookupUtility::lookup(out, "kDrumKey", nullptr));

    const ParamNameMap* map = NS_LookupUtility::initializeLookup();
    // The addresses are compared, not the contents: both calls must hand out the map of the one
    // shared table.
    QCOMPARE(map, &ParameterNameTable::nameTable().map());
    QCOMPARE(NS_LookupUtility::initializeLookup(), map);
    QVERIFY(NS_LookupUtility::lookup(out, "kDrumKey", nullptr));
}

void TestLookupUtility::readHexSignedByteReadsTwoDigits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("advance");

    // FE is 254 unsigned, and 254 - 256 = -2 as a signed byte. The letters that follow show that
    // reading ends after two digits.
    QTest::newRow("FE") << QByteArray("FEkDrumKey") << -2 << 2;
    QTest::newRow("FD") << QByteArray("FD") << -3 << 2;
    QTest::newRow("FF") << QByteArray("FF") << -1 << 2;
    QTest::newRow("7F") << QByteArray("7F") << 127 << 2;
    QTest::newRow("80") << QByteArray("80") << -128 << 2;
    QTest::newRow("00") << QByteArray("00") << 0 << 2;
    QTest::newRow("10") << QByteArray("10kNormalElementLFO") << 16 << 2;
    QTest::newRow("lower case") << QByteArray("fe") << -2 << 2;
    QTest::newRow("only two characters read") << QByteArray("04FE") << 4 << 2;
    // Not rejected: "@" reads as 16, "G" as 16 too; the byte keeps the low eight bits.
    QTest::newRow("@ as digit") << QByteArray("0@") << 16 << 2;
    // 1 * 16 + 16 = 32: the value of the second character carries into the first digit instead of
    // being refused.
    QTest::newRow("letter past F") << QByteArray("1G") << 32 << 2;
    // The cursor stops at the terminating zero instead of running past the text.
    QTest::newRow("one character left") << QByteArray("F") << -16 << 1;
    QTest::newRow("empty text") << QByteArray("") << 0 << 0;
}

void TestLookupUtility::readHexSignedByteReadsTwoDigits()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QFETCH(int, advance);
    // readHexSignedByte moves this pointer itself, so a caller can go on from the digits to the
    // name. The single "F" counts as the high digit: 15 * 16 = 240, which is -16 as a signed byte,
    // and the pointer moves by 1.
    const char* cursor = text.constData();
    QCOMPARE(int(readHexSignedByte(cursor)), value);
    QCOMPARE(int(cursor - text.constData()), advance);
}

QTEST_APPLESS_MAIN(TestLookupUtility)
#include "tst_lookuputility.moc"
