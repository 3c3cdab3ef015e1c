// Bulk engine against the simulated instrument on the installed definition set: identity, bank,
// preset, edit-buffer and multi receives, injected faults, and malformed messages.
#include "blkrecords.h"
#include "bulk.h"
#include "corefoundation.h"
#include "installedmodel.h"
#include "midictrl.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "siminstrument.h"
#include "utilities.h"
#include "vcemem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Category of the first bank list and of the preset voices in the installed set.
constexpr int kFirstBank = 0;

// The console's port: every message is kept and goes to the instrument, in order.
class SimPort : public RecordingPort {
public:
    explicit SimPort(SimInstrument& sim) : m_sim(sim) {}
    int write(int length, const void* bytes) override
    {
        RecordingPort::write(length, bytes);
        m_sim.Write(messages.last());
        return 0;
    }

private:
    SimInstrument& m_sim;
};

// The installed definition set in a temporary plug-in bundle, a controller built on it, and the
// simulated instrument on its port. Replies are handed to the engine by pump().
struct Rig {
    QTemporaryDir dir;
    SimInstrument sim;
    SimPort port {sim};
    CPrmCtrl ctrl {nullptr};
    qint64 now = 0;

    Rig()
    {
        const QString bundle = dir.filePath(QStringLiteral("KT5_7_PTE.bundle"));
        const QString module = bundle + QStringLiteral("/Contents");
        const QString source = QStringLiteral(KT_INSTALLATION_ROOT);
        QDirIterator it(source + QStringLiteral("/KPEDITOR"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = module + file.mid(source.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
        KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier, bundle);
    }
    ~Rig() { KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier); }

    bool start()
    {
        if (!sim.Load(QStringLiteral(KT_INSTALLATION_ROOT "/KPEDITOR/KT5_7")))
            return false;
        if (!ctrl.CreatePrmCtrl(0))
            return false;
        ctrl.SetMIDI(&port, 0);
        bulk().SetClock([this]() { return now; });
        return true;
    }
    CBulk& bulk() { return *ctrl.Bulk(); }

    void feed(const QByteArray& message)
    {
        // An exactly sized copy, so that a read past the message leaves the buffer.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[message.size()]);
        std::memcpy(bytes.get(), message.constData(), message.size());
        bulk().MidiRecieve(bytes.get(), static_cast<int>(message.size()));
    }
    // Hands every reply to the engine, the replies to the requests it sends meanwhile too.
    void pump(qint64 stepMs = 0)
    {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& message : out) {
                now += stepMs;
                feed(message);
            }
        }
    }

    QByteArray consoleVoice(int category, int voice) const
    {
        int size = 0;
        const uint8_t* image = const_cast<CPrmCtrl&>(ctrl).VceMem()->GetVoiceMem(
            static_cast<short>(category), static_cast<short>(voice), &size);
        return image ? QByteArray(reinterpret_cast<const char*>(image), size) : QByteArray();
    }
    QByteArray consoleEditBlock(int type, const QByteArray& address)
    {
        BLK block;
        QByteArray adrs = address;
        if (!ctrl.GetBlk(static_cast<short>(type), reinterpret_cast<unsigned char*>(adrs.data()),
                         block))
            return {};
        return QByteArray(reinterpret_cast<const char*>(block.editData), block.dataSize);
    }
    // Gives every voice of the bank data of its own, 7-bit bytes.
    void scrambleBank(int bank)
    {
        QRandomGenerator random(static_cast<quint32>(bank + 1));
        for (int v = 0; v < sim.Map().Banks().at(bank).voices; ++v) {
            QByteArray data = sim.VoiceData(bank, v);
            for (char& byte : data)
                byte = static_cast<char>(random.bounded(0x80));
            QVERIFY(sim.SetVoiceData(bank, v, data));
        }
    }
    void compareBank(int bank)
    {
        for (int v = 0; v < sim.Map().Banks().at(bank).voices; ++v)
            QVERIFY2(consoleVoice(bank, v) == sim.VoiceData(bank, v),
                     qPrintable(QStringLiteral("bank %1 voice %2").arg(bank).arg(v)));
    }
    // The replies to the first request of a bank list, without handing them to the engine.
    QList<QByteArray> firstReply(int list)
    {
        bulk().BulkReq(list, -1);
        return sim.TakeOutput();
    }
};

