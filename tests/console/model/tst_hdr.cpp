// Library header templates read from the main definition file.

#include "deffixture.h"
#include "hdr.h"

#include <QStandardPaths>
#include <QTest>

// The tests read the same model.tpm, either as it is or with one piece replaced, and look at
// templates by index: the first argument of GetHdrData is the template, the second the item in it.
class TestHdr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the first test. Test mode makes QStandardPaths use separate
    // locations, so the run does not touch the user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readsTemplatesAndItems();
    void indexesOutsideTheTemplatesGiveNoItems();
    void rejectsMalformedDefinition_data();
    void rejectsMalformedDefinition();

private:
    QTemporaryDir m_dir;
};

void TestHdr::readsTemplatesAndItems()
{
    CHdr hdr;
    QVERIFY(hdr.MakeList(DefFixture::path("model.tpm")));
    QCOMPARE(hdr.GetHdrNum(0), 2);
    QCOMPARE(hdr.GetHdrNum(1), 1);

    const LIBHDRDATA name = hdr.GetHdrData(0, 0);
    QVERIFY(name.nameFlag);
    QCOMPARE(name.adrsLen, 3);
    // The explicit length 3 is required: the address ends in a zero byte, which would otherwise
    // end the text after two bytes.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(name.adrs), 3), QByteArray("\x40\x70\x00", 3));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(name.adrs2), 3), QByteArray("\x40\x70\x01", 3));
    QCOMPARE(name.dataLen, 10);
    QCOMPARE(name.name, "Name");

    const LIBHDRDATA category = hdr.GetHdrData(0, 1);
    QVERIFY(!category.nameFlag);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(category.adrs2), 3), QByteArray("\x40\x70\x0C", 3));
    QCOMPARE(category.dispStyle, 5);
    QCOMPARE(category.name, "Main Category");

    // An address length of 0 takes placeholder addresses.
    const LIBHDRDATA drum = hdr.GetHdrData(1, 0);
    QCOMPARE(drum.adrsLen, 0);
    QCOMPARE(drum.midiType, 1);
    QCOMPARE(drum.dispStyle, -1);
    QCOMPARE(drum.name, "Voice Name");
}

void TestHdr::indexesOutsideTheTemplatesGiveNoItems()
{
    CHdr hdr;
    QVERIFY(hdr.MakeList(DefFixture::path("model.tpm")));
    QCOMPARE(hdr.GetHdrNum(2), 0);
    QCOMPARE(hdr.GetHdrNum(-1), 0);
    // A bad index gives an item with null pointers instead of an error, so callers have to check
    // the pointers before using them.
    QVERIFY(!hdr.GetHdrData(0, 2).name);
    QVERIFY(!hdr.GetHdrData(5, 0).adrs);
}

void TestHdr::rejectsMalformedDefinition_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    // The fields seen here include the address length 3, the two addresses 407000 and 407001, the
    // data length 10 and the name. The rows below damage one of them at a time.
    const QByteArray item = "0=1,3,0,407000,407001,10,0,Name";
    QTest::newRow("no template list") << QByteArray("[LibHdrTplList]") << QByteArray("[LibHdrTpl]");
    QTest::newRow("negative template count") << QByteArray("[LibHdrTplList]\r\nsize=2")
                                             << QByteArray("[LibHdrTplList]\r\nsize=-2");
    QTest::newRow("missing template section") << QByteArray("1=HdrDrum") << QByteArray("1=HdrDrums");
    QTest::newRow("negative item count") << QByteArray("[HdrDrum]\r\nsize=1")
                                         << QByteArray("[HdrDrum]\r\nsize=-1");
    // Unlike the parameter count of a block, an item count without enough lines is an error here.
    QTest::newRow("item count beyond its lines") << QByteArray("[HdrDrum]\r\nsize=1")
                                                 << QByteArray("[HdrDrum]\r\nsize=99999");
    // 4070 holds two bytes where the length field promises three.
    QTest::newRow("address shorter than its length") << item << QByteArray("0=1,3,0,4070,407001,10,0,Name");
    QTest::newRow("second address shorter") << item << QByteArray("0=1,3,0,407000,40,10,0,Name");
    QTest::newRow("address tokens missing") << item << QByteArray("0=1,3,0");
    QTest::newRow("negative address length") << item << QByteArray("0=1,-3,0,407000,407001,10,0,Name");
    // 200 address bytes would take 400 hex digits, far more than the token provides.
    QTest::newRow("address length beyond a hex token") << item << QByteArray("0=1,200,0,407000,407001,10,0,Name");
    QTest::newRow("negative data length") << item << QByteArray("0=1,3,0,407000,407001,-10,0,Name");
}

void TestHdr::rejectsMalformedDefinition()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);

    CHdr hdr;
    QVERIFY(!hdr.MakeList(DefFixture::variant(m_dir, "model.tpm", {from}, {to})));
}

QTEST_GUILESS_MAIN(TestHdr)
#include "tst_hdr.moc"
