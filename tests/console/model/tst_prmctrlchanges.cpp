// The controller's changed-address set (also drained by a task thread while writers queue),
// the part status operations (mute, solo, insertion switches) and the copy-trigger check.

#include "changesmodel.h"
#include "editorblk.h"
#include "fakememapi.h"
#include "memapitask.h"
#include "prmctrl.h"
#include "recordingport.h"

#include <QSemaphore>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

using namespace ChangesModel;
using Address = std::tuple<int, int, int>; // element, channel, param
using AddressList = QList<Address>;

// QByteArray::data() detaches from shared copies, so writes through this pointer reach only
// `bytes`. The pointer holds as long as `bytes` lives and isn't resized. Taking a non-const
// reference stops a temporary from being passed.
unsigned char* u8(Bytes& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// Builds the message the port is expected to record for a single-byte write. Address 36 00 60 with
// value 7 gives F0 43 10 7F 00 36 00 60 07 F7, where F0 and F7 are the MIDI system exclusive start
// and end bytes.
Bytes paramChange(const Bytes& address, int value)
{
    return Bytes::fromHex("F043107F00") + address + char(value) + Bytes::fromHex("F7");
}

// Takes every waiting address.
AddressList drain(CPrmCtrl& controller)
{
    // Tests also call this after their set-up just to discard what was queued, so that a later
    // drain shows only the call under test. The -1 values are placeholders that a successful take
    // overwrites.
    AddressList taken;
    int element = -1, channel = -1, param = -1;
    while (controller.GetEditorAddressChange(element, channel, param))
        taken.append({element, channel, param});
    return taken;
}

// The tuple is in the order element, channel, param, which is also the order
// GetEditorAddressChange fills in, so expected and drained lists compare directly.
void queue(CPrmCtrl& controller, const Address& address)
{
    controller.EditorAddressChanged(
        {std::get<0>(address), std::get<1>(address), std::get<2>(address)});
}

// The memory API's task thread: drains the set on every alert, releasing one count per address.
class DrainTask : public MemAPITask {
public:
    DrainTask(IMemAPI* memory, CPrmCtrl* controller) : MemAPITask(memory), m_controller(controller)
    {
    }
    // As long as the task isn't running, nothing consumes the requests, so the count adds up over
    // the whole test.
    int32_t pendingAlerts() const { return requestCount(); }

    // Appended on the task thread without a lock. A test may read it only after wait() has
    // returned, or when the task was never started.
    AddressList taken;
    QSemaphore takenCount;

protected:
    // Draining to empty before sleeping lets one alert stand for several addresses. An address
    // queued after the inner loop has given up, but before waitForAlert(), must still wake the
    // task through its alert, or it would stay in the set. The stop flag is looked at only between
    // drains.
    void run() override
    {
        while (!stopRequested()) {
            int element = 0, channel = 0, param = 0;
            while (m_controller->GetEditorAddressChange(element, channel, param)) {
                // The append comes before the release, so a count acquired by the test stands for
                // an address already in the list.
                taken.append({element, channel, param});
                takenCount.release();
            }
            waitForAlert();
        }
    }

private:
    CPrmCtrl* m_controller;
};

// A memory API whose task object is the test's; `onTaskRequest` runs when the controller
// asks for it.
class TaskMemAPI : public CFakeMemAPI {
public:
    // Not owned: tests point it at a DrainTask on their stack. Null plays an API that has no task
    // object yet.
    MemAPITask* task = nullptr;
    std::function<void()> onTaskRequest;

    // Runs on the thread that queued the address, in the middle of the controller's call. The
    // callback therefore sees the controller in the state it has while asking for the task, which
    // alertsWithoutHoldingTheSetLock relies on.
    MemAPITask* MAPI_memApiTaskObject(long* error) const override
    {
        if (error)
            *error = 0;
        if (onTaskRequest)
            onTaskRequest();
        return task;
    }
};

// A controller over the grown fixture with port 0 recorded.
struct Model {
    explicit Model(const Bytes& special = "func_type=100\r\n", IMemAPI* api = nullptr)
        : installation(from(), to(special)), controller(api)
    {
        // A constructor can't use QVERIFY to fail a test, so the result is kept in `built` and
        // each test checks it first. The port is attached after creation.
        built = controller.CreatePrmCtrl(0);
        controller.SetMIDI(&port, 0);
    }
    // The stored byte of `address` (type 0), changed in place without a write.
    unsigned char& byte(Bytes address)
    {
        // Goes to the editor block directly instead of through the controller's GetData, so
        // reading or setting a byte here doesn't run the trigger check. `address` is taken by
        // value because u8 needs a modifiable array. The returned reference points into the stored
        // data, so assigning to it changes the fixture; a missing address ends the whole program.
        unsigned char* data = nullptr;
        unsigned char size = 0;
        if (!controller.EditorBlk()->GetData(0, u8(address), data, size))
            qFatal("fixture lacks %s", address.toHex().constData());
        return *data;
    }
    bool write(Bytes address, int value)
    {
        // In contrast to byte(), this goes through the controller's SetData, so the special
        // parameter functions get to see the write.
        Bytes data(1, char(value));
        bool linked = false;
        return controller.SetData(0, u8(address), u8(data), linked, 0, 0, false, 0);
    }

    // Members are initialised in declaration order, so the installation is there before the
    // controller is constructed and is destroyed after it.
    Installation installation;
    CPrmCtrl controller;
    RecordingPort port;
    bool built = false;
};

} // namespace

