// Bulk engine against the simulated instrument on the installed definition set: identity, bank,
// preset, edit-buffer and multi receives, injected faults, and malformed messages; sends of the
// edit buffer, stored voices, banks and the multi, pacing, progress, the multiple-bulk job and
// stopping. Byte-level send cases run on the controller fixture.
#include "blkrecords.h"
#include "bulk.h"
#include "corefoundation.h"
#include "installedbundle.h"
#include "installedmodel.h"
#include "libraryfile.h"
#include "midictrl.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "simport.h"
#include "siminstrument.h"
#include "utilities.h"
#include "vcemem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// Category of the first bank list and of the preset voices in the installed set.
constexpr int kFirstBank = 0;

// The installed definition set in a temporary plug-in bundle, a controller built on it, and the
// simulated instrument on its port, both reading the bundle's copy. `appended` is added to the
// copy's main definition file. Replies are handed to the engine by pump().
struct Rig {
    // Members are built in this order and destroyed in reverse. The folder is taken from the
    // bundle and the port refers to the simulator, so each has to follow what it uses. The
    // controller comes after the port whose pointer it is given, and so is gone before the port
    // is.
    TInstalledBundle bundle;
    QString folder = bundle.folder;
    SimInstrument sim;
    SimPort port {sim};
    CPrmCtrl ctrl {nullptr};
    qint64 now = 0;

    explicit Rig(const QByteArray& appended = {})
    {
        // The text is added before start(), where both the simulator and the controller read the
        // definition files. For the same reason a test that changes the bundle in another way has
        // to do so between building the rig and calling start().
        if (!appended.isEmpty())
            bundle.append(QStringLiteral("VEKT5_7.tpm"), appended);
    }

    // Loads the simulator and builds the controller from the same definition files. It returns
    // false as soon as one of the two fails, and the port and the clock are then left unset, so
    // callers check the result before they use the engine.
    bool start()
    {
        if (!sim.Load(folder))
            return false;
        if (!ctrl.CreatePrmCtrl(0))
            return false;
        ctrl.SetMIDI(&port, 0);
        // The engine reads its time from `now`, which moves only in pump(), so the throttling of
        // reports does not depend on the speed of the machine. The lambda holds the address of
        // this rig, which therefore must stay where it is.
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
        // Feeding a batch can make the engine send its next request, and the simulator's answer to
        // that is what the next TakeOutput() returns. The loop thus runs through a whole bank and
        // ends when a batch brings no further reply. The clock advances before each message, so
        // the engine sees the new time while it handles it.
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& message : out) {
                now += stepMs;
                feed(message);
            }
        }
    }

    QByteArray consoleVoice(int category, int voice) const
    {
        // The cast is needed because the voice memory is reached through a non-const accessor;
        // nothing is written here. An absent voice gives an empty array, so a test that compares
        // two voices should make sure that one of them has data.
        int size = 0;
        const uint8_t* image = const_cast<CPrmCtrl&>(ctrl).VceMem()->GetVoiceMem(
            static_cast<short>(category), static_cast<short>(voice), &size);
        return image ? QByteArray(reinterpret_cast<const char*>(image), size) : QByteArray();
    }
    QByteArray consoleEditBlock(int type, const QByteArray& address)
    {
        // GetBlk takes a pointer to writable bytes, so it gets a copy of the address. The result
        // is a copy of the block's edit data, or an empty array when the controller finds no block
        // for this type and address.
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
        // The seed depends on the bank alone, so each run gives the same data. The voices draw on
        // one running sequence, which makes neighbouring voices differ, and a voice stored in the
        // wrong slot is then noticed.
        QRandomGenerator random(static_cast<quint32>(bank + 1));
        for (int v = 0; v < sim.Map().Banks().at(bank).voices; ++v) {
            QByteArray data = sim.VoiceData(bank, v);
            for (char& byte : data)
                byte = static_cast<char>(random.bounded(0x80));
            // A failed QVERIFY leaves only this helper. The test function that called it runs on,
            // though the test is already marked as failed.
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
        // BulkReq writes the first request at once and the simulator answers it through its output
        // list. Taking that list here leaves the engine waiting, so that the test can hand in the
        // messages one by one, change them or leave them out.
        bulk().BulkReq(list, -1);
        return sim.TakeOutput();
    }

    // Fills a stored voice of the console with 7-bit bytes of its own.
    void scrambleConsoleVoice(int category, int voice)
    {
        int size = 0;
        // The pointer leads straight into the controller's voice memory, so the bytes written
        // below are the stored voice itself and are what a later send picks up.
        uint8_t* image = ctrl.GetVoiceMem(static_cast<short>(category), static_cast<short>(voice),
                                          &size);
        QVERIFY(image && size > 0);
        // The seed differs for each pair of category and voice as long as a category has no more
        // than 1000 voices: category 2, voice 31 gives 2042, and category 1, voice 31 gives 1042.
        QRandomGenerator random(static_cast<quint32>(category * 1000 + voice + 11));
        for (int i = 0; i < size; ++i)
            image[i] = static_cast<uint8_t>(random.bounded(0x80));
    }
    // The first stored category holding voices of kind `kind`.
    int categoryOfKind(int kind)
    {
        // Compares the `tmpl` value of each category with the kind and takes the first match.
        // Without a match the result is -1, which callers have to rule out before they use it as
        // an index.
        for (int c = 0; c < ctrl.GetLibCateNum(); ++c) {
            if (ctrl.GetLibCateInfoAll(static_cast<short>(c)).tmpl == kind)
                return c;
        }
        return -1;
    }
    // The instrument's edit buffer holds the blocks of `voice` laid out as a voice of `kind`.
    void compareEditBuffer(int kind, const QByteArray& voice)
    {
        // The dump layout of the kind gives the type and address of each block together with its
        // offset in a stored voice. The simulator's block is compared with the slice of the voice
        // at that offset, so bytes of the voice that no block covers are not checked.
        const SimMemoryMap::EditDump dump = sim.Map().EditDumps().at(kind);
        // An empty voice would make each slice below empty too, and a comparison with a block that
        // is also empty would pass without testing anything.
        QVERIFY(!voice.isEmpty());
        for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks)
            QVERIFY2(sim.EditBlock(block.type, block.address)
                         == voice.mid(block.offset, sim.Map().BlockSize(block.block)),
                     block.address.toHex().constData());
    }
    // Ticks of the console's bulk timer until the job is done; the number of ticks.
    int runSend()
    {
        // The call that returns false is not counted. A job of 27 messages whose first has already
        // gone gives 26: one tick for each remaining message, and then the call that ends the job.
        int ticks = 0;
        while (bulk().ContinueSend())
            ++ticks;
        return ticks;
    }
};

// A storage frame for bulk-out category 0 around a multiple-bulk job.
const QByteArray kStorageFrames = "[multiple_bulk_control]\r\nWaitTime=0\r\n"
                                  "header0=0,0E7F00,0E7F00,0E7F00,0\r\n"
                                  "footer0=0,0F7F00,0F7F00,0F7F00,0\r\n";

// The controller fixture with `from` replaced by `to`, built, and a recording port on it.
struct FixtureRig {
    // The installation is declared first because the controller reads its files when it is built
    // in the constructor body.
    Installation installation;
    CPrmCtrl ctrl {nullptr};
    RecordingPort port;
    bool built = false;

    explicit FixtureRig(const QByteArrayList& from = {}, const QByteArrayList& to = {})
        : installation(from, to)
    {
        // The result is kept and not checked here, since a constructor cannot fail a test. Each
        // test verifies `built` before it uses the engine.
        built = ctrl.CreatePrmCtrl(0);
        ctrl.SetMIDI(&port, 0);
    }
    CBulk& bulk() { return *ctrl.Bulk(); }
    // Address bytes of each message written, as hex.
    QByteArrayList addresses() const
    {
        // The three address bytes start at index 7 of a message in the fixture's dump format. They
        // are written in upper case to match the expected lists, which are compared as text.
        QByteArrayList out;
        for (const QByteArray& message : port.messages)
            out.append(message.mid(7, 3).toHex().toUpper());
        return out;
    }
    QByteArray dump(const char* address, const QByteArray& data)
    {
        const QByteArray adrs = QByteArray::fromHex(address);
        int length = 0;
        // The expected message is built by the controller's own MIDI code, so the tests compare
        // the choice of address and data and not the framing bytes. The returned array belongs to
        // the caller, and its length comes back through `length`.
        std::unique_ptr<unsigned char[]> message(CMidiCtrl(&ctrl, 0).PreProcessBulkOut(
            0, reinterpret_cast<const unsigned char*>(adrs.constData()),
            reinterpret_cast<const unsigned char*>(data.constData()),
            static_cast<short>(data.size()), length));
        return QByteArray(reinterpret_cast<const char*>(message.get()), length);
    }
    int runSend()
    {
        // Counts as the helper of the other rig does: the final call, which returns false, is left
        // out.
        int ticks = 0;
        while (bulk().ContinueSend())
            ++ticks;
        return ticks;
    }
};

