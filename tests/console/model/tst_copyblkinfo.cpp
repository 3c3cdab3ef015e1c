// Copy-block records read from data/changes/copyblk.tpm and variants of it, the preset bank
// lookup in an installation folder, and the memory account over a built model.

#include "changesmodel.h"
#include "copyblkinfo.h"
#include "deffixture.h"
#include "editorblk.h"
#include "listfixture.h"
#include "prmctrl.h"
#include "recordingport.h"

#include <QStandardPaths>
#include <QTest>

namespace {

using Bytes = QByteArray;
// The same relative name serves DefFixture::path, for the file as it stands, and
// DefFixture::variant, for a copy with one piece of text replaced.
constexpr char kFixture[] = "changes/copyblk.tpm";

using Records = ReadList<CCopyBlkInfo>;

} // namespace

class TestCopyBlkInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this once before the first test. Test mode moves the writable QStandardPaths
    // locations to separate folders, so a run leaves the user's own settings alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void readsRecordsUntilTheFirstMissing();
    void endsListAtMalformedRecord_data();
    void endsListAtMalformedRecord();
    void findsPresetVoiceByBankAndProgram_data();
    void findsPresetVoiceByBankAndProgram();
    void accountsPartMemoryInTheModel_data();
    void accountsPartMemoryInTheModel();
};

// The fixture has records 0, 1 and 3. Reading stops at the gap, so the count is 2 even though a
// later section exists.
void TestCopyBlkInfo::readsRecordsUntilTheFirstMissing()
{
    Records r(DefFixture::path(kFixture));
    QVERIFY(r.made);
    QCOMPARE(r.list.GetCopyBlkInfoNum(), 2);

    QCOMPARE(r.list.GetMemoryOffsetSize(0), 16);
    // Without a maximum the offset is not read.
    QCOMPARE(r.list.GetMemoryOffsetSize(1), 0);
    // 2 and -1 lie just outside the two records. They give 0 like a record without an offset, so a
    // caller cannot tell the two cases apart by this value.
    QCOMPARE(r.list.GetMemoryOffsetSize(2), 0);
    QCOMPARE(r.list.GetMemoryOffsetSize(-1), 0);

    QCOMPARE(r.list.GetCopyBlkAdrsNum(0), 2);
    for (int t = 0; t < 2; ++t) {
        const COPY_BLK_ADRS entry = r.list.GetCopyBlkAdrs(0, t);
        QCOMPARE(entry.trigger, t == 0 ? 5 : 7);
        QCOMPARE(entry.blocks.size(), 1);
        QCOMPARE(entry.blocks.at(0).adrs.toHex(), Bytes("200000"));
    }
    QCOMPARE(r.list.GetBankAdrsInfo(0, COPY_BLK_INFO::Trigger).low.toHex(), Bytes("100004"));
    QCOMPARE(r.list.GetBankAdrsInfo(0, COPY_BLK_INFO::Trigger).step, 7);
    // A range that the record does not give is recognised by its empty low address.
    QVERIFY(r.list.GetBankAdrsInfo(0, COPY_BLK_INFO::VoicePc).low.isEmpty());

    QVERIFY(r.list.IsParamUpdate(0));
    QVERIFY(!r.list.IsParamUpdate(1));
    // The two voices differ in the last value alone, so 127 there decides that the voice counts as
    // empty.
    QVERIFY(r.list.IsEmptyVoice(0, {0, 0, 127}));
    QVERIFY(!r.list.IsEmptyVoice(0, {0, 0, 0}));
    // The limit itself still fits: 100 is not full, 101 is.
    QVERIFY(r.list.IsMemoryFull(0, 101));
    QVERIFY(!r.list.IsMemoryFull(0, 100));
}

// Each row replaces one piece of text and gives the number of records left. An error in record 0
// leaves 0, because the list ends there and the intact record 1 is no longer reached; an error in
// record 1 leaves 1.
void TestCopyBlkInfo::endsListAtMalformedRecord_data()
{
    QTest::addColumn<Bytes>("from");
    QTest::addColumn<Bytes>("to");
    QTest::addColumn<int>("records");

    QTest::newRow("block of a type without addresses") << Bytes("0=0,200000") << Bytes("0=9,200000")
                                                       << 0;
    QTest::newRow("block key missing") << Bytes("0=0,200000") << Bytes("x=0,200000") << 0;
    QTest::newRow("trigger value missing") << Bytes("trigger1=7") << Bytes("trigger9=7") << 0;
    // The number fits a 32-bit int, so converting it does not reject it. The record has to fail
    // because the entries it promises are absent.
    QTest::newRow("huge trigger count") << Bytes("trigger_size=2")
                                        << Bytes("trigger_size=2000000000") << 0;
    QTest::newRow("negative block count") << Bytes("blk_size=1") << Bytes("blk_size=-1") << 0;
    QTest::newRow("short range address") << Bytes("VoiceMSB=100002,100F02")
                                         << Bytes("VoiceMSB=100002,10") << 0;
    // The section header is part of the searched text so that the edit lands in record 1 and not
    // in another record's trigger count.
    QTest::newRow("second record without trigger count")
        << Bytes("[PrmCopyInfo1]\r\ntrigger_size=0") << Bytes("[PrmCopyInfo1]\r\nx=0") << 1;
    // Renaming section 3 closes the gap after record 1, so records 0, 1 and 2 are read.
    QTest::newRow("record 2 present") << Bytes("[PrmCopyInfo3]") << Bytes("[PrmCopyInfo2]") << 3;
}

