#pragma once
// Calls into the plug-in from host threads. The plug-in carries such a call into its GUI thread,
// which is the host's main thread, and waits there for it (with a bound): while a host thread
// calls, the main thread must keep running the host's main loop, or the call only times out.

#include <chrono>
#include <functional>

namespace KtHost {

// Runs the main loop's due timers, with short sleeps between the rounds, until `done` answers
// true (true) or `limit` has passed (false). Main thread only.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs `call` on a new host thread while the calling thread, the main thread, runs the main
// loop; returns when the call has returned.
void runOnHostThread(const std::function<void()>& call);

// The same for a call with a result, which is handed back.
template <class Call>
auto callOnHostThread(Call call) -> decltype(call())
{
    decltype(call()) result{};
    runOnHostThread([&] { result = call(); });
    return result;
}

} // namespace KtHost
