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

// A step of a script that gives the plug-in input, while it lives: the guard of every wait ends
// a modal loop that holds it at the step's deadline (or at an interrupt) instead of at the wait's
// own limit, so that a dialog the step's input opens lives until the step's limit even when it
// comes up in a short wait after the input. Counts how often the guards asked. Main thread only;
// one at a time.
class ModalDeadline {
public:
    explicit ModalDeadline(std::chrono::milliseconds limit);
    ~ModalDeadline();
    ModalDeadline(const ModalDeadline&) = delete;
    ModalDeadline& operator=(const ModalDeadline&) = delete;
    int escapes() const { return m_escapes; }

private:
    friend struct TWaitGuard;
    std::chrono::steady_clock::time_point m_deadline;
    int m_escapes = 0;
};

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