void TestCopyBlkInfo::endsListAtMalformedRecord()
{
    QFETCH(Bytes, from);
    QFETCH(Bytes, to);
    QFETCH(int, records);
    QTemporaryDir dir;
    Records r(DefFixture::variant(dir, kFixture, {from}, {to}));
    // The read itself succeeds for every row: a malformed record shortens the list and is not
    // reported as a failure.
    QVERIFY(r.made);
    QCOMPARE(r.list.GetCopyBlkInfoNum(), records);
}

void TestCopyBlkInfo::findsPresetVoiceByBankAndProgram_data()
{
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<int>("program");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("voice");

    QTest::newRow("category 1, voice 3") << 0x3F << 0x01 << 0x07 << true << 1 << 3;
    // Both category 0 and category 1 list 3F,02,00 as their voice 0. The lower category wins.
    QTest::newRow("first of equal entries") << 0x3F << 0x02 << 0x00 << true << 0 << 0;
    // 3F,05,00 is listed in category 3, but the lookup is told to search 3 categories, which are 0
    // to 2.
    QTest::newRow("beyond the categories searched") << 0x3F << 0x05 << 0x00 << false << -1 << -1;
    // The file does have Voice5=3F,01,09, but VoiceNum=4 covers only Voice0 to Voice3.
    QTest::newRow("beyond the voice count") << 0x3F << 0x01 << 0x09 << false << -1 << -1;
    QTest::newRow("unlisted") << 0x10 << 0x00 << 0x00 << false << -1 << -1;
}

void TestCopyBlkInfo::findsPresetVoiceByBankAndProgram()
{
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(int, program);
    QFETCH(bool, found);
    QFETCH(int, category);
    QFETCH(int, voice);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile file(folder + QStringLiteral("PresetBankInfo.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Category 1 leaves out Voice1 and Voice2, so finding Voice3 shows that a gap does not end the
    // search. Category 2 claims 2000000000 voices and lists none, which a lookup without a match
    // has to get past.
    file.write("[CategoryNo0]\r\nVoiceNum=1\r\nVoice0=3F,02,00\r\n"
               "[CategoryNo1]\r\nVoiceNum=4\r\nVoice0=3F,02,00\r\nVoice3=3F,01,07\r\n"
               "Voice5=3F,01,09\r\n"
               "[CategoryNo2]\r\nVoiceNum=2000000000\r\n"
               "[CategoryNo3]\r\nVoiceNum=1\r\nVoice0=3F,05,00\r\n");
    // QFile buffers what is written, so the file is closed before the lookup opens it.
    file.close();

    Records r(DefFixture::path(kFixture));
    BANK_DATA data;
    data.msb = uchar(msb);
    data.lsb = uchar(lsb);
    data.program = uchar(program);
    QCOMPARE(r.list.GetBankData(folder, data, 3), found);
    QCOMPARE(data.category, category);
    QCOMPARE(data.voice, voice);
    BANK_DATA none;
    QVERIFY(!r.list.GetBankData(dir.filePath(QStringLiteral("missing/")), none, 3));
}

// Parts 0 to 3 are given the amounts 1, 2, 3 and 4, which add up to 10. Skipping part 1 takes off
// 2, skipping part 3 takes off 4, and -1 matches no part.
void TestCopyBlkInfo::accountsPartMemoryInTheModel_data()
{
    QTest::addColumn<int>("skip");
    QTest::addColumn<int>("sum");

    QTest::newRow("every part") << -1 << 10;
    QTest::newRow("without part 1") << 1 << 8;
    QTest::newRow("without the last part") << 3 << 6;
}

void TestCopyBlkInfo::accountsPartMemoryInTheModel()
{
    QFETCH(int, skip);
    QFETCH(int, sum);
    Installation installation(ChangesModel::from(), ChangesModel::to());
    CPrmCtrl controller(nullptr);
    QVERIFY(controller.CreatePrmCtrl(0));
    RecordingPort port;
    controller.SetMIDI(&port, 0);
    CCopyBlkInfo* records = controller.CopyBlkInfo();
    QCOMPARE(records->GetMemoryOffsetSize(0), 4);
    for (int part = 0; part < 4; ++part) {
        Bytes pan = ChangesModel::partAddress(part, ChangesModel::Pan);
        unsigned char* data = nullptr;
        unsigned char size = 0;
        // GetData hands back a pointer to the stored byte, so the assignment below changes the
        // model directly. The pan byte serves here as the amount of memory each part uses.
        QVERIFY(controller.EditorBlk()->GetData(
            0, reinterpret_cast<unsigned char*>(pan.data()), data, size));
        *data = static_cast<unsigned char>(part + 1);
    }
    // Starting from false makes the later check prove that the call set it.
    bool ok = false;
    QCOMPARE(records->GetMemorySize(0, skip, ok), sum);
    QVERIFY(ok);

    // The total is stored without a message.
    records->SetMemorySize(0, 0, sum);
    // The total was stored at address 000000, so it is read back from there through the
    // controller. The port has been attached since before the parts were filled, so its empty list
    // covers those writes too.
    Bytes tune = Bytes::fromHex("000000");
    Bytes stored(1, '\0');
    QVERIFY(controller.GetData(0, reinterpret_cast<unsigned char*>(tune.data()),
                               reinterpret_cast<unsigned char*>(stored.data())));
    QCOMPARE(int(stored.at(0)), sum);
    QVERIFY(port.messages.isEmpty());
}

// Creates a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCopyBlkInfo)
#include "tst_copyblkinfo.moc"
