// The host's main loop: due timers, re-entrant servicing, run/quit, Carbon event delivery.

#include "carbonservices.h"
#include "eventloop.h"

#include <QTest>

#include <functional>

using namespace std::chrono_literals;
using KtPlatform::HostMainLoop;

namespace {

// A timer's user data: what its callback does.
struct Action {
    // May be empty; the timer's calls are then only counted.
    std::function<void(EventLoopTimerRef)> run;
    int calls = 0;
};

// Raises the count before running the action, so the action can read the number of its own call
// from it.
void callAction(EventLoopTimerRef timer, void* userData)
{
    auto* action = static_cast<Action*>(userData);
    ++action->calls;
    if (action->run)
        action->run(timer);
}

// The loop gets the address of the action, not a copy. The action must therefore stay in place
// while the timer can fire, and a test may fill in run after installing. Gives null when the loop
// refuses the timer.
EventLoopTimerRef install(HostMainLoop& loop, Action& action, EventTimerInterval delay,
                          EventTimerInterval interval)
{
    EventLoopTimerRef timer = nullptr;
    const OSStatus status = InstallEventLoopTimer(&loop, delay, interval,
                                                  NewEventLoopTimerUPP(callAction), &action, &timer);
    return status == noErr ? timer : nullptr;
}

// A clock the test moves by hand.
struct ManualClock {
    // Starts at zero and moves only when a test adds to it, so due times do not depend on the
    // speed of the machine.
    HostMainLoop::TimePoint time{};
    void attach(HostMainLoop& loop)
    {
        // The loop's clock refers to this object, which must not move or go away while the loop
        // still asks for the time.
        loop.setClock([this] { return time; });
    }
};

} // namespace

class TestHostMainLoop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firesRepeatingTimerOnlyWhenDue();
    void oneShotTimerFiresOnceAndStaysInstalled();
    void timerRemovedByEarlierCallbackOfTheSameRoundDoesNotFire();
    void timerMayRemoveItselfInsideItsCallback();
    void callbackMaySpinTheLoopAgain();
    void runEndsInnermostFirstOnQuit();
    void rejectsInvalidTimerArguments();
    void deliversCarbonEventsToTheFilterAndTheNextHandler();
};

void TestHostMainLoop::firesRepeatingTimerOnlyWhenDue()
{
    HostMainLoop loop;
    ManualClock clock;
    clock.attach(loop);
    Action action;
    // With a delay of 10 ms and an interval of 5 ms the timer is due at 10 ms and next at 15 ms.
    // The steps below look at 0, 10, 10 again, 14 and 15 ms, and only the first look at 10 and the
    // one at 15 find it due.
    QVERIFY(install(loop, action, 0.010, 0.005));

    QCOMPARE(loop.runOnce(), 0);
    clock.time += 10ms;
    QCOMPARE(loop.runOnce(), 1);
    QCOMPARE(loop.runOnce(), 0); // serviced once per call, even when called again at once
    clock.time += 4ms;
    QCOMPARE(loop.runOnce(), 0);
    clock.time += 1ms;
    QCOMPARE(loop.runOnce(), 1);
    QCOMPARE(action.calls, 2);
}

void TestHostMainLoop::oneShotTimerFiresOnceAndStaysInstalled()
{
    HostMainLoop loop;
    ManualClock clock;
    clock.attach(loop);
    Action action;
    // Delay 0 makes the timer due at once, and interval 0 makes it a one-shot.
    EventLoopTimerRef timer = install(loop, action, 0, 0);

    QCOMPARE(loop.runOnce(), 1);
    clock.time += 1h;
    QCOMPARE(loop.runOnce(), 0);
    QCOMPARE(loop.serviceAllTimers(), 0);
    // A spent one-shot still counts as installed, so its reference stays valid for the removal
    // that follows.
    QCOMPARE(loop.timerCount(), 1);
    QCOMPARE(RemoveEventLoopTimer(timer), OSStatus(noErr));
    QCOMPARE(loop.timerCount(), 0);
}

void TestHostMainLoop::timerRemovedByEarlierCallbackOfTheSameRoundDoesNotFire()
{
    HostMainLoop loop;
    Action first;
    Action second;
    install(loop, first, 0, 0.001);
    EventLoopTimerRef secondTimer = install(loop, second, 0, 0.001);
    // Set only after both installs, because the callback needs the second timer's reference. Both
    // timers are due at once, so the second is already part of the round when the first removes
    // it.
    first.run = [&](EventLoopTimerRef) { RemoveEventLoopTimer(secondTimer); };

    QCOMPARE(loop.serviceAllTimers(), 1);
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 0);
}

void TestHostMainLoop::timerMayRemoveItselfInsideItsCallback()
{
    HostMainLoop loop;
    Action action;
    // The timer is taken out while its own callback is still running, so the loop must not depend
    // on finding it installed when the callback returns.
    action.run = [&](EventLoopTimerRef self) {
        QCOMPARE(RemoveEventLoopTimer(self), OSStatus(noErr));
        loop.serviceAllTimers(); // a nested pass after the removal must not find it
    };
    install(loop, action, 0, 0.001);

    QCOMPARE(loop.serviceAllTimers(), 1);
    QCOMPARE(action.calls, 1);
    QCOMPARE(loop.timerCount(), 0);
}

