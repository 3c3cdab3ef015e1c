/*
 * Runs timers on the thread that services the loop and offers them through Carbon-style functions,
 * which check their arguments and pass on to HostMainLoop. Installing puts a record into a list;
 * run() fires what is due, works out the earliest next time and sleeps until then, or until a new
 * timer, wakeUp() or quit() wakes it. The mutex guards the list, clock and filter, but is released
 * while a callback, clock or filter runs, so that these may call back into the loop. Window bounds
 * are separate and come straight from Qt.
 */
#include "eventloop.h"

#include "carbonservices.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace KtPlatform {

// The list owns the record through a shared pointer, and the caller's handle is the bare pointer
// to it.
struct EventLoopTimer {
    HostMainLoop* loop = nullptr;
    EventLoopTimerUPP proc = nullptr;
    void* userData = nullptr;
    std::chrono::nanoseconds interval{0};
    HostMainLoop::TimePoint nextFire;
    bool armed = true; // false once a one-shot timer has fired
};

namespace {

// Fractions of a nanosecond are cut off: 0.5 becomes 500,000,000, while an interval below one
// nanosecond becomes 0 and so makes a one-shot timer.
std::chrono::nanoseconds toDuration(EventTimerInterval seconds)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
}

} // namespace

HostMainLoop::HostMainLoop() = default;
HostMainLoop::~HostMainLoop() = default;

HostMainLoop& HostMainLoop::main()
{
    // Never destroyed: the application may remove its timer during the process's exit.
    static HostMainLoop* const loop = new HostMainLoop;
    return *loop;
}

void HostMainLoop::setClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

HostMainLoop::TimePoint HostMainLoop::now() const
{
    Clock clock;
    {
        std::lock_guard lock(m_mutex);
        clock = m_clock;
    }
    return clock ? clock() : std::chrono::steady_clock::now();
}

EventLoopTimerRef HostMainLoop::installTimer(std::chrono::nanoseconds fireDelay,
                                             std::chrono::nanoseconds interval,
                                             EventLoopTimerUPP proc, void* userData)
{
    auto timer = std::make_shared<EventLoopTimer>();
    timer->loop = this;
    timer->proc = proc;
    timer->userData = userData;
    timer->interval = interval;
    // now() takes the mutex itself, so the time is worked out before the lock below.
    timer->nextFire = now() + fireDelay;
    std::lock_guard lock(m_mutex);
    m_timers.push_back(timer);
    // The flag records the wake-up for a run() that is not waiting yet, where the notification
    // alone would be lost.
    m_woken = true;
    m_wake.notify_all();
    return timer.get();
}

bool HostMainLoop::removeTimer(EventLoopTimerRef timer)
{
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [timer](const auto& t) { return t.get() == timer; });
    if (it == m_timers.end())
        return false;
    // A callback of this timer that is still running keeps the record alive (see service()).
    (*it)->armed = false;
    m_timers.erase(it);
    return true;
}

// One-shot timers that have fired count too, until they are removed.
int HostMainLoop::timerCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_timers.size());
}

int HostMainLoop::service(bool dueOnly)
{
    ++m_depth;
    struct Leave {
        std::atomic<int>& depth;
        ~Leave() { --depth; }
    } leave{m_depth};
    // One reading serves the whole round, however long its callbacks take.
    const TimePoint time = now();
    std::vector<std::shared_ptr<EventLoopTimer>> fire;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& timer : m_timers) {
            // The next time counts from this round, not from the time missed: a 10 ms timer due at
            // 100 and serviced at 135 fires once and is next due at 145.
            if (!timer->armed || (dueOnly && timer->nextFire > time))
                continue;
            // Rescheduled before the call, so that a nested run fires it again only when due.
            if (timer->interval.count() > 0)
                timer->nextFire = time + timer->interval;
            else
                timer->armed = false;
            // This second owner keeps the record valid when a callback removes its own timer.
            fire.push_back(timer);
        }
    }
    int fired = 0;
    for (const auto& timer : fire) {
        {
            std::lock_guard lock(m_mutex);
            // Removed by an earlier callback of this round.
            if (std::find(m_timers.begin(), m_timers.end(), timer) == m_timers.end())
                continue;
        }
        timer->proc(timer.get(), timer->userData);
        ++fired;
    }
    return fired;
}

int HostMainLoop::runOnce()
{
    return service(true);
}

int HostMainLoop::serviceAllTimers()
{
    return service(false);
}