// Qt Test runs the private slots one after the other, and a slot with a matching _data slot once
// per row. Each test builds its own controller, so no queued address or part status carries over
// between rows.
class TestPrmCtrlChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test and redirects QStandardPaths to test locations, which keeps
    // the user's own settings and data out of play.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void keysAddressesByElementChannelParam_data();
    void keysAddressesByElementChannelParam();
    void queuesWaitingAddressOnceAndAlertsOnce();
    void takesAddressesInKeyOrderContinuingAfterLastTaken();
    void answersFalseWhenNothingWaits();
    void taskThreadDrainsEveryAddressQueuedByWriters();
    void alertsWithoutHoldingTheSetLock();
    void keepsAddressWithoutTaskObjectUntilNextAlert();

    void muteQueuesStatusAndSendsVolumeOutsideSolo_data();
    void muteQueuesStatusAndSendsVolumeOutsideSolo();
    void soloSendsVolumesOfEveryAffectedPart_data();
    void soloSendsVolumesOfEveryAffectedPart();
    void resetSoloMuteResendsVolumesOnlyWhenAModeWasOn_data();
    void resetSoloMuteResendsVolumesOnlyWhenAModeWasOn();
    void insertSwitchKeepsAtMostThreeParts_data();
    void insertSwitchKeepsAtMostThreeParts();
    void partSwitchSetsOneBitOfItsByte_data();
    void partSwitchSetsOneBitOfItsByte();

    void triggerCheckNeedsListedBankAndClearsFlag_data();
    void triggerCheckNeedsListedBankAndClearsFlag();
    void readingWhileTriggerCheckSetRunsIt();
    void copyParamSetSelectsFirstBankForUnlistedSelections();

    void arpSwitchCheckClearsDifferingParts_data();
    void arpSwitchCheckClearsDifferingParts();
    void specialCheckIgnoresOtherTypesAndAddresses();
};

// --- changed addresses ---

void TestPrmCtrlChanges::keysAddressesByElementChannelParam_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("param");
    QTest::addColumn<AddressList>("taken");

    // Element and param hold 12 bits each and channel 8. A value of 4096 or -1 in element or param
    // is refused outright and nothing is queued, whereas channel is masked: 0x105 & 0xFF is 5.
    QTest::newRow("instrument address") << 0x36 << 0x0F << 0x60 << AddressList{{0x36, 0x0F, 0x60}};
    QTest::newRow("widest fields") << 4095 << 255 << 4095 << AddressList{{4095, 255, 4095}};
    QTest::newRow("channel keeps 8 bits") << 1 << 0x105 << 2 << AddressList{{1, 5, 2}};
    QTest::newRow("element too wide") << 4096 << 0 << 0 << AddressList{};
    QTest::newRow("param too wide") << 0 << 0 << 4096 << AddressList{};
    QTest::newRow("negative element") << -1 << 0 << 0 << AddressList{};
}