using Reports = QList<QPair<int, int>>;
Reports reports(const QSignalSpy& spy)
{
    Reports out;
    // Turns the recorded arguments into pairs of percentage and segment number, so that whole
    // series of reports can be compared at once.
    for (const QList<QVariant>& args : spy)
        out.append({args.at(0).toInt(), args.at(1).toInt()});
    return out;
}

QByteArray identityReply(uint8_t device, uint8_t family)
{
    // Index 2 holds the device number and index 8 the family byte, and both are overwritten for
    // the case at hand. The reply is 15 bytes long and ends in F7, so keeping 14 bytes in the "cut
    // before its end" row removes just that end byte.
    QByteArray reply = QByteArray::fromHex("F07E00060243004100060000007FF7");
    reply[2] = static_cast<char>(device);
    reply[8] = static_cast<char>(family);
    return reply;
}

} // namespace

class TestBulk : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode moves the writable standard locations away from the user's own, so that what
    // is stored there during a run does not touch the user's data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void recognisesIdentityReply_data();
    void recognisesIdentityReply();
    void receivesBankIntoVoiceMemory_data();
    void receivesBankIntoVoiceMemory();
    void receivesPresetVoices();
    void receivesEditBufferOfEachKind_data();
    void receivesEditBufferOfEachKind();
    void anEditBufferRequestLeavesTheEditBufferUntilItsAnswer_data();
    void anEditBufferRequestLeavesTheEditBufferUntilItsAnswer();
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

    void sendsEditBufferOfEachKind_data();
    void sendsEditBufferOfEachKind();
    void sendsStoredVoiceIntoEditBuffer_data();
    void sendsStoredVoiceIntoEditBuffer();
    void sendsWholeBankIntoInstrument_data();
    void sendsWholeBankIntoInstrument();
    void sendsMultiThenPartStatusAgain();
    void sendsBanksAsOneMultipleBulkJob();
    void pacesOneMessagePerTickFirstAtOnce_data();
    void pacesOneMessagePerTickFirstAtOnce();
    void multipleBulkJobFramesCategoriesOnce();
    void reportsSegmentsWhileCategoriesAreQueued();
    void sendsEachInstanceOfRangedEditBufferEntry();
    void selectMessagesGoBeforeTheVoice_data();
    void selectMessagesGoBeforeTheVoice();
    void storedVoiceEndsWithItsParameterChanges();
    void voiceNumberRidesInDumpFormatOfAnAddressAlone();
    void secondSendAppendsAndStartsOver();
    void sendsLibraryFileVoiceIntoEditBuffer_data();
    void sendsLibraryFileVoiceIntoEditBuffer();
    void sendsTheNativeBlockAtTheInstrumentsSizeWhicheverBoardIsSelected_data();
    void sendsTheNativeBlockAtTheInstrumentsSizeWhicheverBoardIsSelected();
    void stopRequestsEndsTheSendJob_data();
    void stopRequestsEndsTheSendJob();
    void emptySendJobEndsAtOnce_data();
    void emptySendJobEndsAtOnce();
    void receiverMayStartOrStopJobsFromReports_data();
    void receiverMayStartOrStopJobsFromReports();
};

void TestBulk::recognisesIdentityReply_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("accepted");
    // Device number 7F addresses all devices in MIDI's universal messages, so the reply is
    // accepted although the engine runs as device 0.
    QTest::newRow("family 34, all devices") << identityReply(0x7F, 0x34) << true;
    QTest::newRow("family 33, own device") << identityReply(0x00, 0x33) << true;
    QTest::newRow("other device") << identityReply(0x05, 0x34) << false;
    QTest::newRow("other family") << identityReply(0x7F, 0x35) << false;
    // This message still ends in F7, so it is its length alone that has to make the engine turn it
    // down.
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
    // A rig is started just to learn the lists of the installed set: the rows follow that set and
    // need no change when a list is added to it.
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
    // An interval of -1 asks for the plain request form, without an interval byte. The call sends
    // the request for the first voice only; the others follow from within pump(), each set off by
    // the end of the reply before it.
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
    // The test depends on the engine offering a preset request, so this is checked before anything
    // is asked for.
    QVERIFY(rig.bulk().IsPresetMode());
    QList<int> presetBanks;
    for (int c = 0; c < rig.ctrl.GetLibCateNum(); ++c) {
        if (rig.ctrl.VceMem()->IsPresetVoiceCategory(static_cast<short>(c))) {
            presetBanks.append(c);
            rig.scrambleBank(c);
        }
    }
    QVERIFY(!presetBanks.isEmpty());
    // The flag is cleared first, so that finding it set at the end can only come from this receive
    // and not from a cache that was already there.
    rig.ctrl.m_bPresetVoiceStored = false;
    rig.bulk().PresetBulkReq(0, -1);
    rig.pump();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    // One request covers all preset categories, so each of those scrambled above is compared and
    // not just the first.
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
    // The kind set here decides which header the simulator answers with. The engine's request does
    // not name a kind, so it has to learn it from the answer.
    rig.sim.SetEditBufferKind(kind);
    const SimMemoryMap::EditDump dump = rig.sim.Map().EditDumps().at(kind);
    QRandomGenerator random(static_cast<quint32>(kind + 7));
    for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks) {
        // The present block is read only for its size: each of its bytes is replaced before it is
        // written back. Random contents make sure that the data compared at the end came through
        // the receive.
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
    // The position in the list is the expected category, so a dump whose header starts with 0E 2F
    // 00 has to give 1. An unlisted header would give -1 here.
    QCOMPARE(rig.bulk().GetEditBuffCategory(), int(headers.indexOf(dump.header.left(3))));
    // The edit buffer holds a received voice of that kind, not a stored voice.
    short k = 0, category = 0, number = 0;
    QCOMPARE(rig.ctrl.GetEditBufferInfo(k, category, number), 1);
    QCOMPARE(int(k), rig.bulk().GetEditBuffCategory());
    for (const SimMemoryMap::VoiceBlock& block : dump.blocks.blocks)
        QVERIFY2(rig.consoleEditBlock(block.type, block.address)
                     == rig.sim.EditBlock(block.type, block.address),
                 block.address.toHex().constData());
}

void TestBulk::anEditBufferRequestLeavesTheEditBufferUntilItsAnswer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("received"); // the edit buffer holds a received voice, else a stored one
    // Three kinds with two origins each make six rows.
    for (int kind = 0; kind < 3; ++kind) {
        for (const bool received : {false, true}) {
            QTest::addRow("kind %d, a %s voice", kind, received ? "received" : "stored")
                << kind << received;
        }
    }
}

// Until the answer's header comes, the edit buffer still holds its voice whole: its kind and
// origin stay, so that a project saved meanwhile, or after a request never answered, holds that
// voice as what it is (a kind of none would make the project unloadable).
void TestBulk::anEditBufferRequestLeavesTheEditBufferUntilItsAnswer()
{
    QFETCH(int, kind);
    QFETCH(bool, received);
    Rig rig;
    QVERIFY(rig.start());
    if (received) {
        rig.sim.SetEditBufferKind(kind);
        rig.bulk().QuarnEditBuffBulkReq(-1);
        rig.pump();
    } else {
        const int category = rig.categoryOfKind(kind);
        QVERIFY(category >= 0);
        // The last argument limits the copy to the edit data. Voice 1 is used instead of 0 so that
        // the number kept in the origin differs from the zero a reset would leave.
        QVERIFY(rig.ctrl.CopyToEditBuff(static_cast<short>(category), 1, false));
        // As the console marks a voice it put into the edit buffer.
        rig.ctrl.m_editBufferOrigin = {static_cast<short>(kind), static_cast<short>(category), 1};
    }
    short kindBefore = 0, categoryBefore = 0, numberBefore = 0;
    const int before = rig.ctrl.GetEditBufferInfo(kindBefore, categoryBefore, numberBefore);
    QCOMPARE(before, received ? 1 : 0);

    // The answer is of another kind than the voice now held, with kind 2 followed by kind 0. If
    // both were the same, a kind changed too early, at the request, would go unnoticed.
    const int answered = (kind + 1) % 3;
    rig.sim.SetEditBufferKind(answered);
    rig.bulk().QuarnEditBuffBulkReq(-1);
    // The request has been written and the simulator's answer is waiting, but nothing has been fed
    // to the engine yet. This is the moment at which the old kind, category and number must still
    // stand.
    short k = 0, c = 0, n = 0;
    QCOMPARE(rig.ctrl.GetEditBufferInfo(k, c, n), before);
    QCOMPARE(QList<short>({k, c, n}), QList<short>({kindBefore, categoryBefore, numberBefore}));

    rig.pump();
    QCOMPARE(rig.ctrl.GetEditBufferInfo(k, c, n), 1);
    QCOMPARE(int(k), answered);
}

