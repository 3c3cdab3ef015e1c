// The console's task thread: created by the first write and reused; it drains the addresses a
// write queues (the board selection queues 66) and alerts each observer once per queuing, with
// writers on other threads; and a stress run of writers, the task thread, document streams and
// readers together (run it under ThreadSanitizer too).

#include "appserver.h"
#include "consolerig.h"
#include "memapitask.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QDataStream>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// An observer's proxy that counts its alerts from whatever thread they come.
class TAlertCounter : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    std::atomic<int> alerts{0};
public Q_SLOTS:
    void process(const quint8*, int, quint32) override { ++alerts; }
};

// Observers of the addresses a board selection queues: 4C 10 00, 4C 10 01 and 4C 20 00 .. 3F.
struct BoardObservers {
    std::vector<std::unique_ptr<TAlertCounter>> counters;

    explicit BoardObservers(IMemAPI& api)
    {
        const auto add = [&](int channel, int param) {
            counters.push_back(std::make_unique<TAlertCounter>());
            api.MAPI_registerObserver(counters.back().get(), ObserverKey(0x4C, param, channel),
                                      nullptr);
        };
        add(0x10, 0x00);
        add(0x10, 0x01);
        for (int native = 0; native < 64; ++native)
            add(0x20, native);
    }
    int total() const
    {
        int sum = 0;
        for (const auto& counter : counters)
            sum += counter->alerts.load();
        return sum;
    }
    bool each(int expected) const
    {
        for (const auto& counter : counters) {
            if (counter->alerts.load() != expected)
                return false;
        }
        return true;
    }
};

int boardCount(ConsoleRig& rig)
{
    return rig.console->synthMemory()->controller()->GetPlugInBoardNum();
}

} // namespace

class TestQuarnMemAPITask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void firstWriteStartsTheTaskAndLaterWritesReuseIt();
    void queuedAddressesAreAlertedOnceEachFromAWorkerThread();
    void writersOnTwoThreadsLoseNoAlert();
    void stressWritersTaskStreamsAndReaders();
};