void TestPrmCtrlChanges::keysAddressesByElementChannelParam()
{
    QFETCH(int, element);
    QFETCH(int, channel);
    QFETCH(int, param);
    QFETCH(AddressList, taken);
    // With no memory API there is nobody to alert, yet addresses must still be queued and handed
    // out.
    CPrmCtrl controller(nullptr);
    controller.EditorAddressChanged({element, channel, param});
    QCOMPARE(drain(controller), taken);
}

void TestPrmCtrlChanges::queuesWaitingAddressOnceAndAlertsOnce()
{
    TaskMemAPI api;
    CPrmCtrl controller(&api);
    // Locals are destroyed in reverse order, so the task goes before the controller and the API it
    // points to.
    DrainTask task(&api, &controller); // not started: alerts are only counted
    api.task = &task;

    queue(controller, {1, 3, 0});
    queue(controller, {1, 3, 0});
    // The second call finds the address still waiting, so it adds neither an entry nor an alert.
    QCOMPARE(task.pendingAlerts(), 1);
    QCOMPARE(drain(controller), (AddressList{{1, 3, 0}}));

    // Once taken, the same address waits and alerts again.
    queue(controller, {1, 3, 0});
    // The first alert is still counted, since no task ran to consume it: 1 + 1 = 2.
    QCOMPARE(task.pendingAlerts(), 2);
    QCOMPARE(drain(controller), (AddressList{{1, 3, 0}}));
}

void TestPrmCtrlChanges::takesAddressesInKeyOrderContinuingAfterLastTaken()
{
    CPrmCtrl controller(nullptr);
    // Keys order by element, then param, then channel.
    const Address a{1, 9, 0}, b{1, 0, 1}, c{2, 0, 0};
    // Queued out of order on purpose. Compared as (element, param, channel), a is (1, 0, 9), b is
    // (1, 1, 0) and c is (2, 0, 0), so a comes first despite its higher channel.
    queue(controller, c);
    queue(controller, a);
    queue(controller, b);
    int element = 0, channel = 0, param = 0;
    QVERIFY(controller.GetEditorAddressChange(element, channel, param));
    QCOMPARE(Address(element, channel, param), a);
    // The search goes on after the last key taken and wraps round at the end. So a, although the
    // smallest key, comes out after b and c, and an address that changes constantly can't hold
    // back the others.
    queue(controller, a);
    QCOMPARE(drain(controller), (AddressList{b, c, a}));
}

void TestPrmCtrlChanges::answersFalseWhenNothingWaits()
{
    CPrmCtrl controller(nullptr);
    // The value 7 differs from anything queued here, so a failed call that wrote to its outputs
    // would show in the last comparison. drain() uses variables of its own.
    int element = 7, channel = 7, param = 7;
    QVERIFY(!controller.GetEditorAddressChange(element, channel, param));
    queue(controller, {1, 0, 0});
    queue(controller, {2, 0, 0});
    QCOMPARE(drain(controller).size(), 2);
    // Asks again once the set has been filled and emptied, when the search has a last taken key to
    // continue from; the first call above had none.
    QVERIFY(!controller.GetEditorAddressChange(element, channel, param));
    QCOMPARE(Address(element, channel, param), Address(7, 7, 7)); // untouched
}

// Two writers queue distinct addresses while the task thread drains: each comes out once.
void TestPrmCtrlChanges::taskThreadDrainsEveryAddressQueuedByWriters()
{
    constexpr int kPerWriter = 2000;
    TaskMemAPI api;
    CPrmCtrl controller(&api);
    DrainTask task(&api, &controller);
    api.task = &task;
    task.start();

    // Splits i over two fields, since channel keeps only 8 bits: i = 1999 becomes channel 207 and
    // param 7, as 7 * 256 + 207 = 1999. With a separate element per writer, all 4000 addresses
    // differ and none is merged as a duplicate.
    const auto writer = [&](int element) {
        return QThread::create([&controller, element] {
            for (int i = 0; i < kPerWriter; ++i)
                controller.EditorAddressChanged({element, i & 0xFF, i >> 8});
        });
    };
    std::unique_ptr<QThread> first(writer(1)), second(writer(2));
    first->start();
    second->start();
    first->wait();
    second->wait();
    // A lost wake-up leaves the task asleep with addresses waiting; the guard only ends a hang.
    const bool all = task.takenCount.tryAcquire(2 * kPerWriter, 120000);
    // The task is stopped and joined before the result is checked. QVERIFY returns from the
    // function on failure, which would otherwise destroy a thread that is still running. The join
    // also makes `taken` readable here without a lock.
    task.requestTermination();
    task.wait();
    QVERIFY(all);

    AddressList distinct = task.taken;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Both sizes are needed: the total shows that nothing came out twice, and the distinct count
    // shows that no address is missing behind a repeated one.
    QCOMPARE(task.taken.size(), 2 * kPerWriter);
    QCOMPARE(distinct.size(), 2 * kPerWriter);
    QVERIFY(drain(controller).isEmpty());
}