QByteArray identityReply(uint8_t device, uint8_t family)
{
    QByteArray reply = QByteArray::fromHex("F07E00060243004100060000007FF7");
    reply[2] = static_cast<char>(device);
    reply[8] = static_cast<char>(family);
    return reply;
}

} // namespace

class TestBulk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void recognisesIdentityReply_data();
    void recognisesIdentityReply();
    void receivesBankIntoVoiceMemory_data();
    void receivesBankIntoVoiceMemory();
    void receivesPresetVoices();
    void receivesEditBufferOfEachKind_data();
    void receivesEditBufferOfEachKind();
    void receivesMultiAndCopiesItIntoEditBuffer();
    void requestsCarryTheInterval_data();
    void requestsCarryTheInterval();
    void reportsProgressCappedAndThrottled_data();
    void reportsProgressCappedAndThrottled();
    void reportsInjectedFaultAndStoresNothingMore_data();
    void reportsInjectedFaultAndStoresNothingMore();
    void ignoresShortAndUnterminatedMessages_data();
    void ignoresShortAndUnterminatedMessages();
    void dumpWhileIdleIsAnnouncedButNotStored();
    void ignoresVoiceOtherThanTheOneAsked();
    void refusesBrokenBulkLists_data();
    void refusesBrokenBulkLists();
    void walksEveryValueOfEachRangedByte_data();
    void walksEveryValueOfEachRangedByte();
};

void TestBulk::recognisesIdentityReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("family 34, all devices") << identityReply(0x7F, 0x34) << true;
    QTest::newRow("family 33, own device") << identityReply(0x00, 0x33) << true;
    QTest::newRow("other device") << identityReply(0x05, 0x34) << false;
    QTest::newRow("other family") << identityReply(0x7F, 0x35) << false;
    QTest::newRow("one byte longer") << identityReply(0x7F, 0x34) + QByteArray(1, '\xF7')
                                     << false;
    QTest::newRow("cut before its end") << identityReply(0x7F, 0x34).left(14) << false;
    QTest::newRow("first byte only") << QByteArray(1, '\xF0') << false;
}

void TestBulk::recognisesIdentityReply()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, accepted);
    Rig rig;
    QVERIFY(rig.start());
    QSignalSpy replies(&rig.bulk(), &CBulk::identityReplyRecieved);
    rig.feed(message);
    QCOMPARE(replies.count(), accepted ? 1 : 0);
}

void TestBulk::receivesBankIntoVoiceMemory_data()
{
    QTest::addColumn<int>("list");
    Rig rig;
    QVERIFY(rig.start());
    for (int list = 0; list < rig.bulk().GetBulkReqCategorySize(); ++list)
        QTest::newRow(qPrintable(rig.bulk().GetBulkReqCategoryName(list))) << list;
}

void TestBulk::receivesBankIntoVoiceMemory()
{
    QFETCH(int, list);
    Rig rig;
    QVERIFY(rig.start());
    // The installed set asks for each bank with the list of the same number.
    rig.scrambleBank(list);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkRcvProgressChanged);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    rig.bulk().BulkReq(list, -1);
    rig.pump();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    rig.compareBank(list);
}

void TestBulk::receivesPresetVoices()
{
    Rig rig;
    QVERIFY(rig.start());
    QVERIFY(rig.bulk().IsPresetMode());
    QList<int> presetBanks;
    for (int c = 0; c < rig.ctrl.GetLibCateNum(); ++c) {
        if (rig.ctrl.VceMem()->IsPresetVoiceCategory(static_cast<short>(c))) {
            presetBanks.append(c);
            rig.scrambleBank(c);
        }
    }
    QVERIFY(!presetBanks.isEmpty());
    rig.ctrl.m_bPresetVoiceStored = false;
    rig.bulk().PresetBulkReq(0, -1);
    rig.pump();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    for (int bank : presetBanks)
        rig.compareBank(bank);
    // The received presets are written to the cache.
    QVERIFY(rig.ctrl.m_bPresetVoiceStored);
}