void TestBulk::receivesMultiAndCopiesItIntoEditBuffer()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    // The multi request fetches the bank and then carries on to the edit buffer, so both
    // destinations are compared below. An idle state after pump() shows that this further step has
    // ended as well.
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
    // The plain form asks at address 0E 00 00 with no data. With an interval the first address
    // byte becomes 12 and the interval travels as one data byte.
    QTest::newRow("plain") << -1 << QByteArray::fromHex("0E0000") << QByteArray();
    QTest::newRow("interval 20") << 20 << QByteArray::fromHex("120000") << QByteArray(1, 0x14);
    // Only the low byte of the interval goes out: 0x114 is 276, and its low byte 0x14 is the same
    // 20 as in the row above.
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
    // The simulator's record holds traffic in both directions, so it is narrowed down to the bulk
    // requests that reached it.
    for (const SimInstrument::Traffic& t : rig.sim.TrafficRecord()) {
        if (t.direction == SimInstrument::Direction::In && t.kind == SimInstrument::Kind::BulkRequest)
            requests.append(t.bytes);
    }
    QCOMPARE(requests.size(), rig.bulk().GetBulkReqTotalNum(kFirstBank));
    for (int v = 0; v < requests.size(); ++v) {
        // The last address byte carries the voice number, so the request for voice 5 goes to 0E 00
        // 05, or to 12 00 05 with an interval. The other two bytes stay as the row gives them.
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
    // With this small step many messages pass between two reports, whereas the next row moves the
    // clock past the interval with each message. Both the throttled and the unthrottled path are
    // thus taken.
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
    // With a standing clock the final 100 has to be the only report. As soon as the clock moves at
    // all, at least one report before the end is expected.
    QCOMPARE(between > 0, stepMs > 0);
    // A report needs more than the interval to have passed since the last one, which is at least
    // kProgressInterval + 1 ms. Three reports before the end thus need three times that, and the
    // clock cannot have run for less.
    QVERIFY(between * (CBulk::kProgressInterval + 1) <= rig.now);
    int last = 0;
    for (qsizetype i = 0; i < between; ++i) {
        const int percent = progress.at(i).at(0).toInt();
        // The same percentage may come twice, but it never falls, and 100 is kept for the end of
        // the job.
        QVERIFY(percent >= last && percent <= 99);
        last = percent;
    }
}

void TestBulk::reportsInjectedFaultAndStoresNothingMore_data()
{
    // The expected codes are 1 for a wrong checksum, 2 for a wrong byte count and 3 for a wrong
    // number of blocks. `blockRefused` marks the faults that spoil a dump itself, whose data must
    // then stay out of the voice memory. For a missing or doubled block the test makes no claim
    // about voice 0.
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
    // Both voices are copied before the request, as the console has them. Scrambling the bank
    // changes only the simulator, so a block stored in spite of the fault would differ from these
    // copies.
    const QByteArray before0 = rig.consoleVoice(kFirstBank, 0);
    const QByteArray before1 = rig.consoleVoice(kFirstBank, 1);
    rig.scrambleBank(kFirstBank);
    // The fault hits block 1 of the dump, the same block whose range is checked further down.
    // Block 0 comes before it and may already have been stored.
    rig.sim.SetFaultBlock(1);
    rig.sim.SetFault(static_cast<SimInstrument::Fault>(fault), 1);
    QSignalSpy errors(&rig.bulk(), &CBulk::bulkRcvErrorOccurred);
    if (multi)
        rig.bulk().MultiReq(-1);
    else
        rig.bulk().BulkReq(kFirstBank, -1);
    rig.pump();
    QCOMPARE(errors.count(), 1);
    // The state remains that of the request after an error and does not return to idle. The error
    // is read through IsBulkReceiveError(), so code that waits for the idle state alone would miss
    // a failed receive.
    QCOMPARE(errors.at(0).at(0).toInt(), code);
    // The walk stops; nothing of the next voice arrives.
    QCOMPARE(rig.bulk().GetState(), uint32_t(multi ? CBulk::kMultiRequest : CBulk::kBankRequest));
    QVERIFY(rig.bulk().IsBulkReceiveError());
    // Voice 1 is asked for only after voice 0 is complete, so its memory must be as it was before
    // the request.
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
    // The count is still the one from the first attempt: the simulator's fault does not come
    // again, and the earlier error does not carry over into the new request.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    rig.compareBank(kFirstBank);
}

void TestBulk::ignoresShortAndUnterminatedMessages_data()
{
    // A `cut` of 0 is used only together with `noEnd`, where it has no effect because the message
    // keeps its length.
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
    // Message 0 is the header and the last one the footer, so there must be at least three for
    // message 1 to be a data dump.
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
    // Only the header has been announced. The broken message gives neither an announcement nor an
    // error, so a receiver is not told of it.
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
    // The request is made only to get valid messages from the simulator. StopRequests() then
    // returns the engine to idle before any of them is handed in.
    const QList<QByteArray> reply = rig.firstReply(kFirstBank);
    rig.bulk().StopRequests();
    const QByteArray before = rig.consoleVoice(kFirstBank, 0);
    QSignalSpy received(&rig.bulk(), &CBulk::bulkRecieved);
    for (const QByteArray& message : reply)
        rig.feed(message);
    // Each message is announced, header and footer included, although none of them is stored.
    QCOMPARE(received.count(), reply.size());
    QCOMPARE(rig.consoleVoice(kFirstBank, 0), before);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
}

void TestBulk::ignoresVoiceOtherThanTheOneAsked()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleBank(kFirstBank);
    // The whole reply for voice 0 goes in, which makes the engine ask for voice 1. That reply is
    // held back in `asked`, and two requests have been written so far.
    for (const QByteArray& message : rig.firstReply(kFirstBank))
        rig.feed(message);
    const QList<QByteArray> asked = rig.sim.TakeOutput();
    QCOMPARE(rig.port.messages.size(), 2);
    // Voice 0 comes again, with other data, while voice 1 is awaited: its header and footer are
    // ignored, its blocks not stored, and no request follows.
    const QByteArray stored = rig.consoleVoice(kFirstBank, 0);
    // Voice 0 of the simulator takes the data of voice 1, so that a repeated dump stored by
    // mistake would change the console's copy.
    QVERIFY(rig.sim.SetVoiceData(kFirstBank, 0, rig.sim.VoiceData(kFirstBank, 1)));
    // The first request is given straight to the simulator and not through the port. The port's
    // message count therefore still tells only what the engine itself has sent.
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
    // The third request, for voice 2, shows that the unwanted reply has neither ended the walk nor
    // moved it on.
    QCOMPARE(rig.port.messages.size(), 3);
}