// The task object is fetched after the set's lock is released: another thread can take an
// address meanwhile.
void TestPrmCtrlChanges::alertsWithoutHoldingTheSetLock()
{
    TaskMemAPI api;
    CPrmCtrl controller(&api);
    DrainTask task(&api, &controller);
    api.task = &task;
    std::unique_ptr<QThread> taker;
    // Atomic because the taker thread writes it. `finishedMeanwhile` is written in the callback on
    // the test's own thread and can be a plain bool.
    std::atomic<bool> takenMeanwhile{false};
    bool finishedMeanwhile = false;
    // Called from inside the queueing call below. It starts a second thread that takes from the
    // set and waits for it, which can succeed only if the controller isn't holding the set's lock
    // at that moment.
    api.onTaskRequest = [&] {
        // Only the first request starts a taker; replacing the thread object on a later one could
        // destroy it while it runs.
        if (taker)
            return;
        taker.reset(QThread::create([&] {
            int element = 0, channel = 0, param = 0;
            takenMeanwhile = controller.GetEditorAddressChange(element, channel, param);
        }));
        taker->start();
        // Bounded so that a held lock fails the test instead of hanging it.
        finishedMeanwhile = taker->wait(QDeadlineTimer(120000));
    };
    queue(controller, {1, 2, 0});
    // Covers the case where the bounded wait ran out: the queueing call has returned by now, so
    // the taker can get the lock and end before the objects it uses are destroyed.
    taker->wait();
    QVERIFY(finishedMeanwhile);
    QVERIFY(takenMeanwhile);
}

void TestPrmCtrlChanges::keepsAddressWithoutTaskObjectUntilNextAlert()
{
    TaskMemAPI api; // no task object yet
    CPrmCtrl controller(&api);
    queue(controller, {1, 0, 0});
    DrainTask task(&api, &controller);
    api.task = &task;
    // The first address raised no alert but stayed in the set. The single alert raised here is
    // enough for both, because a task drains until nothing is left.
    queue(controller, {1, 1, 0});
    QCOMPARE(task.pendingAlerts(), 1);
    QCOMPARE(drain(controller), (AddressList{{1, 0, 0}, {1, 1, 0}}));
}

// --- part status ---

void TestPrmCtrlChanges::muteQueuesStatusAndSendsVolumeOutsideSolo_data()
{
    QTest::addColumn<int>("soloPart"); // -1: no solo
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("send");
    QTest::addColumn<QList<QByteArray>>("messages");

    // The volume sent follows from the status: 0 for a muted part, the stored 0x64 for an unmuted
    // one. While another part is soloed the mute is only recorded, since solo then decides what is
    // heard.
    QTest::newRow("mute") << -1 << true << true
                          << QList<Bytes>{paramChange(partAddress(3, Volume), 0)};
    QTest::newRow("unmute") << -1 << false << true
                            << QList<Bytes>{paramChange(partAddress(3, Volume), 0x64)};
    QTest::newRow("without sending") << -1 << true << false << QList<Bytes>{};
    QTest::newRow("while solo") << 1 << true << true << QList<Bytes>{};
}

void TestPrmCtrlChanges::muteQueuesStatusAndSendsVolumeOutsideSolo()
{
    QFETCH(int, soloPart);
    QFETCH(bool, on);
    QFETCH(bool, send);
    QFETCH(QList<QByteArray>, messages);
    Model model;
    QVERIFY(model.built);
    // Set up with sending off and then drained, so the recorded messages and waiting addresses
    // come from the SetMuteStatus call alone.
    if (soloPart >= 0)
        model.controller.SetSoloStatus(soloPart, true, false);
    drain(model.controller);

    model.controller.SetMuteStatus(3, on, send);
    QCOMPARE(model.controller.IsMuteStatus(3), on);
    QCOMPARE(model.port.messages, messages);
    // Status changes are announced as element 1 with the part as channel. Param tells the kind: 0
    // for mute, 1 for solo, 2 for insertion. The address is queued even if nothing was sent.
    QCOMPARE(drain(model.controller), (AddressList{{1, 3, 0}}));
}

