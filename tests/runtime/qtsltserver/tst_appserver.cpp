// The application server in a host without Qt: the server creates the application, the fake
// host loop pumps it, the last release takes it down at the next tick.

#include "appserver.h"
#include "eventloop.h"
#include "marshallevent.h"
#include "qtlayer.h"
#include "utilities.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using KtPlatform::HostMainLoop;

namespace {

HostMainLoop& hostLoop()
{
    return HostMainLoop::main();
}

// One pass of the host's main loop over every installed timer (the 1 ms pump among them).
void tick()
{
    hostLoop().serviceAllTimers();
}

void post(QEvent* event)
{
    QCoreApplication::postEvent(CAppServer::MS(), event);
}

// What the posted functions saw, written on the GUI thread only.
struct Calls {
    QList<int> values;
    QList<QThread*> threads;
    QList<int32_t> pumpLevels;
    int strings = 0;
};
Calls g_calls;

void recordInt(QObject*, int value)
{
    g_calls.values << value;
    g_calls.threads << QThread::currentThread();
    g_calls.pumpLevels << s_timer_activated;
}

void recordString(QObject*, QString*)
{
    ++g_calls.strings;
}

// A Qt timer that is due at once. (QTimer::singleShot(0, ...) posts a call instead.)
std::unique_ptr<QTimer> dueTimer(std::function<void()> onTimeout, bool singleShot = true)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(0);
    timer->setSingleShot(singleShot);
    QObject::connect(timer.get(), &QTimer::timeout, std::move(onTimeout));
    timer->start();
    return timer;
}

} // namespace

class TestAppServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsPluginApplicationWithPumpAndDispatcher();
    void lastReleaseShutsDownAtTheNextTickNotDuringRelease();
    void startsAgainAfterShutdown();
    void releaseOffGuiThreadLeavesServerRegistered();
    void instanceBeforeTheShutdownTickKeepsTheApplication();
    void pumpDeliversCallsPostedFromWorkerThreadsOnGuiThread();
    void pumpFiresDueQtTimersAndDeferredDeletes();
    void nestedPumpDeliversPostedEventsButFiresNoTimers();
    void shutdownDiscardsPendingCallsUnrun();
    void lastReleaseInsideANestedPumpWaitsForTheOutermostCall();
    void macEventFilterFollowsTheEventTable_data();
    void macEventFilterFollowsTheEventTable();
    void busyCursorsStackUntilTheGuiThreadReturnsToThePump();
    void busyActionOffGuiThreadDoesNothing();
};

void TestAppServer::init()
{
    g_calls = {};
    QVERIFY(!QCoreApplication::instance());
    QCOMPARE(hostLoop().timerCount(), 0);
}

void TestAppServer::cleanup()
{
    while (CAppServer* server = CAppServer::s_singleton) {
        if (server->usageCount() == 0)
            CAppServer::Instance(); // left registered by an off-thread release
        server->release();
    }
    tick();
    QVERIFY(!QCoreApplication::instance());
}

void TestAppServer::startsPluginApplicationWithPumpAndDispatcher()
{
    CAppServer* server = CAppServer::Instance();
    QVERIFY(server);
    QVERIFY(qApp);
    QCOMPARE(CAppServer::s_application, qApp);
    QCOMPARE(server->app(), qApp);
    QCOMPARE(s_running_as_plugin, uint8_t(1));
    QVERIFY(!QGuiApplication::desktopSettingsAware());
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    QCOMPARE(qt_get_application_thread_id(), QThread::currentThread());
    QCOMPARE(hostLoop().timerCount(), 1);
    QVERIFY(CAppServer::MS());
    QCOMPARE(server->ms(), CAppServer::MS());
    QCOMPARE(server->usageCount(), 1);
}

void TestAppServer::lastReleaseShutsDownAtTheNextTickNotDuringRelease()
{
    CAppServer* server = CAppServer::Instance();
    QCOMPARE(CAppServer::Instance(), server);
    QCOMPARE(server->usageCount(), 2);

    server->release();
    QCOMPARE(CAppServer::s_singleton, server);
    QCOMPARE(server->usageCount(), 1);
    tick();
    QVERIFY(qApp);

    QPointer<CMarshallDispatcher> dispatcher = CAppServer::MS();
    server->release();
    QVERIFY(!CAppServer::s_singleton);
    QVERIFY(qApp); // still there: the next tick takes it down
    QVERIFY(dispatcher);

    tick();
    QVERIFY(!QCoreApplication::instance());
    QVERIFY(!CAppServer::s_application);
    QVERIFY(!CAppServer::MS());
    QVERIFY(!dispatcher);
    QCOMPARE(hostLoop().timerCount(), 0);
    QVERIFY(CAppServer::s_lock); // the lock stays for the next cycle
}