void HostMainLoop::run()
{
    for (;;) {
        // One request ends one run(): a nested run uses up its own and the outer one goes on. A
        // request made before run() starts ends it at once.
        if (m_quitRequests.load() > 0) {
            --m_quitRequests;
            return;
        }
        runOnce();
        std::unique_lock lock(m_mutex);
        if (m_quitRequests.load() > 0)
            continue;
        TimePoint next = TimePoint::max();
        for (const auto& timer : m_timers) {
            if (timer->armed)
                next = std::min(next, timer->nextFire);
        }
        const bool ownClock = !m_clock;
        // The lock is given up because now() needs it.
        lock.unlock();
        const TimePoint time = now();
        if (next <= time)
            continue;
        lock.lock();
        // A timer may have come in while the mutex was free, which would make `next` too late;
        // start over instead of sleeping on it.
        if (m_woken || m_quitRequests.load() > 0) {
            m_woken = false;
            continue;
        }
        // A replaced clock does not run in step with the steady clock: poll it.
        if (!ownClock || next == TimePoint::max())
            m_wake.wait_for(lock, std::chrono::milliseconds(ownClock ? 50 : 1));
        else
            m_wake.wait_until(lock, next);
        m_woken = false;
    }
}

// A round already in progress still finishes its callbacks before run() sees the request.
void HostMainLoop::quit()
{
    std::lock_guard lock(m_mutex);
    ++m_quitRequests;
    m_wake.notify_all();
}

void HostMainLoop::wakeUp()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_wake.notify_all();
}

void HostMainLoop::setEventFilter(EventFilter filter)
{
    std::lock_guard lock(m_mutex);
    m_filter = std::move(filter);
}

bool HostMainLoop::sendEvent(UInt32 eventClass, UInt32 kind, NextHandler next)
{
    EventFilter filter;
    {
        std::lock_guard lock(m_mutex);
        filter = m_filter;
    }
    // Event and call live on this stack frame, so a filter must not keep pointers to them after it
    // returns.
    CarbonEvent event{eventClass, kind};
    EventHandlerCall call{std::move(next)};
    return filter && filter(&call, &event);
}

} // namespace KtPlatform

EventLoopRef GetMainEventLoop()
{
    return &KtPlatform::HostMainLoop::main();
}

// The procedure pointer serves as the UPP itself, which leaves nothing to free on disposal.
EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc)
{
    return proc;
}

void DisposeEventLoopTimerUPP(EventLoopTimerUPP)
{
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                               EventTimerInterval interval, EventLoopTimerUPP proc,
                               void* userData, EventLoopTimerRef* outTimer)
{
    // Zero is allowed for both times: no delay makes the timer due at once, no interval makes it
    // fire a single time.
    if (!loop || !proc || fireDelay < 0 || interval < 0)
        return paramErr;
    EventLoopTimerRef timer = loop->installTimer(KtPlatform::toDuration(fireDelay),
                                                 KtPlatform::toDuration(interval), proc, userData);
    if (outTimer)
        *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    if (!timer || !timer->loop)
        return paramErr;
    return timer->loop->removeTimer(timer) ? noErr : paramErr;
}

UInt32 GetEventClass(EventRef event)
{
    return event ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
    return event ? event->kind : 0;
}

// An event sent without a next handler ends here as not handled.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event)
{
    if (!callRef || !callRef->next)
        return eventNotHandledErr;
    return callRef->next(event);
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds)
{
    if (!bounds || region != kWindowContentRgn)
        return paramErr;
    if (!qGuiApp)
        return errInvalidWindowRef;
    const auto windows = QGuiApplication::allWindows();
    const auto it = std::find_if(windows.begin(), windows.end(), [window](QWindow* w) {
        // handle() is asked first because winId() would create a native window for one that has
        // none yet.
        return w->handle() && WindowRef(w->winId()) == window;
    });
    if (it == windows.end())
        return errInvalidWindowRef;
    // The content area in the coordinates the window is placed in: the screen for a top-level
    // window, the host window for one embedded into it.
    const QRect r = (*it)->geometry();
    // The rectangle holds 16-bit values; a coordinate of 40000 becomes 32767 and does not wrap to
    // a negative one.
    const auto clamp = [](int v) {
        return short(std::clamp(v, int(std::numeric_limits<short>::min()),
                                int(std::numeric_limits<short>::max())));
    };
    bounds->top = clamp(r.top());
    bounds->left = clamp(r.left());
    // The lower and right edges lie just outside the area: top 100 and height 50 give 150, where
    // QRect::bottom() would say 149.
    bounds->bottom = clamp(r.top() + r.height());
    bounds->right = clamp(r.left() + r.width());
    return noErr;
}
