#include "hostwindow.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace KtPlatform {

namespace {

// The sockets at which an X server of this machine takes connections: the abstract one and the
// file, worked out before they are needed, since a signal handler tries them.
struct DisplaySockets {
    sockaddr_un address[2]{};
    socklen_t length[2]{};
    bool local = false;
};

DisplaySockets socketsOf(const char* display)
{
    DisplaySockets sockets;
    const std::string path = localDisplaySocket(display);
    sockets.local = !path.empty();
    for (int i = 0; sockets.local && i < 2; ++i) {
        sockaddr_un& address = sockets.address[i];
        address.sun_family = AF_UNIX;
        // The abstract socket's name starts with a zero byte.
        const size_t at = i == 0 ? 1 : 0;
        std::memcpy(address.sun_path + at, path.data(), path.size());
        sockets.length[i] = socklen_t(offsetof(sockaddr_un, sun_path) + at + path.size()
                                      + (i == 0 ? 0 : 1));
    }
    return sockets;
}

// Whether the display's X server is gone: neither of its sockets takes a connection (a killed
// server leaves its file, which then refuses). Unknown for a server on another machine: false.
// Only calls that a signal handler may make.
bool serverGone(const DisplaySockets& sockets)
{
    if (!sockets.local)
        return false;
    for (int i = 0; i < 2; ++i) {
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return false;
        const bool taken =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&sockets.address[i]),
                      sockets.length[i])
            == 0;
        ::close(probe);
        if (taken)
            return false;
    }
    return true;
}

QMutex s_lock;
std::function<void()> s_lastWords;
DisplaySockets s_lastWordsDisplay;
QtMessageHandler s_previous = nullptr;
bool s_installed = false;

// Qt's xcb platform says this just before it calls exit(1) on a broken connection.
bool tellsOfABrokenConnection(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QtMessageHandler previous = nullptr;
    std::function<void()> lastWords;
    {
        QMutexLocker locker(&s_lock);
        previous = s_previous;
        // A fatal message (Qt could not connect, its platform plug-in could not start) ends the
        // process next: where the display's server has gone, that is the cause.
        if (tellsOfABrokenConnection(type, message)
            || (type == QtFatalMsg && s_lastWords && serverGone(s_lastWordsDisplay)))
            lastWords = std::exchange(s_lastWords, {});
    }
    // The line stays in the log: it says why the session ended.
    if (previous)
        previous(type, context, message);
    if (lastWords)
        lastWords();
}

// The crash guard's state, set before its handlers are installed and read by them only.
constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGABRT};
DisplaySockets s_guardedDisplay;
std::string s_guardLines;
struct sigaction s_before[std::size(kGuardedSignals)];

void restoreActionsBefore()
{
    for (size_t i = 0; i < std::size(kGuardedSignals); ++i)
        ::sigaction(kGuardedSignals[i], &s_before[i], nullptr);
}

void onCrash(int signal, siginfo_t* info, void*)
{
    if (serverGone(s_guardedDisplay)) {
        for (size_t done = 0; done < s_guardLines.size();) {
            const ssize_t written =
                ::write(STDOUT_FILENO, s_guardLines.data() + done, s_guardLines.size() - done);
            if (written <= 0)
                break;
            done += size_t(written);
        }
        ::_exit(1);
    }
    // Any other crash stays what it was: a fault comes again once the handler before has it
    // back; a signal that was sent is sent again.
    restoreActionsBefore();
    if (info->si_code <= 0)
        ::raise(signal);
}

} // namespace

void whenDisplayIsLost(std::function<void()> lastWords)
{
    QMutexLocker locker(&s_lock);
    s_lastWords = std::move(lastWords);
    s_lastWordsDisplay = socketsOf(std::getenv("DISPLAY"));
    // Installed once for the process: the handler after it (Qt's own) stays what it was.
    if (!s_installed) {
        s_installed = true;
        s_previous = qInstallMessageHandler(&passOn);
    }
}

DisplayLossGuard::DisplayLossGuard(std::string lines)
{
    s_guardedDisplay = socketsOf(std::getenv("DISPLAY"));
    s_guardLines = std::move(lines);
    struct sigaction action {};
    action.sa_sigaction = &onCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kGuardedSignals); ++i)
        ::sigaction(kGuardedSignals[i], &action, &s_before[i]);
}

DisplayLossGuard::~DisplayLossGuard()
{
    restoreActionsBefore();
}

} // namespace KtPlatform