void TestAppServer::startsAgainAfterShutdown()
{
    CAppServer::Instance()->release();
    tick();
    QVERIFY(!QCoreApplication::instance());

    CAppServer* server = CAppServer::Instance();
    QVERIFY(qApp);
    QCOMPARE(CAppServer::s_application, qApp);
    QCOMPARE(hostLoop().timerCount(), 1);
    post(new TMarshallEvent(nullptr, recordInt, 7));
    tick();
    QCOMPARE(g_calls.values, QList<int>{7});
    server->release();
}

void TestAppServer::releaseOffGuiThreadLeavesServerRegistered()
{
    CAppServer* server = CAppServer::Instance();
    std::thread([server] { server->release(); }).join();
    QCOMPARE(CAppServer::s_singleton, server);
    QCOMPARE(server->usageCount(), 0);
    tick();
    QVERIFY(qApp);

    QCOMPARE(CAppServer::Instance(), server);
    QCOMPARE(server->usageCount(), 1);
    server->release();
    QVERIFY(!CAppServer::s_singleton);
    tick();
    QVERIFY(!QCoreApplication::instance());
}

void TestAppServer::instanceBeforeTheShutdownTickKeepsTheApplication()
{
    CAppServer::Instance()->release();
    QCoreApplication* app = QCoreApplication::instance();
    CAppServer* server = CAppServer::Instance(); // before the tick that would delete app
    tick();
    QCOMPARE(QCoreApplication::instance(), app);
    QCOMPARE(hostLoop().timerCount(), 1);

    server->release(); // still this server's own application: it goes at the next tick
    tick();
    QVERIFY(!QCoreApplication::instance());
}

void TestAppServer::pumpDeliversCallsPostedFromWorkerThreadsOnGuiThread()
{
    CAppServer::Instance();
    constexpr int kThreads = 4;
    constexpr int kCallsPerThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kCallsPerThread; ++i)
                post(new TMarshallEvent(nullptr, recordInt, t * 1000 + i));
        });
    }
    for (auto& worker : workers)
        worker.join();
    QVERIFY(g_calls.values.isEmpty()); // nothing runs before the host loop pumps

    tick();
    QCOMPARE(g_calls.values.size(), kThreads * kCallsPerThread);
    for (QThread* thread : std::as_const(g_calls.threads))
        QCOMPARE(thread, QThread::currentThread());
    for (int t = 0; t < kThreads; ++t) {
        QList<int> fromThread;
        for (int value : std::as_const(g_calls.values))
            if (value / 1000 == t)
                fromThread << value % 1000;
        QCOMPARE(fromThread.size(), kCallsPerThread);
        QVERIFY(std::is_sorted(fromThread.begin(), fromThread.end())); // in posting order
    }
    QCOMPARE(g_calls.pumpLevels.first(), 1);
    QCOMPARE(s_timer_activated, 0);
}

void TestAppServer::pumpFiresDueQtTimersAndDeferredDeletes()
{
    CAppServer::Instance();
    int fired = 0;
    int repeats = 0;
    const auto once = dueTimer([&] { ++fired; });
    const auto repeating = dueTimer([&] { ++repeats; }, false);
    QPointer<QObject> doomed = new QObject;
    doomed->deleteLater(); // outside any event delivery, as a host call would do it
    QCOMPARE(fired, 0);

    tick();
    QCOMPARE(fired, 1);
    QCOMPARE(repeats, 1); // once per pump call
    QVERIFY(!doomed);
    tick();
    QCOMPARE(fired, 1);
    QCOMPARE(repeats, 2);
}