void TestPrmCtrlChanges::soloSendsVolumesOfEveryAffectedPart_data()
{
    QTest::addColumn<QList<int>>("soloed");
    QTest::addColumn<int>("muted"); // -1: none
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QList<int>>("volumes"); // per part, -1: not sent

    // The first solo and the end of the last one change the mode, so all four volumes are sent. In
    // between only the switched part is affected: with part 1 soloed, adding part 2 raises just
    // that part from 0 to 0x64.
    QTest::newRow("first solo") << QList<int>{} << -1 << 1 << true
                                << QList<int>{0, 0x64, 0, 0};
    QTest::newRow("second solo") << QList<int>{1} << -1 << 2 << true
                                 << QList<int>{-1, -1, 0x64, -1};
    QTest::newRow("one of two solos off") << QList<int>{1, 2} << -1 << 2 << false
                                          << QList<int>{-1, -1, 0, -1};
    // Leaving solo mode brings the mutes back into force: part 3 was muted during the solo and
    // gets 0, the others their stored 0x64.
    QTest::newRow("last solo off restores mutes") << QList<int>{1} << 3 << 1 << false
                                                  << QList<int>{0x64, 0x64, 0x64, 0};
    // A part outside the part list changes nothing and is announced all the same.
    QTest::newRow("no such part") << QList<int>{} << -1 << 7 << true << QList<int>{-1, -1, -1, -1};
}

void TestPrmCtrlChanges::soloSendsVolumesOfEveryAffectedPart()
{
    QFETCH(QList<int>, soloed);
    QFETCH(int, muted);
    QFETCH(int, part);
    QFETCH(bool, on);
    QFETCH(QList<int>, volumes);
    Model model;
    QVERIFY(model.built);
    for (int s : soloed)
        model.controller.SetSoloStatus(s, true, false);
    if (muted >= 0)
        model.controller.SetMuteStatus(muted, true, false);
    drain(model.controller);

    model.controller.SetSoloStatus(part, on, true);
    QList<Bytes> expected;
    // The list index is the part number, so messages are expected in ascending part order and -1
    // entries are left out.
    for (int i = 0; i < volumes.size(); ++i) {
        if (volumes.at(i) >= 0)
            expected.append(paramChange(partAddress(i, Volume), volumes.at(i)));
    }
    QCOMPARE(model.port.messages, expected);
    // The fixture has parts 0 to 3. Part 7 must read back as not soloed even after being switched
    // on.
    QCOMPARE(model.controller.IsSoloStatus(part), on && part < 4);
    QCOMPARE(drain(model.controller), (AddressList{{1, part, 1}}));
}

void TestPrmCtrlChanges::resetSoloMuteResendsVolumesOnlyWhenAModeWasOn_data()
{
    QTest::addColumn<int>("soloPart");
    QTest::addColumn<int>("mutedPart");
    QTest::addColumn<bool>("resends");

    QTest::newRow("neither mode") << -1 << -1 << false;
    QTest::newRow("solo") << 2 << -1 << true;
    QTest::newRow("mute") << -1 << 0 << true;
}

void TestPrmCtrlChanges::resetSoloMuteResendsVolumesOnlyWhenAModeWasOn()
{
    QFETCH(int, soloPart);
    QFETCH(int, mutedPart);
    QFETCH(bool, resends);
    Model model;
    QVERIFY(model.built);
    if (soloPart >= 0)
        model.controller.SetSoloStatus(soloPart, true, false);
    if (mutedPart >= 0)
        model.controller.SetMuteStatus(mutedPart, true, false);
    drain(model.controller);

    // The return value is the number of parts, 4 in each row, and doesn't tell whether volumes
    // were sent again.
    QCOMPARE(model.controller.ResetSoloMuteMode(), 4);
    QList<Bytes> expected;
    for (int i = 0; resends && i < 4; ++i)
        expected.append(paramChange(partAddress(i, Volume), 0x64));
    QCOMPARE(model.port.messages, expected);
    for (int i = 0; i < 4; ++i)
        QVERIFY(!model.controller.IsSoloStatus(i) && !model.controller.IsMuteStatus(i));
    // Unlike the single mute and solo setters, the reset queues no status address, so a caller
    // can't count on the set to learn of it.
    QVERIFY(drain(model.controller).isEmpty());
}

