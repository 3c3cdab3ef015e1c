#include "hostthreadcall.h"

#include "eventloop.h"

#include <atomic>
#include <thread>

namespace KtHost {

namespace {
// Short enough for the plug-in's 1 ms pump timer, long enough not to spin.
constexpr auto kPumpPause = std::chrono::microseconds(500);
// How often a wait looks whether a modal loop holds it, and how often it asks the escape again
// while the modal loop is still ending.
constexpr auto kGuardInterval = std::chrono::milliseconds(50);
constexpr auto kEscapeRepeat = std::chrono::milliseconds(1000);

// Main thread only, like the waits.
std::function<bool()> s_interrupted;
std::function<void()> s_escape;
ModalDeadline* s_stepDeadline = nullptr;

std::chrono::steady_clock::time_point deadlineOf(std::chrono::steady_clock::time_point start,
                                                 std::chrono::milliseconds limit)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::time_point::max() - start);
    return limit >= left ? std::chrono::steady_clock::time_point::max() : start + limit;
}

} // namespace

struct TWaitGuard {
    KtPlatform::HostMainLoop& loop;
    int depth;                                     // the loop's depth outside the wait's rounds
    std::chrono::steady_clock::time_point deadline;
    std::chrono::steady_clock::time_point escaped{};
    int escapes = 0;

    // A timer callback of the wait's own round runs one level deeper; further down, something
    // inside the round services the loop again: a modal loop holds the round.
    static void fired(EventLoopTimerRef, void* data)
    {
        auto& guard = *static_cast<TWaitGuard*>(data);
        if (guard.loop.depth() <= guard.depth + 1 || !s_escape)
            return;
        const auto now = std::chrono::steady_clock::now();
        const auto deadline = s_stepDeadline ? s_stepDeadline->m_deadline : guard.deadline;
        const bool due = now >= deadline || (s_interrupted && s_interrupted());
        if (!due || now - guard.escaped < kEscapeRepeat)
            return;
        guard.escaped = now;
        ++guard.escapes;
        if (s_stepDeadline)
            ++s_stepDeadline->m_escapes;
        s_escape();
    }
};

ModalDeadline::ModalDeadline(std::chrono::milliseconds limit)
    : m_deadline(deadlineOf(std::chrono::steady_clock::now(), limit))
{
    s_stepDeadline = this;
}

ModalDeadline::~ModalDeadline()
{
    s_stepDeadline = nullptr;
}

void setModalEscape(std::function<bool()> interrupted, std::function<void()> escape)
{
    s_interrupted = std::move(interrupted);
    s_escape = std::move(escape);
}

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      int* escapes)
{
    KtPlatform::HostMainLoop& loop = KtPlatform::HostMainLoop::main();
    const auto start = std::chrono::steady_clock::now();
    TWaitGuard guard{loop, loop.depth(), deadlineOf(start, limit)};
    EventLoopTimerRef guardTimer =
        loop.installTimer(kGuardInterval, kGuardInterval, &TWaitGuard::fired, &guard);
    struct Remove {
        KtPlatform::HostMainLoop& loop;
        EventLoopTimerRef timer;
        const TWaitGuard& guard;
        int* escapes;
        ~Remove()
        {
            loop.removeTimer(timer);
            if (escapes)
                *escapes = guard.escapes;
        }
    } remove{loop, guardTimer, guard, escapes};
    while (!done()) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited >= limit)
            return false;
        loop.runOnce();
        std::this_thread::sleep_for(kPumpPause);
    }
    return true;
}

void runOnHostThread(const std::function<void()>& call)
{
    std::atomic<bool> finished{false};
    std::thread host([&] {
        call();
        finished.store(true, std::memory_order_release);
    });
    runMainLoopUntil([&] { return finished.load(std::memory_order_acquire); },
                     std::chrono::milliseconds::max());
    host.join();
}

} // namespace KtHost