void TestAppServer::nestedPumpDeliversPostedEventsButFiresNoTimers()
{
    CAppServer::Instance();
    static std::unique_ptr<QTimer> timer;
    static bool timerFired;
    static bool timerFiredInNestedPump;
    static bool innerCallRan;
    timerFired = timerFiredInNestedPump = innerCallRan = false;

    // A posted call that runs a host modal loop, as a dialog opened from it would.
    auto outerCall = [](QObject*) {
        timer = dueTimer([] { timerFired = true; });
        post(new TMarshallEvent(nullptr, [](QObject*) { innerCallRan = true; }));
        tick();
        timerFiredInNestedPump = timerFired;
        QCOMPARE(s_timer_activated, 1);
    };
    post(new TMarshallEvent(nullptr, TMarshallEvent::PlainFn(outerCall)));
    post(new TMarshallEvent(nullptr, recordInt, 1)); // runs in the nested pump, one level down

    tick();
    QVERIFY(innerCallRan);
    QVERIFY(!timerFiredInNestedPump);
    QVERIFY(timerFired); // from the outermost call, once the nested one returned
    QCOMPARE(g_calls.pumpLevels, QList<int32_t>{2});
    QCOMPARE(s_timer_activated, 0);
    timer.reset();
}

void TestAppServer::shutdownDiscardsPendingCallsUnrun()
{
    CAppServer* server = CAppServer::Instance();
    const QString original = QString(QStringLiteral("x")).repeated(8);
    bool shared = false;
    // The last release from inside Qt work (a timer of this tick): the application goes at the
    // end of the tick, and what was posted after the tick's delivery never runs.
    auto timer = dueTimer([&] {
        post(new TMarshallEvent(nullptr, recordString, new QString(original)));
        post(new TMarshallEvent(nullptr, recordInt, 1));
        shared = !original.isDetached();
        server->release();
        QVERIFY(qApp);
    });

    tick();
    QVERIFY(shared);
    QVERIFY(!QCoreApplication::instance());
    QCOMPARE(g_calls.strings, 0);
    QVERIFY(g_calls.values.isEmpty());
    QVERIFY(original.isDetached()); // the discarded event freed its string

    // Nothing to post to any more: Qt drops the event.
    QTest::ignoreMessage(QtWarningMsg, "QCoreApplication::postEvent: Unexpected null receiver");
    post(new TMarshallEvent(nullptr, recordInt, 2));
    QVERIFY(g_calls.values.isEmpty());
}

void TestAppServer::lastReleaseInsideANestedPumpWaitsForTheOutermostCall()
{
    CAppServer::Instance();
    static bool aliveAfterNestedPump;
    aliveAfterNestedPump = false;
    auto outerCall = [](QObject*) {
        post(new TMarshallEvent(nullptr, [](QObject*) { CAppServer::s_singleton->release(); }));
        tick(); // the release runs in here
        aliveAfterNestedPump = QCoreApplication::instance() != nullptr;
    };
    post(new TMarshallEvent(nullptr, TMarshallEvent::PlainFn(outerCall)));

    tick();
    QVERIFY(aliveAfterNestedPump);
    QVERIFY(!QCoreApplication::instance());
}