// The controller fixture's bulk lists: one pattern each and one list of one entry.
void TestBulk::refusesBrokenBulkLists_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<bool>("built");
    QTest::newRow("as installed") << QByteArrayList() << QByteArrayList() << true;
    // This section is optional: renaming it still lets the controller be built, only without
    // storage frames. It is the one change in the table that is accepted.
    QTest::newRow("without multiple-bulk control")
        << QByteArrayList {"[multiple_bulk_control]"} << QByteArrayList {"[multiple_bulk_off]"}
        << true;
    QTest::newRow("send category list missing") << QByteArrayList {"[bulk_out_list]"}
                                                 << QByteArrayList {"[bulk_out_lists]"} << false;
    // The first number counts the items that follow, so 2 promises an item number that the line
    // does not have.
    QTest::newRow("send category with an item number missing")
        << QByteArrayList {"0=Voices,1,0"} << QByteArrayList {"0=Voices,2,0"} << false;
    QTest::newRow("send item without its voice category")
        << QByteArrayList {"LibCateNo=0"} << QByteArrayList {"LibCateNr=0"} << false;
    QTest::newRow("edit-buffer entry with a short address")
        << QByteArrayList {"1=0,100000,100000,100300"} << QByteArrayList {"1=0,1000,100000,100300"}
        << false;
    QTest::newRow("parameter changes counted beyond their keys")
        << QByteArrayList {"blkSize=5\r\nsize=2"}
        << QByteArrayList {"blkSize=5\r\nParameterChangeSize=3\r\nsize=2"} << false;
    QTest::newRow("select list section missing") << QByteArrayList {"[EditBuffSelPrmChngList]"}
                                                 << QByteArrayList {"[EditBuffSel]"} << false;
    // The fixture defines a single MIDI type, number 0, so the select message of type 5 has no
    // format to be built with.
    QTest::newRow("select message of an unknown MIDI type")
        << QByteArrayList {"[EditBuffSelPrmChngList]\r\nsize=0\r\nmode=0\r\n"}
        << QByteArrayList {"[EditBuffSelPrmChngList]\r\nsize=1\r\n0=Sel0\r\n[Sel0]\r\n"
                           "waitTime=0\r\nsize=1\r\n0=5,00,1,07\r\n"}
        << false;
    // The position counts the address bytes from 0, so 2 is the last valid one for a three-byte
    // address and 3 lies just outside.
    QTest::newRow("number position outside the address")
        << QByteArrayList {"0E007F,2,0"} << QByteArrayList {"0E007F,3,0"} << false;
    // The middle byte would have to run from 01 down to 00, which is no range.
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
    // A broken bulk list does not merely disable bulk transfers: the creation of the whole
    // controller reports failure.
    QCOMPARE(ctrl.CreatePrmCtrl(0), built);
    if (built) {
        QCOMPARE(ctrl.Bulk()->GetBulkReqCategorySize(), 1);
        QCOMPARE(ctrl.Bulk()->GetBulkReqCategoryName(0), QStringLiteral("User"));
        // The entry runs from 0E 00 00 to 0E 00 7F, and a last byte from 00 to 7F makes 128
        // requests.
        QCOMPARE(ctrl.Bulk()->GetBulkReqTotalNum(0), 128);
        QCOMPARE(ctrl.GetBulkReqTimeOut(), 3000);
        // Two voices of a header, two dumps and a footer.
        QCOMPARE(ctrl.Bulk()->GetBulkOutCategorySize(), 1);
        QCOMPARE(ctrl.Bulk()->GetBulkOutCategoryName(0), QStringLiteral("Voices"));
        QCOMPARE(ctrl.Bulk()->GetBulkOutTotalNum(0), 8);
        const BULKOUTITEM item = ctrl.GetBulkOutEditBuffItemInfo(0);
        QCOMPARE(item.header.adrs.toHex(), QByteArray("0e0f00"));
        QCOMPARE(item.entries.size(), 2);
        // An item number outside the list gives an empty item, which callers can recognise by its
        // lack of entries.
        QVERIFY(ctrl.GetBulkOutEditBuffItemInfo(1).entries.isEmpty());
        // Of the two rows that build, only the unchanged fixture has the control section, so the
        // row name decides whether a storage header is expected.
        QCOMPARE(ctrl.Bulk()->IsBulkStrageHeader(0),
                 QByteArray(QTest::currentDataTag()) == "as installed");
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
    // Ranged bytes are walked one after another and not nested. The last byte runs over 01 and 02
    // while the others stay at their fixed value 00, and then the first byte runs over 00 and 01.
    // That makes 2 + 2 = 4 requests, with address 00 00 00 among them.
    QTest::newRow("last byte then first")
        << QByteArray("000000,000001,010002") << -1
        << QByteArrayList {"000001", "000002", "000000", "010000"} << QByteArray();
    // An address of all zeros is asked for without the interval byte even though an interval of 20
    // is given, so the expected data is empty.
    QTest::newRow("zero address keeps the plain form")
        << QByteArray("000000,000000,000000") << 20 << QByteArrayList {"000000"}
        << QByteArray();
    // The range has one value only, and its bits are combined with the fixed address: 30 00 00 and
    // 00 00 05 give 30 00 05.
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
    // The final 0 of the entry makes it a plain one, without header and footer around its dumps,
    // so a single data dump answers each request.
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
        // One more request than replies must be out at this point: the first is written by BulkReq
        // itself and each later one by the reply before it.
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
        // The answer is a dump of one byte at the address just asked for, built by the
        // controller's MIDI code so that its checksum and byte count are right.
        std::unique_ptr<unsigned char[]> reply(CMidiCtrl(&ctrl, 0).PreProcessBulkOut(
            0, reinterpret_cast<const unsigned char*>(address.constData()), &value, 1, length));
        QVERIFY(reply);
        bulk.MidiRecieve(reply.get(), length);
    }
    // The last reply must not set off another request. Instead it ends the job with the single
    // report of 100.
    QCOMPARE(port.messages.size(), asked.size());
    QCOMPARE(bulk.GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 100);
}

// ---------------------------------------------------------------------------------------------
// Sending

void TestBulk::sendsEditBufferOfEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("second"); // send the block store's second buffer
    for (int kind = 0; kind < 3; ++kind) {
        QTest::newRow(qPrintable(QStringLiteral("kind %1, edit data").arg(kind))) << kind << false;
        QTest::newRow(qPrintable(QStringLiteral("kind %1, second buffer").arg(kind))) << kind
                                                                                      << true;
    }
}

void TestBulk::sendsEditBufferOfEachKind()
{
    QFETCH(int, kind);
    QFETCH(bool, second);
    Rig rig;
    QVERIFY(rig.start());
    const int category = rig.categoryOfKind(kind);
    QVERIFY(category >= 0);
    rig.scrambleConsoleVoice(category, 0);
    rig.scrambleConsoleVoice(category, 1);
    // Voice 0 into every buffer of the block store, then voice 1 into the edit data only.
    QVERIFY(rig.ctrl.CopyToEditBuff(static_cast<short>(category), 0, true));
    QVERIFY(rig.ctrl.CopyToEditBuff(static_cast<short>(category), 1, false));
    // The simulator starts with another kind, so it shows the right one at the end only if the
    // header that was sent switched it.
    rig.sim.SetEditBufferKind((kind + 1) % 3);
    rig.bulk().BulkOutEditBufVce(static_cast<short>(kind), 0, second ? 1 : 0, category);
    rig.runSend();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(rig.sim.EditBufferKind(), kind);
    rig.compareEditBuffer(kind, rig.consoleVoice(category, second ? 0 : 1));
    // The edit buffer's origin is the kind sent.
    short k = 0, c = 0, n = 0;
    rig.ctrl.GetEditBufferInfo(k, c, n);
    QCOMPARE(int(k), kind);
}

void TestBulk::sendsStoredVoiceIntoEditBuffer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("voice");
    QTest::newRow("normal voice 0") << 0 << 0;
    QTest::newRow("normal voice 5") << 0 << 5;
    QTest::newRow("drum voice 31") << 1 << 31;
    QTest::newRow("plug-in voice 2") << 2 << 2;
}

void TestBulk::sendsStoredVoiceIntoEditBuffer()
{
    QFETCH(int, kind);
    QFETCH(int, voice);
    Rig rig;
    QVERIFY(rig.start());
    const int category = rig.categoryOfKind(kind);
    QVERIFY(category >= 0);
    rig.scrambleConsoleVoice(category, voice);
    rig.sim.SetEditBufferKind((kind + 1) % 3);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    // A true result means that the job was accepted. The first message goes out within this call
    // and the rest with the ticks of runSend().
    QVERIFY(rig.bulk().BulkOutLibVce(static_cast<short>(category), static_cast<short>(voice)));
    rig.runSend();
    QCOMPARE(rig.sim.EditBufferKind(), kind);
    rig.compareEditBuffer(kind, rig.consoleVoice(category, voice));
    // Header, one dump per block, footer; every message taken.
    const int blocks = static_cast<int>(rig.sim.Map().EditDumps().at(kind).blocks.blocks.size());
    // The two messages beyond the block dumps are the header and the footer. A larger number would
    // mean that blocks were split or repeated.
    QCOMPARE(rig.port.messages.size(), blocks + 2);
    for (const SimInstrument::Traffic& t : rig.sim.TrafficRecord())
        QVERIFY(t.direction != SimInstrument::Direction::In || t.accepted);
    QCOMPARE(reports(progress).last(), qMakePair(100, 0));
}

void TestBulk::sendsWholeBankIntoInstrument_data()
{
    QTest::addColumn<int>("category");
    Rig rig;
    QVERIFY(rig.start());
    for (int c = 0; c < rig.bulk().GetBulkOutCategorySize(); ++c)
        QTest::newRow(qPrintable(rig.bulk().GetBulkOutCategoryName(c))) << c;
}

void TestBulk::sendsWholeBankIntoInstrument()
{
    QFETCH(int, category);
    Rig rig;
    QVERIFY(rig.start());
    // The position in the bulk-out list need not be the number of the voice category, so the
    // category is taken from the first item of the entry.
    const int bank = rig.bulk().GetBulkOutItemInfo(static_cast<short>(category), 0).category;
    const int voices = rig.sim.Map().Banks().at(bank).voices;
    for (int v = 0; v < voices; ++v)
        rig.scrambleConsoleVoice(bank, v);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    rig.bulk().BulkOutCategory(category);
    // BulkOutCategory writes its first message itself, before any tick of the timer.
    QCOMPARE(rig.port.messages.size(), 1);
    rig.runSend();
    // The installed set frames the first bank's sends with the storage frame of multiple-bulk
    // sends (header and footer dump).
    const int frames = category == 0 ? 1 : 0;
    // GetBulkOutTotalNum() leaves out the storage frame, so its header and footer dump are added
    // for category 0.
    QCOMPARE(rig.port.messages.size(),
             rig.bulk().GetBulkOutTotalNum(static_cast<short>(category)) + 2 * frames);
    QCOMPARE(rig.sim.ClosedStorageFrames(), frames);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    for (int v = 0; v < voices; ++v)
        QVERIFY2(rig.sim.VoiceData(bank, v) == rig.consoleVoice(bank, v),
                 qPrintable(QStringLiteral("voice %1").arg(v)));
    QCOMPARE(reports(progress).last(), qMakePair(100, 0));
}