void TestPrmCtrlChanges::insertSwitchKeepsAtMostThreeParts_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("after");

    // The byte holds one bit per part, so part 2 is 1 << 2 = 0x4. With 0x7 three bits are set and
    // part 3, which would make 0xF, is refused. Switching off is possible at the limit: 0x7
    // without bit 1 is 0x5.
    QTest::newRow("first part on") << 0x0 << 2 << true << 0x4;
    QTest::newRow("third part on") << 0x3 << 2 << true << 0x7;
    QTest::newRow("fourth part refused") << 0x7 << 3 << true << 0x7;
    QTest::newRow("off with three on") << 0x7 << 1 << false << 0x5;
}

void TestPrmCtrlChanges::insertSwitchKeepsAtMostThreeParts()
{
    QFETCH(int, before);
    QFETCH(int, part);
    QFETCH(bool, on);
    QFETCH(int, after);
    Model model;
    QVERIFY(model.built);
    const Bytes address = Bytes::fromHex("360060");
    model.byte(address) = static_cast<unsigned char>(before);

    model.controller.SetInsertStatus(part, on);
    QCOMPARE(int(model.byte(address)), after);
    // The shift binds tighter than the mask, so this picks the part's bit. For the refused part,
    // 0x7 >> 3 & 1 is 0.
    QCOMPARE(model.controller.IsInsertStatus(part), bool(after >> part & 1));
    // Written and sent even when unchanged.
    QCOMPARE(model.port.messages, QList<Bytes>{paramChange(address, after)});
    // The status address is queued for the refused part as well.
    QCOMPARE(drain(model.controller), (AddressList{{1, part, 2}}));
}

void TestPrmCtrlChanges::partSwitchSetsOneBitOfItsByte_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("after");

    // Both bytes start as 0x41, with bits 0 and 6 set, so a change to a neighbouring bit would
    // show. Bits from 8 on go to the next address: bit 9 becomes bit 1 of 37 02 20 and gives 0x41
    // | 0x02 = 0x43. Clearing bit 6 leaves 0x01.
    QTest::newRow("bit 1 on") << 1 << true << Bytes::fromHex("37021F") << 0x43;
    QTest::newRow("bit 9 on") << 9 << true << Bytes::fromHex("370220") << 0x43;
    QTest::newRow("bit 6 off") << 6 << false << Bytes::fromHex("37021F") << 0x01;
}

void TestPrmCtrlChanges::partSwitchSetsOneBitOfItsByte()
{
    QFETCH(int, bit);
    QFETCH(bool, on);
    QFETCH(QByteArray, address);
    QFETCH(int, after);
    Model model;
    QVERIFY(model.built);
    model.byte(Bytes::fromHex("37021F")) = 0x41;
    model.byte(Bytes::fromHex("370220")) = 0x41;

    model.controller.SetPartSwitchStatus(2, bit, on);
    QCOMPARE(int(model.byte(address)), after);
    QCOMPARE(model.controller.IsPartSwitchStatus(2, bit), on);
    QCOMPARE(model.port.messages, QList<Bytes>{paramChange(address, after)});
    // Part switches are announced under element 2, with the part as channel and the switch's bit
    // number as param, 9 and not 1 for a bit in the second byte.
    QCOMPARE(drain(model.controller), (AddressList{{2, 2, bit}}));
}

// --- trigger check ---

void TestPrmCtrlChanges::triggerCheckNeedsListedBankAndClearsFlag_data()
{
    QTest::addColumn<int>("msb");
    QTest::addColumn<int>("lsb");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("result");

    // Both conditions have to hold: the address is a trigger, as Program is and Pan isn't, and the
    // bank stored for the part is a listed one. If either fails, the flag stays set for a later
    // check.
    QTest::newRow("listed bank") << 0x3F << 0x01 << partAddress(2, Program) << true;
    QTest::newRow("unlisted bank") << 0x00 << 0x00 << partAddress(2, Program) << false;
    QTest::newRow("no trigger address") << 0x3F << 0x01 << partAddress(2, Pan) << false;
}

