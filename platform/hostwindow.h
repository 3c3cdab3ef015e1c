#pragma once
// The host program's own top-level window on the X server, into which it activates the plug-in's
// property page. It talks to the X server over a connection of its own (the plug-in's Qt has
// another), so the host needs no toolkit. One thread uses a window: the host's main thread.

#include "eventloop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace KtPlatform {

// The socket file of the X server on this machine that `display` names ("/tmp/.X11-unix/X5" for
// ":5"); empty for a server on another machine.
std::string localDisplaySocket(const char* display);

// A connection to the display that DISPLAY names, which the host makes before the plug-in's Qt
// starts and keeps until its window is made on it. An X server with no other client (an Xvfb,
// a bare server) resets when its last client leaves, and a Qt that connects during that reset
// ends the process: while the host holds this, the server always has a client.
class DisplayConnection {
public:
    // Null when no X server answers there; `why` then says so ("cannot open display :5: no X
    // server answers there"). Where the display's socket is there but its server refuses (it
    // resets), the connection is tried again until `retryLimit` has passed; `retrying` hears of
    // the first refusal. Without a socket it gives up at once.
    static std::unique_ptr<DisplayConnection> open(
        std::string* why, std::chrono::milliseconds retryLimit = {},
        const std::function<void(const std::string&)>& retrying = {});
    ~DisplayConnection();
    // Without a window manager nobody gives the keyboard on when its window goes: a focused
    // window that goes with its parent leaves it to no window at all, and no key reaches any
    // program on the server until something sets it again. It then goes back to where the X
    // server starts it, the window under the pointer. Nothing changes where a window has it.
    void giveTheKeyboardToThePointerIfNowhere();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

private:
    friend class HostWindow;
    DisplayConnection(xcb_connection_t* connection, int screenNumber);
    xcb_connection_t* m_connection;
    int m_screenNumber;
};

class HostWindow {
public:
    // A mapped window with the title and size, made on the display's connection, which it then
    // keeps; null when the server refuses it (`why` then says so).
    static std::unique_ptr<HostWindow> open(std::unique_ptr<DisplayConnection> display,
                                            const std::string& title, int width, int height,
                                            std::string* why);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The X window's id, the handle the property page is activated with.
    WindowRef id() const;

    // Reads what the X server sent so far, without waiting: true once the window should go,
    // because the window manager asked to close it (WM_DELETE_WINDOW), it was destroyed or the
    // connection to the server broke.
    bool closeRequested();
    // Whether another window sits inside it (the plug-in's, while its page is active).
    bool hasChildren() const;
    // The window's size when it changed since the last call; false when it did not.
    bool takeNewSize(int* width, int* height);
    // Asks the X server for a new size, as a person dragging the window's corner does; the
    // new size then comes through takeNewSize.
    bool resize(int width, int height, std::string* why);
    // Asks every mapped modal window of this process (a dialog of the plug-in that waits for an
    // answer) to close, as a window manager does; answers how many were asked.
    int closeModalWindowsOfProcess();

    // Asks the window with the id to close as a window manager does, by sending it the
    // WM_DELETE_WINDOW message of its protocols. For tools that drive the host under X.
    static bool requestClose(WindowRef window, std::string* why);

private:
    struct Connection;
    explicit HostWindow(std::unique_ptr<Connection> connection);
    void readEvents();

    std::unique_ptr<Connection> m_connection;
};

// The plug-in's Qt ends the process (status 1) once its connection to the X server has broken
// (a crashed server, a dropped remote display), with the warning "The X11 connection broke", and
// aborts it with a fatal message where it cannot connect at all. `lastWords` runs first, once, on
// the thread that found the break (the GUI thread), where no event of Qt's is being handled: at
// the warning, and at a fatal message when the server of DISPLAY (one on this machine) is gone.
// It keeps the session's work and need not return. An empty function removes it.
void whenDisplayIsLost(std::function<void()> lastWords);

// While it lives (the plug-in's Qt starting: its platform plug-in connects to the display and
// reads the server's screens), a crash (SIGSEGV, SIGBUS, SIGABRT) that comes when the server of
// DISPLAY (one on this machine) has gone ends the process with status 1, `lines` written to
// standard output: Qt's setup reads replies that a server gone midway never sent. Any other crash
// stays a crash. One at a time.
class DisplayLossGuard {
public:
    explicit DisplayLossGuard(std::string lines);
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

} // namespace KtPlatform
