#pragma once
// The host's main event loop and the Carbon event-loop calls the plug-in makes on it.
// Timers installed here are serviced only by whoever runs the loop (HostMainLoop::runOnce/run),
// on that thread; for the plug-in that thread is the host's main thread, its GUI thread.

#include "mactypes.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Seconds.
using EventTimerInterval = double;

constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus errInvalidWindowRef = -5600;

namespace KtPlatform {
class HostMainLoop;
struct EventLoopTimer;
struct CarbonEvent;
struct EventHandlerCall;
} // namespace KtPlatform

using EventLoopRef = KtPlatform::HostMainLoop*;
using EventLoopTimerRef = KtPlatform::EventLoopTimer*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
// As with Mach-O Carbon, the procedure pointer is the procedure itself.
using EventLoopTimerUPP = EventLoopTimerProcPtr;
using EventRef = KtPlatform::CarbonEvent*;
using EventHandlerCallRef = KtPlatform::EventHandlerCall*;

// A native window: the platform's window id (an X11 window under xcb, the window id of the
// platform plug-in elsewhere). Pointer-sized, where Carbon's window handle was 32 bits.
using WindowRef = qintptr;
using WindowRegionCode = uint16_t;
constexpr WindowRegionCode kWindowContentRgn = 33;

struct Rect {
    short top = 0;
    short left = 0;
    short bottom = 0;
    short right = 0;
};

constexpr OSType fourCharCode(const char (&code)[5])
{
    return (OSType(uint8_t(code[0])) << 24) | (OSType(uint8_t(code[1])) << 16)
           | (OSType(uint8_t(code[2])) << 8) | OSType(uint8_t(code[3]));
}

// Carbon's event classes and kinds that the host and the plug-in both use.
constexpr OSType kEventClassApplication = fourCharCode("appl");
// The application quits: its handlers end what would hold the quit (kEventClassApplication).
constexpr UInt32 kEventAppQuit = 3;

EventLoopRef GetMainEventLoop();
EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);
// interval 0: the timer fires once after fireDelay and stays installed until removed.
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP proc,
                               void* userData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);

UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// Passes the event to the handlers below the caller; eventNotHandledErr when none takes it.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);

// Global bounds of a window region; only windows of this process's Qt are known here.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);

namespace KtPlatform {

struct CarbonEvent {
    UInt32 eventClass = 0;
    UInt32 kind = 0;
};

struct EventHandlerCall {
    std::function<OSStatus(EventRef)> next;
};

// The host's main event loop: services event-loop timers and hands Carbon events to the
// application's event filter. One per process (main()); callbacks run on the thread that runs
// the loop. Re-entrant: a timer callback may run the loop again (a nested pump, as a host's
// modal loop does); a timer may be removed or installed from inside any callback.
class HostMainLoop {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;
    using EventFilter = std::function<bool(EventHandlerCallRef, EventRef)>;
    using NextHandler = std::function<OSStatus(EventRef)>;

    HostMainLoop();
    ~HostMainLoop();
    HostMainLoop(const HostMainLoop&) = delete;
    HostMainLoop& operator=(const HostMainLoop&) = delete;

    // The process's main loop; lives until the process ends.
    static HostMainLoop& main();

    // Replaces the clock that decides which timers are due (null: the steady clock).
    void setClock(Clock clock);
    TimePoint now() const;

    // Services every timer that is due now, once each; returns how many fired.
    int runOnce();
    // Services every armed timer once, due or not (deterministic ticks for tests).
    int serviceAllTimers();
    // Runs until quit(); sleeps until the next timer is due. Nested runs end innermost first.
    void run();
    // Any thread: ends the innermost run().
    void quit();
    // Any thread: lets a sleeping run() look at its timers again.
    void wakeUp();

    int timerCount() const;
    // How many runOnce/serviceAllTimers calls are on the stack: above 1 inside a timer callback
    // that services the loop again (a nested pump, such as a modal loop's).
    int depth() const { return m_depth.load(); }

    EventLoopTimerRef installTimer(std::chrono::nanoseconds fireDelay,
                                   std::chrono::nanoseconds interval, EventLoopTimerUPP proc,
                                   void* userData);
    bool removeTimer(EventLoopTimerRef timer);

    // The application's Carbon event filter (true stops the event); null removes it.
    void setEventFilter(EventFilter filter);
    // Delivers a Carbon event of the class and kind to the event filter; next stands for the
    // handlers below it. Returns true when the filter stopped the event.
    bool sendEvent(UInt32 eventClass, UInt32 kind, NextHandler next = {});

private:
    int service(bool dueOnly);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<EventLoopTimer>> m_timers;
    Clock m_clock;
    EventFilter m_filter;
    std::atomic<int> m_quitRequests{0};
    std::atomic<int> m_depth{0};
    bool m_woken = false;
};

} // namespace KtPlatform