void TestBulk::receivesEditBufferOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    Rig rig;
    QVERIFY(rig.start());
    for (int kind = 0; kind < rig.sim.Map().EditDumps().size(); ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
}

void TestBulk::receivesEditBufferOfEachKind()
{
    QFETCH(int, kind);
    Rig rig;
    QVERIFY(rig.start());
    rig.sim.SetEditBufferKind(kind);
    const SimMemoryMap::EditDump dump = rig.sim.Map().EditDumps().at(kind);
    QRandomGenerator random(static_cast<quint32>(kind + 7));
    for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks) {
        QByteArray data = rig.sim.EditBlock(block.type, block.address);
        for (char& byte : data)
            byte = static_cast<char>(random.bounded(0x80));
        QVERIFY(rig.sim.SetEditBlock(block.type, block.address, data));
    }
    rig.bulk().QuarnEditBuffBulkReq(-1);
    rig.pump();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    // Categories by the header that answered: 0E 0F 00, 0E 2F 00, 0E 1F 00.
    const QList<QByteArray> headers = {QByteArray::fromHex("0E0F00"),
                                       QByteArray::fromHex("0E2F00"),
                                       QByteArray::fromHex("0E1F00")};
    QCOMPARE(rig.bulk().GetEditBuffCategory(), int(headers.indexOf(dump.header.left(3))));
    for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks)
        QVERIFY2(rig.consoleEditBlock(block.type, block.address)
                     == rig.sim.EditBlock(block.type, block.address),
                 block.address.toHex().constData());
}

void TestBulk::receivesMultiAndCopiesItIntoEditBuffer()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    rig.bulk().MultiReq(-1);
    rig.pump();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    rig.compareBank(kFirstBank);
    // Voice 0 went on into the edit buffer.
    for (const SimMemoryMap::VoiceBlock& block : rig.sim.Map().BankLayout(kFirstBank).blocks)
        QVERIFY2(rig.consoleEditBlock(block.type, block.address)
                     == rig.sim.VoiceBlock(kFirstBank, 0, block.type, block.address),
                 block.address.toHex().constData());
}

void TestBulk::requestsCarryTheInterval_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("plain") << -1 << QByteArray::fromHex("0E0000") << QByteArray();
    QTest::newRow("interval 20") << 20 << QByteArray::fromHex("120000") << QByteArray(1, 0x14);
    QTest::newRow("interval low byte") << 0x114 << QByteArray::fromHex("120000")
                                       << QByteArray(1, 0x14);
}

void TestBulk::requestsCarryTheInterval()
{
    QFETCH(int, interval);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, data);
    Rig rig;
    QVERIFY(rig.start());
    rig.bulk().BulkReq(kFirstBank, interval);
    rig.pump();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    // One request per voice, each after the reply to the one before.
    QList<QByteArray> requests;
    for (const SimInstrument::Traffic& t : rig.sim.TrafficRecord()) {
        if (t.direction == SimInstrument::Direction::In && t.kind == SimInstrument::Kind::BulkRequest)
            requests.append(t.bytes);
    }
    QCOMPARE(requests.size(), rig.bulk().GetBulkReqTotalNum(kFirstBank));
    for (int v = 0; v < requests.size(); ++v) {
        address[2] = static_cast<char>(v);
        int length = 0;
        std::unique_ptr<unsigned char[]> expected(CMidiCtrl(&rig.ctrl, 0).PreProcessBulkRequest(
            0, reinterpret_cast<const unsigned char*>(address.constData()),
            reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<short>(data.size()), length));
        QCOMPARE(requests.at(v), QByteArray(reinterpret_cast<const char*>(expected.get()), length));
    }
}

void TestBulk::reportsProgressCappedAndThrottled_data()
{
    QTest::addColumn<int>("stepMs"); // clock advance per message handed in
    QTest::newRow("clock standing") << 0;
    QTest::newRow("short steps") << CBulk::kProgressInterval / 50;
    QTest::newRow("steps past the interval") << CBulk::kProgressInterval + 1;
}