void TestPrmCtrlChanges::triggerCheckNeedsListedBankAndClearsFlag()
{
    QFETCH(int, msb);
    QFETCH(int, lsb);
    QFETCH(QByteArray, address);
    QFETCH(bool, result);
    Model model;
    QVERIFY(model.built);
    model.byte(partAddress(2, BankMsb)) = static_cast<unsigned char>(msb);
    model.byte(partAddress(2, BankLsb)) = static_cast<unsigned char>(lsb);
    model.controller.m_bTriggerCheck = true;

    Bytes program = Bytes::fromHex("05");
    QCOMPARE(model.controller.CheckTriggerAddres(0, u8(address), 3, 1, u8(program), false),
             result);
    // Without a second controller nothing is copied, sent or queued.
    QCOMPARE(model.controller.m_bTriggerCheck, !result);
    QVERIFY(model.port.messages.isEmpty());
    QVERIFY(drain(model.controller).isEmpty());
}

void TestPrmCtrlChanges::readingWhileTriggerCheckSetRunsIt()
{
    Model model;
    QVERIFY(model.built);
    unsigned char* data = nullptr;
    unsigned char size = 0;
    model.controller.m_bTriggerCheck = true;
    Bytes pan = partAddress(1, Pan);
    // A read of an address that isn't a trigger must succeed without using up the flag; the
    // Program read further down is what clears it.
    QVERIFY(model.controller.GetData(0, u8(pan), data, size));
    QVERIFY(model.controller.m_bTriggerCheck);
    Bytes trigger = partAddress(1, Program);
    QVERIFY(model.controller.GetData(0, u8(trigger), data, size));
    QVERIFY(!model.controller.m_bTriggerCheck);
}

void TestPrmCtrlChanges::copyParamSetSelectsFirstBankForUnlistedSelections()
{
    Model model;
    QVERIFY(model.built);
    QVERIFY(!model.controller.CopyParamSet()); // every part starts on a listed bank
    QVERIFY(model.port.messages.isEmpty());

    // One wrong byte is enough to make a selection unlisted: the MSB for part 1, the LSB for part
    // 3. The program of part 3 is set to 9 so that its return to 0 can be seen.
    model.byte(partAddress(1, BankMsb)) = 0x00;
    model.byte(partAddress(3, BankLsb)) = 0x05;
    model.byte(partAddress(3, Program)) = 0x09;
    QVERIFY(model.controller.CopyParamSet());
    QList<Bytes> expected;
    // Each corrected part sends MSB, LSB and program in that order, including bytes that already
    // had the right value. Parts 0 and 2 are on listed banks and send nothing.
    for (int part : {1, 3}) {
        QCOMPARE(int(model.byte(partAddress(part, BankMsb))), 0x3F);
        QCOMPARE(int(model.byte(partAddress(part, BankLsb))), 0x00);
        QCOMPARE(int(model.byte(partAddress(part, Program))), 0);
        expected << paramChange(partAddress(part, BankMsb), 0x3F)
                 << paramChange(partAddress(part, BankLsb), 0x00)
                 << paramChange(partAddress(part, Program), 0x00);
    }
    QCOMPARE(model.port.messages, expected);
}

// --- special parameter functions ---