void TestBulk::sendsMultiThenPartStatusAgain()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.scrambleConsoleVoice(0, 0);
    int element = 0, channel = 0, param = 0;
    // Drains the changes left over from building the controller. What is read after the send can
    // then only come from the send.
    while (rig.ctrl.GetEditorAddressChange(element, channel, param)) {
    }
    QVERIFY(rig.bulk().BulkOutMulti());
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kSendWithPartStatus));
    // Nothing about the parts before the last dump has gone.
    while (rig.bulk().GetSendIndex() < rig.bulk().GetSendQueueSize()) {
        QVERIFY(!rig.ctrl.GetEditorAddressChange(element, channel, param));
        QVERIFY(rig.bulk().ContinueSend());
    }
    // This is the tick that ends the job, and the status of the parts is announced only now.
    QVERIFY(!rig.bulk().ContinueSend());
    rig.compareEditBuffer(0, rig.consoleVoice(0, 0));
    // Mute and solo status of parts 0 to 15, announced again.
    QSet<QPair<int, int>> status;
    while (rig.ctrl.GetEditorAddressChange(element, channel, param)) {
        QCOMPARE(element, CPrmCtrl::kStatusElement);
        status.insert({channel, param});
    }
    // Sixteen parts with a mute and a solo status each make 32 different pairs. The set drops
    // repeats, so the test does not object to a pair announced twice.
    QCOMPARE(status.size(), 32);
    for (int part = 0; part < 16; ++part) {
        QVERIFY(status.contains({part, CPrmCtrl::kMuteParam}));
        QVERIFY(status.contains({part, CPrmCtrl::kSoloParam}));
    }
    // A plain voice send does not.
    QVERIFY(rig.bulk().BulkOutLibVce(0, 0));
    rig.runSend();
    QVERIFY(!rig.ctrl.GetEditorAddressChange(element, channel, param));
}

void TestBulk::sendsBanksAsOneMultipleBulkJob()
{
    Rig rig(kStorageFrames);
    QVERIFY(rig.start());
    QVERIFY(rig.bulk().IsBulkStrageHeader(0));
    const int banks[] = {0, 1};
    for (int bank : banks) {
        for (int v = 0; v < rig.sim.Map().Banks().at(bank).voices; ++v)
            rig.scrambleConsoleVoice(bank, v);
    }
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    // Between the header and the footer call the categories are only queued. The footer closes the
    // job and starts the sending, so the port has to be empty until then.
    rig.bulk().BulkOutMultipleBulkHeader();
    for (int bank : banks)
        rig.bulk().BulkOutCategory(bank);
    QVERIFY(rig.port.messages.isEmpty());
    QVERIFY(rig.bulk().BulkOutMultipleBulkFooter());
    rig.runSend();
    // The totals of both banks count no storage frame, so the one header and one footer around the
    // whole job are added.
    const int total = rig.bulk().GetBulkOutTotalNum(0) + rig.bulk().GetBulkOutTotalNum(1) + 2;
    QCOMPARE(rig.port.messages.size(), total);
    for (int bank : banks) {
        for (int v = 0; v < rig.sim.Map().Banks().at(bank).voices; ++v)
            QVERIFY2(rig.sim.VoiceData(bank, v) == rig.consoleVoice(bank, v),
                     qPrintable(QStringLiteral("bank %1 voice %2").arg(bank).arg(v)));
    }
    // The instrument saw one storage frame, closed.
    QCOMPARE(rig.sim.ClosedStorageFrames(), 1);
    QCOMPARE(rig.sim.OpenStorage(), -1);
    const Reports got = reports(progress);
    // Each message but the last is followed by a report, and the end of the job adds one more,
    // which gives as many reports as messages.
    QCOMPARE(got.size(), total);
    for (qsizetype i = 0; i + 1 < got.size(); ++i)
        QCOMPARE(got.at(i).second, 0);
    // The second number of the final report is 2, the number of categories queued in the job. A
    // single category ends with 0.
    QCOMPARE(got.last(), qMakePair(100, 2));
}

namespace {

// Addresses of a fixture category job: the storage header, per voice its header, the two block
// dumps of the voices that exist and its footer, the storage footer.
QByteArrayList categoryAddresses(int voices, int stored, bool framed, bool storage)
{
    // With 4 voices of which 2 are stored, framed and with storage frames, the list has 1 + 4 * 2
    // + 2 * 2 + 1 = 14 addresses.
    QByteArrayList out;
    if (storage)
        out.append("0E7F00");
    for (int v = 0; v < voices; ++v) {
        // The decimal text is used as a hexadecimal byte, which is right only for voice numbers up
        // to 9. The callers use at most four voices.
        const QByteArray number = QByteArray::number(v).rightJustified(2, '0');
        if (framed)
            out.append("0E00" + number);
        // A voice beyond the stored ones has no data to dump, but its header and footer are still
        // sent.
        if (v < stored)
            out.append({"000000", "100000"});
        if (framed)
            out.append("0F00" + number);
    }
    if (storage)
        out.append("0F7F00");
    return out;
}

} // namespace

void TestBulk::pacesOneMessagePerTickFirstAtOnce_data()
{
    QTest::addColumn<QByteArrayList>("from");
    QTest::addColumn<QByteArrayList>("to");
    QTest::addColumn<QByteArrayList>("addresses");
    // The three texts belong together: the number of voices and the ranges of the headers and
    // footers have to grow alike. The last row raises the ranges alone, to see what happens when
    // they do not agree.
    const QByteArrayList fourVoices {"voice_num=2", "0E0000,0E0001", "0F0000,0F0001"};
    const QByteArrayList fourVoicesTo {"voice_num=4", "0E0000,0E0003", "0F0000,0F0003"};
    QTest::newRow("four framed voices") << fourVoices << fourVoicesTo
                                        << categoryAddresses(4, 4, true, true);
    // BulkControlSend=0 drops the header and footer of each voice but not the storage frame, which
    // leaves 1 + 4 * 2 + 1 = 10 messages.
    QTest::newRow("without header and footer dumps")
        << (fourVoices + QByteArrayList {"LibCateNo=0"})
        << (fourVoicesTo + QByteArrayList {"BulkControlSend=0\r\nLibCateNo=0"})
        << categoryAddresses(4, 4, false, true);
    QTest::newRow("without storage frames")
        << (fourVoices + QByteArrayList {"[multiple_bulk_control]"})
        << (fourVoicesTo + QByteArrayList {"[multiple_bulk_off]"})
        << categoryAddresses(4, 4, true, false);
    QTest::newRow("header range past the stored voices")
        << QByteArrayList {"0E0000,0E0001", "0F0000,0F0001"}
        << QByteArrayList {"0E0000,0E0003", "0F0000,0F0003"}
        << categoryAddresses(4, 2, true, true);
}

void TestBulk::pacesOneMessagePerTickFirstAtOnce()
{
    QFETCH(QByteArrayList, from);
    QFETCH(QByteArrayList, to);
    QFETCH(QByteArrayList, addresses);
    FixtureRig rig(from, to);
    QVERIFY(rig.built);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    rig.bulk().BulkOutCategory(0);
    const qsizetype n = addresses.size();
    // The first message at once, then one per tick; a report after each but the last.
    Reports expected;
    for (qsizetype sent = 1; sent <= n; ++sent) {
        if (sent > 1)
            QVERIFY(rig.bulk().ContinueSend());
        QCOMPARE(rig.port.messages.size(), sent);
        // The division drops the remainder: of 18 messages, the first gives 5 and the seventeenth
        // 94. No report follows the last message itself, since the tick after it sends the final
        // 100.
        if (sent < n)
            expected.append({int(sent * 100 / n), 0});
        QCOMPARE(reports(progress), expected);
    }
    // One more tick is needed after the last message. It writes nothing, reports 100, empties the
    // queue and returns the engine to idle.
    QVERIFY(!rig.bulk().ContinueSend());
    QCOMPARE(rig.port.messages.size(), n);
    expected.append({100, 0});
    QCOMPARE(reports(progress), expected);
    QCOMPARE(rig.addresses(), addresses);
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(rig.bulk().GetSendQueueSize(), 0);
}

void TestBulk::multipleBulkJobFramesCategoriesOnce()
{
    FixtureRig rig;
    QVERIFY(rig.built);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    // The mode lasts until the footer call. While it is on, BulkOutCategory neither writes a
    // message nor puts a storage frame of its own around the category.
    rig.bulk().BulkOutMultipleBulkHeader();
    QVERIFY(rig.bulk().IsMultipleBulkMode());
    rig.bulk().BulkOutCategory(0);
    rig.bulk().BulkOutCategory(0);
    QVERIFY(rig.port.messages.isEmpty());
    QVERIFY(progress.isEmpty());
    QVERIFY(rig.bulk().BulkOutMultipleBulkFooter());
    QVERIFY(!rig.bulk().IsMultipleBulkMode());
    rig.runSend();
    // One storage frame around both categories.
    const QByteArrayList one = categoryAddresses(2, 2, true, false);
    // The job has 1 + 8 + 8 + 1 = 18 messages: each category gives two voices of a header, two
    // dumps and a footer.
    QCOMPARE(rig.addresses(), QByteArrayList {"0E7F00"} + one + one + QByteArrayList {"0F7F00"});
    const Reports got = reports(progress);
    const int n = static_cast<int>(rig.port.messages.size());
    QCOMPARE(got.size(), n);
    // Once the footer has closed the queue, progress counts over all 18 messages in segment 0.
    // Only the final report carries the number of categories.
    for (int i = 0; i + 1 < n; ++i)
        QCOMPARE(got.at(i), qMakePair((i + 1) * 100 / n, 0));
    QCOMPARE(got.last(), qMakePair(100, 2));
    // A later single category is framed again and reports no segments.
    rig.port.messages.clear();
    rig.bulk().BulkOutCategory(0);
    rig.runSend();
    QCOMPARE(rig.addresses(), QByteArrayList {"0E7F00"} + one + QByteArrayList {"0F7F00"});
    QCOMPARE(reports(progress).last(), qMakePair(100, 0));
}