void TestAppServer::macEventFilterFollowsTheEventTable_data()
{
    QTest::addColumn<UInt32>("eventClass");
    QTest::addColumn<UInt32>("kind");
    QTest::addColumn<int>("popups");
    QTest::addColumn<OSStatus>("nextAnswer");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("passedOn");
    QTest::addColumn<int>("popupsAfter");
    // A dialog shown taking no input (a voice's send) is up when the event comes, and whether
    // the event ended its loop.
    QTest::addColumn<bool>("inputlessLoop");
    QTest::addColumn<bool>("loopEnded");

    const UInt32 cmds = fourCharCode("cmds");
    const OSStatus handled = noErr;
    const OSStatus notHandled = eventNotHandledErr;
    QTest::newRow("command process under a popup is swallowed")
        << cmds << 1u << 1 << handled << true << false << 1 << false << false;
    QTest::newRow("command process passed on, handled")
        << cmds << 1u << 0 << handled << true << true << 0 << false << false;
    QTest::newRow("command process passed on, not handled")
        << cmds << 1u << 0 << notHandled << false << true << 0 << false << false;
    QTest::newRow("other command under a popup is passed on")
        << cmds << 2u << 1 << handled << true << true << 1 << false << false;
    QTest::newRow("application")
        << fourCharCode("appl") << 3u << 1 << handled << true << true << 1 << false << false;
    QTest::newRow("application, not handled")
        << fourCharCode("appl") << 3u << 0 << notHandled << false << true << 0 << false << false;
    QTest::newRow("apple event reply")
        << fourCharCode("appr") << 1u << 0 << handled << true << true << 0 << false << false;
    QTest::newRow("apple event")
        << fourCharCode("eppc") << 1u << 0 << handled << true << true << 0 << false << false;
    QTest::newRow("class one") << 1u << 1u << 0 << handled << true << true << 0 << false << false;
    QTest::newRow("menu closes every popup")
        << fourCharCode("menu") << 4u << 2 << handled << true << true << 0 << false << false;
    QTest::newRow("menu closes every popup, not handled")
        << fourCharCode("menu") << 4u << 2 << notHandled << false << true << 0 << false << false;
    QTest::newRow("window deactivated closes every popup")
        << fourCharCode("wind") << 6u << 2 << handled << false << false << 0 << false << false;
    QTest::newRow("other window event")
        << fourCharCode("wind") << 5u << 1 << handled << false << false << 1 << false << false;
    // The application quits (the host's session ends): the send's window closes and its loop
    // ends, and the event goes on as before.
    QTest::newRow("application quit ends a loop taking no input")
        << kEventClassApplication << kEventAppQuit << 0 << handled << true << true << 0 << true
        << true;
    QTest::newRow("keyboard")
        << fourCharCode("keyb") << 1u << 1 << handled << false << false << 1 << false << false;
}

void TestAppServer::macEventFilterFollowsTheEventTable()
{
    QFETCH(UInt32, eventClass);
    QFETCH(UInt32, kind);
    QFETCH(int, popups);
    QFETCH(OSStatus, nextAnswer);
    QFETCH(bool, stopped);
    QFETCH(bool, passedOn);
    QFETCH(int, popupsAfter);
    QFETCH(bool, inputlessLoop);
    QFETCH(bool, loopEnded);

    CAppServer::Instance();
    std::vector<std::unique_ptr<QWidget>> open;
    for (int i = 0; i < popups; ++i) {
        open.push_back(std::make_unique<QWidget>(nullptr, Qt::Popup));
        open.back()->setGeometry(10 * i, 10 * i, 50, 50);
        open.back()->show();
    }
    QCOMPARE(QApplication::activePopupWidget() != nullptr, popups > 0);

    int nextCalls = 0;
    bool result = false;
    const auto send = [&] {
        result = hostLoop().sendEvent(eventClass, kind, [&](EventRef) {
            ++nextCalls;
            return nextAnswer;
        });
    };
    bool loopUpAfter = false;
    if (inputlessLoop) {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            send();
            loopUpAfter = dialog.isVisible();
            // A loop the event left is ended here, so that the test ends.
            if (loopUpAfter)
                dialog.done(QDialog::Accepted);
        });
        NS_Utilities::showTakingNoInput(&dialog);
    } else {
        send();
    }
    QCOMPARE(loopUpAfter, inputlessLoop && !loopEnded);
    QCOMPARE(result, stopped);
    QCOMPARE(nextCalls, passedOn ? 1 : 0);
    const auto stillOpen = std::count_if(open.begin(), open.end(),
                                         [](const auto& popup) { return popup->isVisible(); });
    QCOMPARE(int(stillOpen), popupsAfter);
}

void TestAppServer::busyCursorsStackUntilTheGuiThreadReturnsToThePump()
{
    CAppServer::Instance();
    CAppServer::PrepareForBusyAction();
    CAppServer::PrepareForBusyAction();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    QGuiApplication::restoreOverrideCursor(); // one of the two stacked cursors
    QVERIFY(QGuiApplication::overrideCursor());

    tick();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestAppServer::busyActionOffGuiThreadDoesNothing()
{
    CAppServer::Instance();
    std::thread([] { CAppServer::PrepareForBusyAction(); }).join();
    QVERIFY(!QGuiApplication::overrideCursor());

    // Nothing was posted either: a cursor set now outlives the next pump call.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    tick();
    QVERIFY(QGuiApplication::overrideCursor());
    QGuiApplication::restoreOverrideCursor();
}

QTEST_APPLESS_MAIN(TestAppServer)
#include "tst_appserver.moc"