void TestPrmCtrlChanges::arpSwitchCheckClearsDifferingParts_data()
{
    QTest::addColumn<QList<int>>("switches");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("param"); // the parameter written
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<AddressList>("queued");

    // Bit 1 (value 2) is the switch that counts. Writing part 0's switch clears the other
    // switched-on parts whose type differs: parts 1 and 3 are on, and only part 3 has type 7
    // instead of 5.
    const QList<int> s{2, 2, 0, 2}, t{5, 5, 5, 7};
    QTest::newRow("switch written") << s << t << 0 << int(ArpSwitch) << QList<int>{2, 2, 0, 0}
                                    << AddressList{{0x10, 3, 5}};
    QTest::newRow("type written") << s << t << 3 << int(ArpType) << QList<int>{2, 2, 0, 0}
                                  << AddressList{{0x10, 3, 5}};
    // When a type is written, it is the written part that gives way: its own switch is cleared and
    // the others stay on, even though their types differ among themselves.
    QTest::newRow("type written, own switch off")
        << QList<int>{2, 2, 2, 2} << QList<int>{5, 6, 7, 8} << 0 << int(ArpType)
        << QList<int>{0, 2, 2, 2} << AddressList{{0x10, 0, 5}};
    QTest::newRow("own switch clear") << QList<int>{0, 2, 2, 2} << QList<int>{5, 6, 7, 8} << 0
                                      << int(ArpSwitch) << QList<int>{0, 2, 2, 2} << AddressList{};
    // Part 2 has the value 1, where bit 1 is clear, so it doesn't count as switched on and there
    // is no conflict.
    QTest::newRow("no other switch") << QList<int>{2, 0, 1, 0} << QList<int>{5, 6, 7, 8} << 0
                                     << int(ArpSwitch) << QList<int>{2, 0, 1, 0} << AddressList{};
    // The other bits of the byte survive: 6 is binary 110, and clearing bit 1 leaves 100, which is
    // 4.
    QTest::newRow("only bit 1 cleared") << QList<int>{3, 6, 0, 0} << QList<int>{1, 2, 0, 0} << 0
                                        << int(ArpSwitch) << QList<int>{3, 4, 0, 0}
                                        << AddressList{{0x10, 1, 5}};
    QTest::newRow("equal types") << QList<int>{2, 2, 2, 2} << QList<int>{5, 5, 5, 5} << 1
                                 << int(ArpSwitch) << QList<int>{2, 2, 2, 2} << AddressList{};
}

void TestPrmCtrlChanges::arpSwitchCheckClearsDifferingParts()
{
    QFETCH(QList<int>, switches);
    QFETCH(QList<int>, types);
    QFETCH(int, part);
    QFETCH(int, param);
    QFETCH(QList<int>, after);
    QFETCH(AddressList, queued);
    Model model;
    QVERIFY(model.built);
    for (int i = 0; i < 4; ++i) {
        model.byte(partAddress(i, ArpSwitch)) = static_cast<unsigned char>(switches.at(i));
        model.byte(partAddress(i, ArpType)) = static_cast<unsigned char>(types.at(i));
    }
    // Writes the value already stored, so the switches and types remain as set up and any
    // difference afterwards comes from the check. It also shows that the check runs without a
    // change of value.
    const Bytes written = partAddress(part, PartParam(param));
    QVERIFY(model.write(written, model.byte(written)));

    QList<int> switchesAfter;
    for (int i = 0; i < 4; ++i)
        switchesAfter.append(model.byte(partAddress(i, ArpSwitch)));
    QCOMPARE(switchesAfter, after);
    // A cleared switch is announced as element 0x10, the part as channel and param 5, but no MIDI
    // message goes out for it.
    QCOMPARE(drain(model.controller), queued);
    QVERIFY(model.port.messages.isEmpty());
}

void TestPrmCtrlChanges::specialCheckIgnoresOtherTypesAndAddresses()
{
    for (const Bytes& type : {Bytes("func_type=100\r\n"), Bytes("func_type=7\r\n")}) {
        Model model(type);
        QVERIFY(model.built);
        // All switches are on and all types differ, so a check that ran by mistake would clear at
        // least one switch and be noticed.
        for (int i = 0; i < 4; ++i) {
            model.byte(partAddress(i, ArpSwitch)) = 2;
            model.byte(partAddress(i, ArpType)) = static_cast<unsigned char>(i);
        }
        // Pan is in no function; with another type the switch is in a function that does nothing.
        QVERIFY(model.write(partAddress(0, Pan), 1));
        // Skipped for type 100, where writing this switch would rightly clear parts 1 to 3.
        if (type.contains("=7"))
            QVERIFY(model.write(partAddress(0, ArpSwitch), 2));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(int(model.byte(partAddress(i, ArpSwitch))), 2);
        QVERIFY(drain(model.controller).isEmpty());
    }
}

// Starts a QCoreApplication without any GUI. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPrmCtrlChanges)
#include "tst_prmctrlchanges.moc"
