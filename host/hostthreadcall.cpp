#include "hostthreadcall.h"

#include "eventloop.h"

#include <atomic>
#include <thread>

namespace KtHost {

namespace {
// Short enough for the plug-in's 1 ms pump timer, long enough not to spin.
constexpr auto kPumpPause = std::chrono::microseconds(500);
} // namespace

bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    KtPlatform::HostMainLoop& loop = KtPlatform::HostMainLoop::main();
    const auto start = std::chrono::steady_clock::now();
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