void TestQuarnMemAPITask::firstWriteStartsTheTaskAndLaterWritesReuseIt()
{
    ConsoleRig rig;
    rig.api()->MAPI_setIndParam(0x40, 2, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty);
    MemAPITask* task = rig.api()->MAPI_memApiTaskObject(nullptr);
    QVERIFY(task);
    QTRY_VERIFY(task->isRunning());
    rig.api()->MAPI_setIndParam(0x40, 2, 0x07, 0x42, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(rig.api()->MAPI_memApiTaskObject(nullptr), task);
}

void TestQuarnMemAPITask::queuedAddressesAreAlertedOnceEachFromAWorkerThread()
{
    ConsoleRig rig;
    BoardObservers observers(*rig.api());
    TAlertCounter selection;
    rig.api()->MAPI_registerObserver(&selection, ObserverKey(0x4C, 0x40, 0x20), nullptr);

    for (int round = 1; round <= 3; ++round) {
        const int position = round % boardCount(rig) + 1;
        std::thread writer([&rig, position] {
            rig.api()->MAPI_setIndParam(0x4C, 0x40, 0x20, position, ~0u,
                                        IMemAPI::ePostMarkSendDirty);
        });
        writer.join();
        // The written address itself is alerted by the writer, at once.
        QCOMPARE(selection.alerts.load(), round);
        QTRY_COMPARE_WITH_TIMEOUT(observers.total(), 66 * round, 20000);
    }
    // With the task ended nothing can arrive late: every address came exactly once a round.
    MemAPITask* task = rig.api()->MAPI_memApiTaskObject(nullptr);
    task->requestTermination();
    QVERIFY(task->wait());
    QVERIFY(observers.each(3));
}

void TestQuarnMemAPITask::writersOnTwoThreadsLoseNoAlert()
{
    ConsoleRig rig;
    BoardObservers observers(*rig.api());
    const int boards = boardCount(rig);
    constexpr int kWrites = 50;
    std::atomic<bool> go{false};
    const auto writer = [&](int offset) {
        while (!go.load()) {
        }
        for (int i = 0; i < kWrites; ++i)
            rig.api()->MAPI_setIndParam(0x4C, 0x40, 0x20, (i + offset) % boards + 1, ~0u,
                                        IMemAPI::ePostMarkSendDirty);
    };
    std::thread a(writer, 0);
    std::thread b(writer, 3);
    go = true;
    a.join();
    b.join();
    // Once nothing waits and the task has ended, every address taken was alerted: each at
    // least once, and never more often than it was queued (queuings of an address that waits
    // already make one alert).
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    QTRY_VERIFY_WITH_TIMEOUT(!controller->HasEditorAddressChanges(), 20000);
    MemAPITask* task = rig.api()->MAPI_memApiTaskObject(nullptr);
    task->requestTermination();
    QVERIFY(task->wait());
    for (const auto& counter : observers.counters) {
        QVERIFY(counter->alerts.load() >= 1);
        QVERIFY(counter->alerts.load() <= 2 * kWrites);
    }
}

// Writers (parameters and board selections), the MIDI input thread receiving a bank, the
// document stream of the host's persistence thread and readers on the GUI thread, all at once.
// The assertions are that nothing breaks and every write lands; ThreadSanitizer checks the
// locking.
void TestQuarnMemAPITask::stressWritersTaskStreamsAndReaders()
{
    // The instrument answers a bank request; its dumps are fed in as the MIDI input thread
    // would, and each one the engine takes sends it the next request. Its port outlives the
    // console.
    SimInstrument sim;
    SimPort port(sim);
    ConsoleRig rig;
    BoardObservers observers(*rig.api());
    const int boards = boardCount(rig);
    CSynthMemory& memory = *rig.console->synthMemory();
    // The edit buffer holds a stored normal voice, so the stream carries the blocks the
    // parameter writer changes.
    QVERIFY(memory.CopyVoiceToEditBuffer(0, 0));
    QVERIFY(sim.Load(rig.bundle.folder));
    rig.api()->MAPI_associate(&port, &rig.prefs, 0, nullptr);
    memory.requestUserVoiceBulk(0, nullptr, -1);

    constexpr int kRounds = 200;
    std::atomic<bool> go{false};
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    const auto start = [&](auto work) {
        threads.emplace_back([&, work] {
            ++running;
            while (!go.load()) {
            }
            work();
            --running;
        });
    };
    start([&] {
        for (int i = 0; i < kRounds; ++i)
            rig.api()->MAPI_setIndParam(0x4C, 0x40, 0x20, i % boards + 1, ~0u,
                                        IMemAPI::ePostMarkSendDirty);
    });
    start([&] {
        for (int i = 0; i < kRounds; ++i)
            rig.api()->MAPI_setIndParam(0x41, 32, short(i % 4), i % 128, ~0u,
                                        IMemAPI::ePostMarkSendDirty);
    });
    std::atomic<int> dumps{0};
    start([&] {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& reply : out) {
                // The host hands SysEx over without its F0; the shell holds the lock per batch.
                rig.api()->MAPI_lock(true);
                rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1,
                                                 int(reply.size()) - 1, true, false);
                rig.api()->MAPI_lock(false);
                ++dumps;
            }
        }
    });
    start([&] {
        for (int i = 0; i < kRounds / 20; ++i) {
            QByteArray body;
            QDataStream out(&body, QIODevice::WriteOnly);
            memory.saveViaStream(out);
            QDataStream in(body);
            memory.loadViaStream(in);
        }
    });
    go = true;
    int reads = 0;
    while (running.load() > 0 || reads == 0) {
        rig.api()->MAPI_getIndParam(0x4C, 0x40, 0x20, false, nullptr);
        QString text;
        rig.api()->MAPI_getDisplayStringForValue(0x10, 0, &text, nullptr, 3, 0, 0x4C, 2);
        ++reads;
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(rig.api()->MAPI_getIndParam(0x4C, 0x40, 0x20, false, nullptr),
             (kRounds - 1) % boards + 1);
    QVERIFY(dumps.load() > 128); // a whole bank came in meanwhile
    QTRY_VERIFY_WITH_TIMEOUT(observers.total() >= 66, 20000);
}

QTEST_MAIN(TestQuarnMemAPITask)
#include "tst_quarnmemapitask.moc"