void TestHostMainLoop::callbackMaySpinTheLoopAgain()
{
    HostMainLoop loop;
    ManualClock clock;
    clock.attach(loop);
    int depth = 0;
    int deepest = 0;
    Action pump;
    pump.run = [&](EventLoopTimerRef) {
        ++depth;
        deepest = std::max(deepest, depth);
        // Only the outermost call spins the loop. Without this test each nested pass would find
        // the pump due again, one interval later, and go one level deeper without end.
        if (depth == 1) {
            clock.time += 1ms; // a modal loop inside the callback, one interval later
            loop.runOnce();
        }
        --depth;
    };
    Action other;
    install(loop, pump, 0, 0.001);
    install(loop, other, 0, 0.001);

    // The outer pass counts its own two callbacks, pump and other, and leaves out those of the
    // nested pass. At 1 ms the nested pass runs both timers once more, which brings each to two
    // calls.
    QCOMPARE(loop.runOnce(), 2);
    QCOMPARE(pump.calls, 2);
    QCOMPARE(deepest, 2);
    QCOMPARE(other.calls, 2); // serviced by the nested pass and again by the outer one
}

void TestHostMainLoop::runEndsInnermostFirstOnQuit()
{
    HostMainLoop loop;
    QList<int> trace;
    Action action;
    action.run = [&](EventLoopTimerRef) {
        // Copied because the nested run below raises action.calls to 3 before this call goes on.
        // Reading the counter again at the last test would quit the outer loop during call 2.
        const int call = action.calls;
        trace << call;
        if (call == 2) {
            loop.run(); // nested: ends at the next quit
            trace << -1;
        }
        if (call == 3 || call == 4)
            loop.quit();
    };
    install(loop, action, 0, 0.001);

    loop.run();
    // Call 2 starts the nested run, call 3 quits it, and only then is -1 noted. Call 4 quits the
    // outer run. One quit() thus ends one level, the innermost.
    QCOMPARE(trace, (QList<int>{1, 2, 3, -1, 4}));
}

void TestHostMainLoop::rejectsInvalidTimerArguments()
{
    HostMainLoop loop;
    EventLoopTimerRef timer = nullptr;
    // Each of the three installs spoils just one argument: the callback, the loop, then the delay.
    // The count at the end shows that a refused timer leaves nothing behind.
    QCOMPARE(InstallEventLoopTimer(&loop, 0, 0.001, nullptr, nullptr, &timer), OSStatus(paramErr));
    QCOMPARE(InstallEventLoopTimer(nullptr, 0, 0.001, callAction, nullptr, &timer), OSStatus(paramErr));
    QCOMPARE(InstallEventLoopTimer(&loop, -1, 0.001, callAction, nullptr, &timer), OSStatus(paramErr));
    QCOMPARE(RemoveEventLoopTimer(nullptr), OSStatus(paramErr));
    QCOMPARE(loop.timerCount(), 0);
}

void TestHostMainLoop::deliversCarbonEventsToTheFilterAndTheNextHandler()
{
    HostMainLoop loop;
    QVERIFY(!loop.sendEvent(fourCharCode("cmds"), 1)); // no filter: nothing stops it

    UInt32 seenClass = 0;
    UInt32 seenKind = 0;
    OSStatus nextAnswer = 0;
    loop.setEventFilter([&](EventHandlerCallRef callRef, EventRef event) {
        seenClass = GetEventClass(event);
        seenKind = GetEventKind(event);
        nextAnswer = CallNextEventHandler(callRef, event);
        // The filter's answer becomes the result of sendEvent(), whatever the next handler
        // returned.
        return true;
    });

    // The function given here stands below the filter and is reached through
    // CallNextEventHandler(). It answers noErr only for kind 6, so nextAnswer also shows that it
    // saw the same event.
    QVERIFY(loop.sendEvent(fourCharCode("wind"), 6, [](EventRef event) {
        return GetEventKind(event) == 6 ? noErr : eventNotHandledErr;
    }));
    QCOMPARE(seenClass, fourCharCode("wind"));
    // The first character lands in the highest byte: w is 0x77, i is 0x69, n is 0x6E and d is
    // 0x64.
    QCOMPARE(seenClass, UInt32(0x77696E64));
    QCOMPARE(seenKind, UInt32(6));
    QCOMPARE(nextAnswer, OSStatus(noErr));

    loop.sendEvent(fourCharCode("menu"), 2);
    QCOMPARE(nextAnswer, eventNotHandledErr); // no handler below
}

// Runs without any Qt application object, so these tests also show that the loop needs none.
QTEST_APPLESS_MAIN(TestHostMainLoop)
#include "tst_hostmainloop.moc"
