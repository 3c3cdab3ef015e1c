#pragma once
// Carrying work from a host thread into the GUI thread, and the time limits of the shell's waits.
//
// Widgets, timers and every QObject of the editor live on the GUI thread (the host's main
// thread). A host thread that needs such work done and its result waits for it, but never
// without bound: the GUI thread may itself be blocked, waiting for that host thread.

#include <chrono>
#include <functional>

namespace NS_Shell {

// The limits of the shell's waits for the GUI thread. Tests shorten them with setTimeScale.
enum class TWait {
    Disposal,      // final release from a host thread: 4000 ms
    Connect,       // HXConnect from a host thread: 4000 ms
    Layout,        // capturing the window layout for a project save: 4000 ms
    StatusCode     // a marshalled record's waiting status query: 60000 ms
};
std::chrono::milliseconds waitLimit(TWait wait);
// Multiplies every limit (1.0 restores them). For tests only.
void setTimeScale(double scale);

// Runs `work` on the GUI thread and waits for it at most `limit`. Runs it directly on the GUI
// thread, or where no Qt application exists. Answers true when the work ran. On time-out the work
// is dropped if it has not started; if it has started, the wait goes on until it ends, so the
// work may safely use the caller's stack.
bool runOnGuiThread(const std::function<void()>& work, std::chrono::milliseconds limit);

} // namespace NS_Shell
