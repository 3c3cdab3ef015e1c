// Bank block addresses read from the main definition file with its MIDI types.

#include "blkadrs.h"
#include "deffixture.h"
#include "midiformat.h"

#include <QStandardPaths>
#include <QTest>

// Builds a list of bank block addresses from a definition file and checks what its accessors
// return. The address length of an entry comes from its MIDI type, so the Banks helper reads the
// types first, hands them to the address list and then reads the banks from the same file. The
// lookup cases work on model.tpm as it stands, while the malformed ones change one piece of text
// in a copy and expect the whole read to fail.
class TestBlkAdrs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readsBanksWithAddressLengthOfTheirTypes();
    void indexesOutsideTheBanksGiveNoAddress();
    void countsBanksOfTheLastRead();
    void failsWithoutMessageFormats();
    void rejectsMalformedDefinition_data();
    void rejectsMalformedDefinition();

private:
    QTemporaryDir m_dir;
};

// The banks of a definition file, read with that file's own MIDI types.
struct Banks {
    explicit Banks(const QString& path)
    {
        // The result is not kept: when the type list cannot be used, the bank read below has to
        // fail by itself, which is what the "no MIDI types" row expects. The types are set before
        // MakeList because that call gets the path alone.
        formats.MakeList(path);
        banks.InitSet(&formats);
        banksRead = banks.MakeList(path);
    }
    CMidiFormat formats;
    CBlkAdrs banks;
    bool banksRead = false;
};

void TestBlkAdrs::readsBanksWithAddressLengthOfTheirTypes()
{
    Banks read(DefFixture::path("model.tpm"));
    QVERIFY(read.banksRead);
    const CBlkAdrs& banks = read.banks;
    QCOMPARE(banks.GetBlkAdrsSize(0), 3);
    QCOMPARE(banks.GetBlkAdrsSize(1), 0);
    const LIBVCEDATA_ADRS common = banks.GetVceDataFileBlk(0, 0);
    QCOMPARE(common.midiType, 0);
    // The length is given because the address ends in a zero byte, at which a plain string literal
    // would stop. The line "0=0,407000" becomes the bytes 40 70 00.
    QCOMPARE(QByteArray(reinterpret_cast<char*>(common.adrs), 3), QByteArray("\x40\x70\x00", 3));
    const LIBVCEDATA_ADRS control = banks.GetVceDataFileBlk(0, 1);
    QCOMPARE(control.midiType, 1);
    QCOMPARE(control.adrs[0], 0x4C);
}

void TestBlkAdrs::indexesOutsideTheBanksGiveNoAddress()
{
    Banks read(DefFixture::path("model.tpm"));
    QVERIFY(read.banksRead);
    const CBlkAdrs& banks = read.banks;
    QCOMPARE(banks.GetBlkAdrsSize(2), 0);
    QCOMPARE(banks.GetBlkAdrsSize(-1), 0);
    // Bank 0 has three addresses, so index 3 is the first one past its end. Bank 1 exists but is
    // empty, so its index 0 is outside as well.
    QVERIFY(!banks.GetVceDataFileBlk(0, 3).adrs);
    QVERIFY(!banks.GetVceDataFileBlk(1, 0).adrs);
    QCOMPARE(banks.GetVceDataFileBlk(-1, 0).midiType, -1);
}

void TestBlkAdrs::countsBanksOfTheLastRead()
{
    Banks read(DefFixture::path("model.tpm"));
    QVERIFY(read.banksRead);
    QCOMPARE(read.banks.GetBankSize(), 2);

    // The section name is part of the replaced text because other sections of the file have a size
    // line too.
    const QString oneBank = DefFixture::variant(m_dir, "model.tpm",
                                                {"[bank_block_adrs_list]\r\nsize=2"},
                                                {"[bank_block_adrs_list]\r\nsize=1"});
    // The same object reads a second file, so a count of 1 shows that the new banks replace the
    // two old ones and are not added to them.
    QVERIFY(read.banks.MakeList(oneBank));
    QCOMPARE(read.banks.GetBankSize(), 1);
    read.banks.DeleteList();
    QCOMPARE(read.banks.GetBankSize(), 0);
}

void TestBlkAdrs::failsWithoutMessageFormats()
{
    CBlkAdrs banks;
    // InitSet has not been called here, so there are no types to take an address length from.
    QVERIFY(!banks.MakeList(DefFixture::path("model.tpm")));
}

void TestBlkAdrs::rejectsMalformedDefinition_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    QTest::newRow("no bank list") << QByteArray("[bank_block_adrs_list]") << QByteArray("[bank_list]");
    QTest::newRow("negative bank count") << QByteArray("[bank_block_adrs_list]\r\nsize=2")
                                         << QByteArray("[bank_block_adrs_list]\r\nsize=-2");
    QTest::newRow("missing bank section") << QByteArray("1=BankEmpty") << QByteArray("1=BankFull");
    QTest::newRow("negative address count") << QByteArray("[BankEmpty]\r\nsize=0")
                                            << QByteArray("[BankEmpty]\r\nsize=-1");
    QTest::newRow("address count beyond its lines") << QByteArray("[BankEmpty]\r\nsize=0")
                                                    << QByteArray("[BankEmpty]\r\nsize=1");
    // Type 0 takes three address bytes, so "4070" is one byte short.
    QTest::newRow("address shorter than its type's length") << QByteArray("0=0,407000")
                                                             << QByteArray("0=0,4070");
    QTest::newRow("unknown MIDI type") << QByteArray("1=1,4C") << QByteArray("1=7,4C");
    QTest::newRow("negative MIDI type") << QByteArray("1=1,4C") << QByteArray("1=-1,4C");
    QTest::newRow("MIDI type with address length 0") << QByteArray("adrsLen=1") << QByteArray("adrsLen=0");
    QTest::newRow("MIDI type whose format is missing") << QByteArray("2=0,9,9,9") << QByteArray("2=9,9,9,9");
    QTest::newRow("no MIDI types") << QByteArray("[midi_format]\r\nsize=3")
                                   << QByteArray("[midi_format]\r\nsize=0");
}

void TestBlkAdrs::rejectsMalformedDefinition()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);

    QVERIFY(!Banks(DefFixture::variant(m_dir, "model.tpm", {from}, {to})).banksRead);
}

QTEST_GUILESS_MAIN(TestBlkAdrs)
#include "tst_blkadrs.moc"