void TestBulk::reportsProgressCappedAndThrottled()
{
    QFETCH(int, stepMs);
    Rig rig;
    QVERIFY(rig.start());
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkRcvProgressChanged);
    rig.bulk().BulkReq(kFirstBank, -1);
    rig.pump(stepMs);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toInt(), 100);
    // Reports before the end: only once time has passed, never more than one per interval,
    // rising and below 100.
    const qsizetype between = progress.count() - 1;
    QCOMPARE(between > 0, stepMs > 0);
    QVERIFY(between * (CBulk::kProgressInterval + 1) <= rig.now);
    int last = 0;
    for (qsizetype i = 0; i < between; ++i) {
        const int percent = progress.at(i).at(0).toInt();
        QVERIFY(percent >= last && percent <= 99);
        last = percent;
    }
}

void TestBulk::reportsInjectedFaultAndStoresNothingMore_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("blockRefused");
    QTest::addColumn<bool>("multi");
    QTest::newRow("checksum") << int(SimInstrument::Fault::WrongChecksum) << 1 << true << false;
    QTest::newRow("byte count") << int(SimInstrument::Fault::WrongByteCount) << 2 << true
                                << false;
    QTest::newRow("block missing") << int(SimInstrument::Fault::MissingBlock) << 3 << false
                                   << false;
    QTest::newRow("block twice") << int(SimInstrument::Fault::ExtraBlock) << 3 << false << false;
    QTest::newRow("multi block missing") << int(SimInstrument::Fault::MissingBlock) << 3 << false
                                         << true;
    QTest::newRow("multi checksum") << int(SimInstrument::Fault::WrongChecksum) << 1 << true
                                    << true;
}

void TestBulk::reportsInjectedFaultAndStoresNothingMore()
{
    QFETCH(int, fault);
    QFETCH(int, code);
    QFETCH(bool, blockRefused);
    QFETCH(bool, multi);
    Rig rig;
    QVERIFY(rig.start());
    const QByteArray before0 = rig.consoleVoice(kFirstBank, 0);
    const QByteArray before1 = rig.consoleVoice(kFirstBank, 1);
    rig.scrambleBank(kFirstBank);
    rig.sim.SetFaultBlock(1);
    rig.sim.SetFault(static_cast<SimInstrument::Fault>(fault), 1);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    if (multi)
        rig.bulk().MultiReq(-1);
    else
        rig.bulk().BulkReq(kFirstBank, -1);
    rig.pump();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), code);
    // The walk stops; nothing of the next voice arrives.
    QCOMPARE(rig.bulk().GetState(), uint32_t(multi ? CBulk::kMultiRequest : CBulk::kBankRequest));
    QVERIFY(rig.bulk().IsBulkReceiveError());
    QCOMPARE(rig.consoleVoice(kFirstBank, 1), before1);
    if (blockRefused) {
        const SimMemoryMap::VoiceBlock block = rig.sim.Map().BankLayout(kFirstBank).blocks.at(1);
        const int size = static_cast<int>(rig.sim.Map().BlockSize(block.block));
        QCOMPARE(rig.consoleVoice(kFirstBank, 0).mid(block.offset, size),
                 before0.mid(block.offset, size));
    }
    // A new request clears the error and receives the bank.
    rig.bulk().BulkReq(kFirstBank, -1);
    rig.pump();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    rig.compareBank(kFirstBank);
}

void TestBulk::ignoresShortAndUnterminatedMessages_data()
{
    QTest::addColumn<int>("cut");     // bytes kept of the data dump; -1 drops its F7 only
    QTest::addColumn<bool>("noEnd");  // the F7 is replaced, not cut
    QTest::newRow("status byte only") << 1 << false;
    QTest::newRow("shorter than the template") << 4 << false;
    QTest::newRow("cut inside the data") << 14 << false;
    QTest::newRow("end byte missing") << -1 << false;
    QTest::newRow("end byte replaced") << 0 << true;
}

