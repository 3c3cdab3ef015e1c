// The task thread base: synchronous alerts, the request counter and the wake-up protocol.

#include "countingproxy.h"
#include "fakememapi.h"
#include "memapitask.h"
#include "memproxybasic.h"
#include "resultcodes.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

// A loop as the console's task thread runs it: take the queued work, then sleep until alerted.
class TWorkLoop : public MemAPITask {
public:
    using MemAPITask::MemAPITask;
    using MemAPITask::requestCount;
    using MemAPITask::waitForAlert;

    std::atomic<int> queued{0};
    QSemaphore done;

protected:
    void run() override
    {
        while (!stopRequested()) {
            if (const int work = queued.exchange(0))
                done.release(work);
            waitForAlert();
        }
    }
};

} // namespace

class TestMemAPITask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alertProxyActivatesObserversInTheCallingThread();
    void alertProxyForAnUnregisteredAddressLeavesTheLockFree();
    void alertProxyIsSilentWhileSuspended();
    void alertProxyWithoutMemoryDoesNothing();
    void alertsAccumulateUntilTheLoopClearsThem();
    void requestTerminationEndsAWaitingLoop();
    void loopNeverLosesAWakeUp();
};

void TestMemAPITask::alertProxyActivatesObserversInTheCallingThread()
{
    CFakeMemAPI memory;
    TCountingProxy proxy;
    memory.MAPI_registerObserver(&proxy, ObserverKey(1, 2, 3), nullptr);
    MemAPITask task(&memory);
    bool result = false;
    QThread* worker = QThread::create([&] { result = task.alertProxy(1, 2, 3); });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(result);
    QCOMPARE(proxy.calls, 1); // ran before alertProxy returned
}

void TestMemAPITask::alertProxyForAnUnregisteredAddressLeavesTheLockFree()
{
    CFakeMemAPI memory;
    MemAPITask task(&memory);
    QVERIFY(!task.alertProxy(4, 5, 6));
    QCOMPARE(memory.lockCalls(), memory.unlockCalls());
    QVERIFY(memory.lockCalls() > 0);

    long fromOtherThread = KtResult::Unexpected;
    QThread* other = QThread::create([&] {
        fromOtherThread = memory.MAPI_tryLock();
        if (fromOtherThread == KtResult::Ok)
            memory.MAPI_lock(false);
    });
    other->start();
    QVERIFY(other->wait(30000));
    delete other;
    QCOMPARE(fromOtherThread, long(KtResult::Ok));
}

void TestMemAPITask::alertProxyIsSilentWhileSuspended()
{
    CFakeMemAPI memory;
    TCountingProxy proxy;
    memory.MAPI_registerObserver(&proxy, ObserverKey(1, 2, 3), nullptr);
    MemAPITask task(&memory);

    memory.MAPI_suspendNotifications(true);
    QVERIFY(!task.alertProxy(1, 2, 3));
    QCOMPARE(proxy.calls, 0);

    memory.MAPI_suspendNotifications(false);
    QVERIFY(task.alertProxy(1, 2, 3));
    QCOMPARE(proxy.calls, 1);
}

void TestMemAPITask::alertProxyWithoutMemoryDoesNothing()
{
    MemAPITask task(nullptr);
    QVERIFY(!task.alertProxy(1, 2, 3));
}

void TestMemAPITask::alertsAccumulateUntilTheLoopClearsThem()
{
    TWorkLoop loop(nullptr);
    QVERIFY(!loop.wakeRequest());
    loop.alert();
    loop.alert();
    loop.alert();
    QVERIFY(loop.wakeRequest());
    QCOMPARE(loop.requestCount(), 3);

    loop.waitForAlert(); // returns at once: alerts are pending
    QCOMPARE(loop.requestCount(), 0);
    QVERIFY(!loop.wakeRequest());
}

void TestMemAPITask::requestTerminationEndsAWaitingLoop()
{
    TWorkLoop loop(nullptr);
    loop.start();
    loop.queued = 1;
    loop.alert();
    QVERIFY(loop.done.tryAcquire(1, 30000)); // the loop ran and is about to sleep
    loop.requestTermination();
    QVERIFY(loop.wait(30000));
    QVERIFY(loop.stopRequested());
}

// Work handed over one item at a time: every item needs its own wake-up, and an alert that
// lands between the loop's test and its sleep must still wake it.
void TestMemAPITask::loopNeverLosesAWakeUp()
{
    TWorkLoop loop(nullptr);
    loop.start();
    bool allDone = true;
    for (int item = 0; item < 20000 && allDone; ++item) {
        ++loop.queued;
        loop.alert();
        allDone = loop.done.tryAcquire(1, 60000);
    }
    loop.requestTermination();
    QVERIFY(loop.wait(60000));
    QVERIFY2(allDone, "the loop slept through an alert");
}

QTEST_MAIN(TestMemAPITask)
#include "tst_memapitask.moc"