// Categories queued in multiple-bulk mode while an earlier job still sends: each tick reports
// its progress within the category segment it has reached.
void TestBulk::reportsSegmentsWhileCategoriesAreQueued()
{
    FixtureRig rig;
    QVERIFY(rig.built);
    rig.bulk().BulkOutCategory(0); // 10 messages, the first sent
    rig.bulk().BulkOutMultipleBulkHeader(); // 11
    rig.bulk().BulkOutCategory(0); // 19: segment 0 ends
    rig.bulk().BulkOutCategory(0); // 27: segment 1 ends
    // The first job has its own storage frame and so 10 messages. The header of the multiple-bulk
    // job adds 1, and each category queued after it adds 8 without a frame.
    QCOMPARE(rig.bulk().GetSendQueueSize(), 27);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    QCOMPARE(rig.runSend(), 26);
    const Reports got = reports(progress);
    QCOMPARE(got.size(), 26); // nothing when the last message has gone; then the final report
    // The first tick sends the second message of the 19 that make up segment 0, and 200 / 19 gives
    // 10.
    QCOMPARE(got.at(0), qMakePair(2 * 100 / 19, 0));
    QCOMPARE(got.at(16), qMakePair(18 * 100 / 19, 0));
    // Nineteen messages have gone here, so segment 1 starts at 0 of its 8. Four reports later 23
    // have gone, which is 4 of 8 or 50 percent, and at index 24 it is 7 of 8, cut down to 87.
    QCOMPARE(got.at(17), qMakePair(0, 1));
    QCOMPARE(got.at(21), qMakePair(4 * 100 / 8, 1));
    QCOMPARE(got.at(24), qMakePair(7 * 100 / 8, 1));
    QCOMPARE(got.last(), qMakePair(100, 2));
}

void TestBulk::sendsEachInstanceOfRangedEditBufferEntry()
{
    FixtureRig rig;
    QVERIFY(rig.built);
    // Edit data: the system block 4 bytes, the part block 4 instances of 2 bytes.
    const QByteArray system = QByteArray::fromHex("01020304");
    const QByteArray parts = QByteArray::fromHex("1011202130314041");
    BLK block;
    QByteArray adrs = QByteArray::fromHex("000000");
    QVERIFY(rig.ctrl.GetBlk(0, reinterpret_cast<unsigned char*>(adrs.data()), block));
    // The bytes go straight into the controller's edit data, which is what the send below reads.
    std::memcpy(block.editData, system.constData(), system.size());
    adrs = QByteArray::fromHex("100000");
    QVERIFY(rig.ctrl.GetBlk(0, reinterpret_cast<unsigned char*>(adrs.data()), block));
    QCOMPARE(int(block.dataSize), int(parts.size()));
    std::memcpy(block.editData, parts.constData(), parts.size());
    rig.bulk().BulkOutEditBufVce(0, 0, 0, 0);
    rig.runSend();
    // The entry for the part block covers 10 00 00 to 10 03 00, so it gives one dump for each
    // value of the middle byte. Instance 2 goes to 10 02 00 and carries the bytes 4 and 5 of the
    // block, 30 31.
    const QList<QByteArray> expected {rig.dump("0E0F00", {}),
                                      rig.dump("000000", system),
                                      rig.dump("100000", parts.mid(0, 2)),
                                      rig.dump("100100", parts.mid(2, 2)),
                                      rig.dump("100200", parts.mid(4, 2)),
                                      rig.dump("100300", parts.mid(6, 2)),
                                      rig.dump("0F0F00", {})};
    QCOMPARE(rig.port.messages, expected);
}

namespace {

// A second MIDI type whose parameter change is a program change, and one select list of a
// program change and a parameter change.
QByteArrayList selectFrom()
{
    // The texts are matched by position with those of selectTo(), so both lists need the same
    // number of entries in the same order.
    return {"[midi_format]\r\nsize=1\r\n0=0,1,2,3", "[midi_format_list]\r\nsize=4",
            "3=BulkDump\r\n", "[EditBuffSelPrmChngList]\r\nsize=0\r\nmode=0\r\n"};
}
QByteArrayList selectTo(int mode)
{
    return {"[midi_format]\r\nsize=2\r\n0=0,1,2,3\r\n1=4,4,4,4", "[midi_format_list]\r\nsize=5",
            "3=BulkDump\r\n4=ProgChange\r\n[ProgChange]\r\nmidi_type=3\r\nmidi_format=1,C0\r\n"
            "device_num_pos=0\r\nbyte_count_pos=-1\r\nadrs_pos=0\r\nchecksum=-1,0\r\nheader=0\r\n"
            "adrsLen=1\r\nmodify_flag=0\r\n",
            "[EditBuffSelPrmChngList]\r\nsize=1\r\nmode=" + QByteArray::number(mode)
                + "\r\n0=Sel0\r\n[Sel0]\r\nwaitTime=10\r\nsize=2\r\n0=1,00,1,07\r\n"
                  "1=0,000003,1,02\r\n"};
}

} // namespace

void TestBulk::selectMessagesGoBeforeTheVoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("editBuffer");
    QTest::addColumn<QByteArray>("program"); // the program change sent first; empty: none
    // The list gives the program change the value 07. For a stored voice the voice number 1 takes
    // its place, in mode 0 as well as in mode 1. The edit buffer has no stored number to send, so
    // the next but one row expects the 07.
    QTest::newRow("stored voice 1, by kind") << 0 << false << QByteArray::fromHex("C00100");
    QTest::newRow("stored voice 1, by category") << 1 << false << QByteArray::fromHex("C00100");
    QTest::newRow("edit buffer keeps its own value") << 0 << true << QByteArray::fromHex("C00700");
    QTest::newRow("other mode sends none") << 2 << false << QByteArray();
}

void TestBulk::selectMessagesGoBeforeTheVoice()
{
    QFETCH(int, mode);
    QFETCH(bool, editBuffer);
    QFETCH(QByteArray, program);
    FixtureRig rig(selectFrom(), selectTo(mode));
    QVERIFY(rig.built);
    if (editBuffer)
        rig.bulk().BulkOutEditBufVce(0, 0, 0, 0);
    else
        QVERIFY(rig.bulk().BulkOutLibVce(0, 1));
    rig.runSend();
    QList<QByteArray> selects;
    if (!program.isEmpty()) {
        const QByteArray address = QByteArray::fromHex("000003");
        const unsigned char value = 0x02;
        CMidiCtrl builder(&rig.ctrl, 0);
        // This call has to come before ParamChange, so that the message built there can be fetched
        // afterwards with GetPreProcessedMessage().
        builder.PreProcessNextMessage();
        builder.ParamChange(0, reinterpret_cast<const unsigned char*>(address.constData()), &value,
                            1, -1);
        int length = 0;
        std::unique_ptr<unsigned char[]> change(builder.GetPreProcessedMessage(length));
        selects = {program, QByteArray(reinterpret_cast<const char*>(change.get()), length)};
    }
    // There has to be at least one message beyond the select messages, because the last check
    // reads the one that follows them.
    QVERIFY(rig.port.messages.size() > selects.size());
    QCOMPARE(rig.port.messages.mid(0, selects.size()), selects);
    // The voice's header comes directly after the select messages. With mode 2 the expected list
    // is empty, and the header is then the very first message.
    QCOMPARE(rig.port.messages.at(selects.size()), rig.dump("0E0F00", {}));
}

void TestBulk::storedVoiceEndsWithItsParameterChanges()
{
    FixtureRig rig({"blkSize=5\r\nsize=2\r\n0=0,000000,000000,000000\r\n1=0,100000,100000,100300\r\n"},
                   {"blkSize=5\r\nsize=2\r\n0=0,000000,000000,000000\r\n1=0,100000,100000,100300\r\n"
                    "ParameterChangeSize=1\r\n0=0,000003,000000,000000\r\n"});
    QVERIFY(rig.built);
    QCOMPARE(rig.ctrl.GetBulkOutEditBuffItemInfo(0).paramChanges.size(), 1);
    int size = 0;
    uint8_t* voice = rig.ctrl.GetVoiceMem(0, 1, &size);
    QVERIFY(voice && size > 3);
    // The system block starts the voice, so byte 3 of the image is the parameter at address 00 00
    // 03. The parameter change at the end has to carry this stored value.
    voice[3] = 0x15; // the mode parameter of the system block
    QVERIFY(rig.bulk().BulkOutLibVce(0, 1));
    rig.runSend();
    QVERIFY(rig.port.messages.size() >= 3);
    // The parameter change follows the footer, which makes the footer the last message but one.
    QCOMPARE(rig.port.messages.at(rig.port.messages.size() - 2), rig.dump("0F0F00", {}));
    const QByteArray address = QByteArray::fromHex("000003");
    const unsigned char value = 0x15;
    CMidiCtrl builder(&rig.ctrl, 0);
    builder.PreProcessNextMessage();
    builder.ParamChange(0, reinterpret_cast<const unsigned char*>(address.constData()), &value, 1,
                        -1);
    int length = 0;
    std::unique_ptr<unsigned char[]> change(builder.GetPreProcessedMessage(length));
    QCOMPARE(rig.port.messages.last(),
             QByteArray(reinterpret_cast<const char*>(change.get()), length));
}