void TestBulk::ignoresShortAndUnterminatedMessages()
{
    QFETCH(int, cut);
    QFETCH(bool, noEnd);
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    const QList<QByteArray> reply = rig.firstReply(kFirstBank);
    QVERIFY(reply.size() > 2);
    QByteArray broken = reply.at(1);
    if (noEnd)
        broken.back() = 0x00;
    else
        broken = cut < 0 ? broken.chopped(1) : broken.left(cut);
    QSignalSpy received(&rig.bulk(), &CBulk::bulkRecieved);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    rig.feed(reply.at(0));
    rig.feed(broken);
    QCOMPARE(received.count(), 1);
    QCOMPARE(errors.count(), 0);
    // The walk goes on as if the message had not come.
    for (qsizetype i = 1; i < reply.size(); ++i)
        rig.feed(reply.at(i));
    rig.pump();
    QCOMPARE(errors.count(), 0);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    rig.compareBank(kFirstBank);
}

void TestBulk::dumpWhileIdleIsAnnouncedButNotStored()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    const QList<QByteArray> reply = rig.firstReply(kFirstBank);
    rig.bulk().StopRequests();
    const QByteArray before = rig.consoleVoice(kFirstBank, 0);
    QSignalSpy received(&rig.bulk(), &CBulk::bulkRecieved);
    for (const QByteArray& message : reply)
        rig.feed(message);
    QCOMPARE(received.count(), reply.size());
    QCOMPARE(rig.consoleVoice(kFirstBank, 0), before);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
}

void TestBulk::ignoresVoiceOtherThanTheOneAsked()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    for (const QByteArray& message : rig.firstReply(kFirstBank))
        rig.feed(message);
    const QList<QByteArray> asked = rig.sim.TakeOutput();
    QCOMPARE(rig.port.messages.size(), 2);
    // Voice 0 comes again, with other data, while voice 1 is awaited: its header and footer are
    // ignored, its blocks not stored, and no request follows.
    const QByteArray stored = rig.consoleVoice(kFirstBank, 0);
    QVERIFY(rig.sim.SetVoiceData(kFirstBank, 0, rig.sim.VoiceData(kFirstBank, 1)));
    rig.sim.Write(rig.port.messages.at(0));
    const QList<QByteArray> repeated = rig.sim.TakeOutput();
    QVERIFY(!repeated.isEmpty());
    for (const QByteArray& message : repeated)
        rig.feed(message);
    QCOMPARE(rig.consoleVoice(kFirstBank, 0), stored);
    QCOMPARE(rig.port.messages.size(), 2);
    // The asked voice still completes the step.
    for (const QByteArray& message : asked)
        rig.feed(message);
    QCOMPARE(rig.consoleVoice(kFirstBank, 1), rig.sim.VoiceData(kFirstBank, 1));
    QCOMPARE(rig.port.messages.size(), 3);
}

// The controller fixture's bulk lists: one pattern each and one list of one entry.
void TestBulk::refusesBrokenBulkLists_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<bool>("built");
    QTest::newRow("as installed") << QByteArrayList() << QByteArrayList() << true;
    QTest::newRow("number position outside the address")
        << QByteArrayList {"0E007F,2,0"} << QByteArrayList {"0E007F,3,0"} << false;
    QTest::newRow("range end below its start")
        << QByteArrayList {"0=0,0E0000,0E0000,0E007F,1"}
        << QByteArrayList {"0=0,0E0000,0E0100,0E007F,1"} << false;
    QTest::newRow("address shorter than its type's")
        << QByteArrayList {"0E007F,1"} << QByteArrayList {"0E00,1"} << false;
    QTest::newRow("unknown MIDI type")
        << QByteArrayList {"0=0,0E0000,0E0000,0E007F,1"}
        << QByteArrayList {"0=9,0E0000,0E0000,0E007F,1"} << false;
    QTest::newRow("footer section missing") << QByteArrayList {"[hooter]"}
                                            << QByteArrayList {"[hoofer]"} << false;
    QTest::newRow("time-out missing") << QByteArrayList {"time_out="}
                                      << QByteArrayList {"timeout="} << false;
    QTest::newRow("more entries counted than given")
        << QByteArrayList {"name=User\r\nsize=1"} << QByteArrayList {"name=User\r\nsize=2"}
        << false;
}

