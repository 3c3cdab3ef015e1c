#pragma once
// Calls into the plug-in from host threads. The plug-in carries such a call into its GUI thread,
// which is the host's main thread, and waits there for it (with a bound): while a host thread
// calls, the main thread must keep running the host's main loop, or the call only times out.

#include <chrono>
#include <functional>

namespace KtHost {

// Runs the main loop's due timers, with short sleeps between the rounds, until `done` answers
// true (true) or `limit` has passed (false). Main thread only.
//
// A round may not come back for long: the plug-in runs a modal loop of its own inside it (a
// modal dialog waiting for an answer). The plug-in services the host's timers meanwhile, as a
// host's modal loop does; a guard timer of this wait then asks the modal escape (below) to end
// that modal loop once the wait's limit has passed or the program was interrupted. `escapes`,
// when given, counts how often the guard asked.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
                      int* escapes = nullptr);

// What the guard asks: whether the program was interrupted, and the escape that ends a modal
// loop holding a round (closing its dialog as a window manager does). Empty functions: none.
void setModalEscape(std::function<bool()> interrupted, std::function<void()> escape);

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