// A dump format whose last address byte takes assign value 0: the voice number goes there for
// an entry that stands for its address alone, and only for the dumps of that voice.
void TestBulk::voiceNumberRidesInDumpFormatOfAnAddressAlone()
{
    // Index 9 of a message is its last address byte, since the address starts at index 7 and is
    // three bytes long. The added lines make the format fill that byte from the assign value.
    FixtureRig rig({"[BulkDump]\r\nmidi_type=0"},
                   {"[BulkDump]\r\ndata_pos=9\r\ndata_status=1\r\nmidi_type=0"});
    QVERIFY(rig.built);
    rig.ctrl.m_nAssignVal0 = 0;
    QVERIFY(rig.bulk().BulkOutLibVce(0, 1));
    rig.runSend();
    // Only the dump at 00 00 00, an entry with a single address, takes the voice number and
    // becomes 00 00 01. The four instances at 10 xx 00 belong to a range and keep their addresses,
    // as do the header and the footer.
    QCOMPARE(rig.addresses(), (QByteArrayList {"0E0F00", "000001", "100000", "100100", "100200",
                                               "100300", "0F0F00"}));
    // The assign value is back at 0 after the job, so the voice number does not leak into messages
    // sent later.
    QCOMPARE(rig.ctrl.m_nAssignVal0, 0);
}

void TestBulk::secondSendAppendsAndStartsOver()
{
    FixtureRig rig;
    QVERIFY(rig.built);
    rig.bulk().BulkOutCategory(0);
    QVERIFY(rig.bulk().ContinueSend());
    QVERIFY(rig.bulk().ContinueSend());
    const int first = rig.bulk().GetSendQueueSize();
    // The first message went out with the call and one more with each of the two ticks.
    QCOMPARE(rig.port.messages.size(), 3);
    rig.bulk().BulkOutEditBufVce(0, 0, 0, 0);
    const int both = rig.bulk().GetSendQueueSize();
    QVERIFY(both > first);
    rig.runSend();
    // The queue went out again from its first message, the new job behind it.
    QCOMPARE(rig.port.messages.size(), 3 + both);
    QCOMPARE(rig.port.messages.mid(3, 3), rig.port.messages.mid(0, 3));
    // The second pass starts at index 3, and its first `first` messages are those of the old job.
    // The one after them is the header of the edit buffer.
    QCOMPARE(rig.port.messages.at(3 + first), rig.dump("0E0F00", {}));
}

void TestBulk::sendsLibraryFileVoiceIntoEditBuffer_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("voice");
    QTest::addColumn<bool>("inImage");
    QTest::newRow("normal voice 3") << 0 << 1 << 3 << true;
    QTest::newRow("drum voice 31") << 1 << 2 << 31 << true;
    QTest::newRow("last board voice of the image") << 2 << 5 << 63 << true;
    // The image of the file ends with voice 63 of this category, so 64 is the first slot that it
    // does not hold.
    QTest::newRow("slot past the image") << 2 << 5 << 64 << false;
}

void TestBulk::sendsLibraryFileVoiceIntoEditBuffer()
{
    QFETCH(int, kind);
    QFETCH(int, category);
    QFETCH(int, voice);
    QFETCH(bool, inImage);
    Rig rig;
    QVERIFY(rig.start());
    QCOMPARE(rig.ctrl.GetLibCateInfoAll(static_cast<short>(category)).tmpl, kind);
    const auto c = static_cast<short>(category);
    const auto v = static_cast<short>(voice);
    if (inImage)
        rig.scrambleConsoleVoice(category, voice);
    const QByteArray expected = rig.consoleVoice(category, voice);
    CLibraryFile file(&rig.ctrl, QString());
    QVERIFY(file.NewTempBuff());
    // Copies the present voice memory into the file's image. It has to follow the scrambling above
    // and come before the voice is initialised below.
    QVERIFY(file.SetVoiceData());
    // The voice memory changes after the image was made: the file's bytes are sent.
    if (inImage)
        QVERIFY(rig.ctrl.InitVoice(c, v));
    // Makes sure that memory and file really differ by now, since otherwise the test could not
    // tell which of the two was sent. A slot past the image was never changed, so it is exempt.
    QVERIFY(rig.consoleVoice(category, voice) != expected || !inImage);
    rig.sim.SetEditBufferKind((kind + 1) % 3);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    rig.bulk().BulkOutLibFileVce(&file, c, v);
    if (!inImage) {
        // Nothing to send: the job is over at once.
        QVERIFY(rig.port.messages.isEmpty());
        QCOMPARE(reports(progress), (Reports {{100, 0}}));
        return;
    }
    rig.runSend();
    QCOMPARE(reports(progress).last(), qMakePair(100, 0));
    QCOMPARE(rig.sim.EditBufferKind(), kind);
    rig.compareEditBuffer(kind, expected);
    const int blocks = static_cast<int>(rig.sim.Map().EditDumps().at(kind).blocks.blocks.size());
    QCOMPARE(rig.port.messages.size(), blocks + 2);
}

void TestBulk::sendsTheNativeBlockAtTheInstrumentsSizeWhicheverBoardIsSelected_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("board");
    QTest::addColumn<bool>("earlierSet"); // the board's block as an earlier set had it: 33 bytes
    // Four ways of sending, each with three boards and one earlier definition set, make 16 rows.
    for (const char* path : {"edit buffer", "stored voice", "library file voice", "bank"}) {
        for (const char* board : {"XPB300-B1", "XPB300-B3", "XPB300-B7"})
            QTest::addRow("%s, %s selected", path, board) << path << board << false;
        QTest::addRow("%s, XPB300-B1 of an earlier definition set selected", path)
            << path << "XPB300-B1" << true;
    }
}