void TestBulk::refusesBrokenBulkLists()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(bool, built);
    Installation installation(from, to);
    CPrmCtrl ctrl(nullptr);
    QCOMPARE(ctrl.CreatePrmCtrl(0), built);
    if (built) {
        QCOMPARE(ctrl.Bulk()->GetBulkReqCategorySize(), 1);
        QCOMPARE(ctrl.Bulk()->GetBulkReqCategoryName(0), QStringLiteral("User"));
        QCOMPARE(ctrl.Bulk()->GetBulkReqTotalNum(0), 128);
        QCOMPARE(ctrl.GetBulkReqTimeOut(), 3000);
    }
}

void TestBulk::walksEveryValueOfEachRangedByte_data()
{
    QTest::addColumn<QByteArray>("entry");     // fixed address, range start, range end
    QTest::addColumn<int>("interval");
    QTest::addColumn<QByteArrayList>("asked"); // addresses of the requests, in order
    QTest::addColumn<QByteArray>("data");
    const QByteArrayList middle {"300000", "300100", "300200", "300300"};
    QTest::newRow("middle byte") << QByteArray("300000,300000,300300") << -1 << middle
                                 << QByteArray();
    QTest::newRow("middle byte with interval")
        << QByteArray("300000,300000,300300") << 20
        << QByteArrayList {"120000", "120100", "120200", "120300"} << QByteArray(1, 0x14);
    QTest::newRow("last byte then first")
        << QByteArray("000000,000001,010002") << -1
        << QByteArrayList {"000001", "000002", "000000", "010000"} << QByteArray();
    QTest::newRow("zero address keeps the plain form")
        << QByteArray("000000,000000,000000") << 20 << QByteArrayList {"000000"}
        << QByteArray();
    QTest::newRow("single address takes the start's bits")
        << QByteArray("300000,000005,000005") << -1 << QByteArrayList {"300005"}
        << QByteArray();
}

// Plain entries: each reply is stored and lets the walk send the next request at once.
void TestBulk::walksEveryValueOfEachRangedByte()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, interval);
    QFETCH(QByteArrayList, asked);
    QFETCH(QByteArray, data);
    Installation installation({"0=0,0E0000,0E0000,0E007F,1"}, {"0=0," + entry + ",0"});
    CPrmCtrl ctrl(nullptr);
    QVERIFY(ctrl.CreatePrmCtrl(0));
    RecordingPort port;
    ctrl.SetMIDI(&port, 0);
    CBulk& bulk = *ctrl.Bulk();
    QCOMPARE(bulk.GetBulkReqTotalNum(0), asked.size());
    QSignalSpy progress(&bulk, &CBulk::bulkRcvProgressChanged);
    bulk.BulkReq(0, interval);
    const unsigned char value = 0x01;
    for (qsizetype i = 0; i < asked.size(); ++i) {
        QCOMPARE(port.messages.size(), i + 1);
        const QByteArray address = QByteArray::fromHex(asked.at(i));
        int length = 0;
        std::unique_ptr<unsigned char[]> expected(CMidiCtrl(&ctrl, 0).PreProcessBulkRequest(
            0, reinterpret_cast<const unsigned char*>(address.constData()),
            reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<short>(data.size()), length));
        QCOMPARE(port.messages.at(i).toHex(),
                 QByteArray(reinterpret_cast<const char*>(expected.get()), length).toHex());
        QVERIFY(progress.isEmpty());
        std::unique_ptr<unsigned char[]> reply(CMidiCtrl(&ctrl, 0).PreProcessBulkOut(
            0, reinterpret_cast<const unsigned char*>(address.constData()), &value, 1, length));
        QVERIFY(reply);
        bulk.MidiRecieve(reply.get(), length);
    }
    QCOMPARE(port.messages.size(), asked.size());
    QCOMPARE(bulk.GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 100);
}

QTEST_GUILESS_MAIN(TestBulk)
#include "tst_bulk.moc"