// With a board selected its block stands in for the native block: every send carries it at the
// instrument's size, and the instrument takes every message. A board's block of another size
// (an earlier definition set's, 33 of the instrument's 64 bytes) would be refused: the voice is
// cut short there, and the send is not whole.
void TestBulk::sendsTheNativeBlockAtTheInstrumentsSizeWhicheverBoardIsSelected()
{
    QFETCH(QString, path);
    QFETCH(QString, board);
    QFETCH(bool, earlierSet);
    Rig rig;
    // The change has to come before start(), which reads the definition files from the bundle.
    if (earlierSet)
        rig.bundle.shrinkB1NativeBlock();
    QVERIFY(rig.start());
    const int category = rig.categoryOfKind(SimInstrument::kBoardVoice);
    QVERIFY(category >= 0);
    const QByteArray nativeAddress = QByteArray::fromHex("4C2000");
    int offset = -1;
    qsizetype size = 0;
    // Looks up where the native block lies in a stored board voice and how long the instrument
    // expects it to be. The offset stays -1 when the layout has no such block, and the test then
    // stops at the check below.
    for (const SimMemoryMap::VoiceBlock& block :
         rig.sim.Map().EditDumps().at(SimInstrument::kBoardVoice).blocks.blocks) {
        if (block.address == nativeAddress) {
            offset = block.offset;
            size = rig.sim.Map().BlockSize(block.block);
        }
    }
    QVERIFY(offset >= 0);
    int selected = -1;
    for (int b = 0; b < rig.ctrl.GetPlugInBoardNum(); ++b) {
        if (rig.ctrl.GetPlugInBoardData(b)->name == board)
            selected = b;
    }
    QVERIFY(selected >= 0);
    // This is a reference to the board's own block, so the edit made further down changes what the
    // controller sends.
    BLK& boardBlock = rig.ctrl.GetPlugInBoardData(selected)->blocks.first();
    const int voices = rig.sim.Map().Banks().at(category).voices;
    for (int v = 0; v < voices; ++v)
        rig.scrambleConsoleVoice(category, v);
    QByteArray expected = rig.consoleVoice(category, 0).mid(offset, size);
    // Kept for the rows with the shorter block, in which the instrument's block has to stay as it
    // was.
    const QByteArray before = rig.sim.EditBlock(0, nativeAddress);
    // As the voice edit window selects the board of the voice it shows: the board's block takes
    // the edit buffer's bytes.
    rig.ctrl.InitPlugInBoardData();
    // No board is selected while the voice is copied in. The selection of the board comes last, so
    // that its block takes over bytes that are already in place.
    rig.ctrl.SelectPlugInBoard(-1, true);
    QVERIFY(rig.ctrl.CopyToEditBuff(static_cast<short>(category), 0, true));
    rig.ctrl.SelectPlugInBoard(selected, false);
    const auto c = static_cast<short>(category);
    if (path == QLatin1String("edit buffer")) {
        // An edit, which the board's block holds.
        boardBlock.editData[0] = static_cast<uint8_t>((boardBlock.editData[0] + 1) & 0x7F);
        expected[0] = static_cast<char>(boardBlock.editData[0]);
        rig.bulk().BulkOutEditBufVce(SimInstrument::kBoardVoice, 0, 0, category);
    } else if (path == QLatin1String("stored voice")) {
        QVERIFY(rig.bulk().BulkOutLibVce(c, 0));
    } else if (path == QLatin1String("library file voice")) {
        // The file object is gone at the end of this branch, before runSend() writes most of the
        // queue. BulkOutLibFileVce therefore has to put the bytes themselves in the queue and not
        // refer back to the file.
        CLibraryFile file(&rig.ctrl, QString());
        QVERIFY(file.NewTempBuff());
        QVERIFY(file.SetVoiceData());
        rig.bulk().BulkOutLibFileVce(&file, c, 0);
    } else {
        int bulkOut = 0;
        // Finds the bulk-out entry whose first item belongs to the category. The size check comes
        // first, so no entry past the end is asked for.
        while (bulkOut < rig.bulk().GetBulkOutCategorySize()
               && rig.bulk().GetBulkOutItemInfo(static_cast<short>(bulkOut), 0).category != category)
            ++bulkOut;
        rig.bulk().BulkOutCategory(bulkOut);
    }
    rig.runSend();
    for (const SimInstrument::Traffic& t : rig.sim.TrafficRecord())
        QVERIFY2(t.direction != SimInstrument::Direction::In || t.accepted, t.bytes.toHex(' '));
    // The instrument accepts every message in both cases, so the engine's own account is what
    // tells a voice that was cut short from a complete one.
    QCOMPARE(rig.bulk().SentWhole(), !earlierSet);
    if (earlierSet) {
        QCOMPARE(rig.sim.EditBlock(0, nativeAddress), before);
    } else if (path == QLatin1String("bank")) {
        // A bank is sent to the stored voices and not to the edit buffer, so here the whole voice
        // memory of the category is compared.
        for (int v = 0; v < voices; ++v)
            QVERIFY2(rig.sim.VoiceData(category, v) == rig.consoleVoice(category, v),
                     qPrintable(QStringLiteral("voice %1").arg(v)));
    } else {
        QCOMPARE(rig.sim.EditBlock(0, nativeAddress).toHex(), expected.toHex());
    }
}

void TestBulk::stopRequestsEndsTheSendJob_data()
{
    QTest::addColumn<int>("ticks");    // ticks before the stop; -1: no job
    QTest::addColumn<bool>("multiple"); // the job is a multiple-bulk job still being queued
    QTest::newRow("job under way") << 2 << false;
    QTest::newRow("nothing queued") << -1 << false;
    QTest::newRow("multiple-bulk job being queued") << 0 << true;
}

void TestBulk::stopRequestsEndsTheSendJob()
{
    QFETCH(int, ticks);
    QFETCH(bool, multiple);
    FixtureRig rig;
    QVERIFY(rig.built);
    if (multiple) {
        // The footer is left out on purpose: the job is stopped while the engine is still
        // collecting categories and nothing has been written.
        rig.bulk().BulkOutMultipleBulkHeader();
        rig.bulk().BulkOutCategory(0);
    } else if (ticks >= 0) {
        rig.bulk().BulkOutCategory(0);
        for (int i = 0; i < ticks; ++i)
            QVERIFY(rig.bulk().ContinueSend());
    }
    const qsizetype sent = rig.port.messages.size();
    // This spy is connected before the stop and stays empty even after the later tick, since
    // StopRequests() cuts the connections of the signal. A receiver that wants reports of the next
    // job has to connect again.
    QSignalSpy before(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    rig.bulk().StopRequests();
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(rig.bulk().GetSendQueueSize(), 0);
    QVERIFY(!rig.bulk().IsMultipleBulkMode());
    // The connections are cut; a later tick sends nothing and reports (0, 0).
    QSignalSpy after(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    QVERIFY(!rig.bulk().ContinueSend());
    QCOMPARE(rig.port.messages.size(), sent);
    QVERIFY(before.isEmpty());
    QCOMPARE(reports(after), (Reports {{0, 0}}));
    // The engine sends the next job in full.
    rig.port.messages.clear();
    // The full list with both storage frames shows that neither messages of the stopped job nor
    // its multiple-bulk mode are left over.
    rig.bulk().BulkOutCategory(0);
    rig.runSend();
    QCOMPARE(rig.addresses(), categoryAddresses(2, 2, true, true));
}

void TestBulk::emptySendJobEndsAtOnce_data()
{
    QTest::addColumn<int>("job");
    QTest::newRow("edit-buffer item not in the list") << 0;
    QTest::newRow("bulk-out category not in the list") << 1;
    QTest::newRow("stored voice of no category") << 2;
    QTest::newRow("voice without data: its header only") << 3;
}

void TestBulk::emptySendJobEndsAtOnce()
{
    QFETCH(int, job);
    FixtureRig rig;
    QVERIFY(rig.built);
    QSignalSpy progress(&rig.bulk(), &CBulk::bulkSendProgressChanged);
    // The first three cases name an item or category that the fixture does not have. The last one
    // names voice 40 of a category with two voices. BulkOutLibVce returns true in both of its
    // cases, so its result does not tell whether there was data to send.
    switch (job) {
    case 0: rig.bulk().BulkOutEditBufVce(7, 0, 0, 0); break;
    case 1: rig.bulk().BulkOutCategory(9); break;
    case 2: QVERIFY(rig.bulk().BulkOutLibVce(9, 0)); break;
    default: QVERIFY(rig.bulk().BulkOutLibVce(0, 40)); break;
    }
    // Nothing but the header of a voice that has no data goes out; the job is over at once, or
    // at the next tick after that header.
    QVERIFY(rig.port.messages.size() <= 1);
    // Only the voice without data gets this far. Its header is the entire job, so the very next
    // tick returns false and makes the final report.
    if (!rig.port.messages.isEmpty()) {
        QCOMPARE(rig.port.messages.first(), rig.dump("0E0F00", {}));
        QVERIFY(!rig.bulk().ContinueSend());
    }
    QCOMPARE(rig.bulk().GetState(), uint32_t(CBulk::kIdle));
    QCOMPARE(reports(progress).last(), qMakePair(100, 0));
    QCOMPARE(rig.bulk().GetSendQueueSize(), 0);
    // The queue's lock is free: the next job is built and sent.
    rig.port.messages.clear();
    rig.bulk().BulkOutCategory(0);
    rig.runSend();
    QCOMPARE(rig.addresses(), categoryAddresses(2, 2, true, true));
}

void TestBulk::receiverMayStartOrStopJobsFromReports_data()
{
    QTest::addColumn<bool>("stop"); // the receiver stops the job; else it starts the next one
    QTest::newRow("next job started from the final report") << false;
    QTest::newRow("job stopped from the first report") << true;
}

void TestBulk::receiverMayStartOrStopJobsFromReports()
{
    QFETCH(bool, stop);
    FixtureRig rig;
    QVERIFY(rig.built);
    CBulk& bulk = rig.bulk();
    int calls = 0;
    // The slot runs inside the engine's own call, because the connection is direct. The engine
    // therefore has to be in a state that allows a new job or a stop before it emits the signal.
    QObject::connect(&bulk, &CBulk::bulkSendProgressChanged, &bulk, [&](int percent, int) {
        // Only the first report is acted on. Without this the final report of the new job would
        // start yet another one, without end.
        if (calls++ > 0)
            return;
        if (stop)
            bulk.StopRequests();
        else if (percent == 100)
            bulk.BulkOutCategory(0);
    }, Qt::DirectConnection);
    if (stop)
        bulk.BulkOutCategory(0);
    else
        bulk.BulkOutEditBufVce(7, 0, 0, 0); // nothing to send: the final report comes at once
    // Stopped: the one report. Started: the final report, then the new job's first.
    QCOMPARE(calls, stop ? 1 : 2);
    if (stop) {
        // One message had gone before the first report. The stop inside that report has to keep
        // the calling code from going on with a queue that is now empty.
        QCOMPARE(rig.port.messages.size(), 1);
        QCOMPARE(bulk.GetSendQueueSize(), 0);
        QVERIFY(!bulk.ContinueSend());
        QCOMPARE(rig.port.messages.size(), 1);
    } else {
        rig.runSend();
        // The job started from within the report is complete, storage frame included, so ending
        // the empty job did not clear the queue of the new one.
        QCOMPARE(rig.addresses(), categoryAddresses(2, 2, true, true));
    }
}

QTEST_GUILESS_MAIN(TestBulk)
#include "tst_bulk.moc"
