#include "appserver.h"

#include "eventloop.h"
#include "marshallevent.h"
#include "qtlayer.h"
#include "utilities.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>

QRecursiveMutex* CAppServer::s_lock = nullptr;
CAppServer* CAppServer::s_singleton = nullptr;
QApplication* CAppServer::s_application = nullptr;
CMarshallDispatcher* CAppServer::s_marshallDispatcher = nullptr;

namespace {

// The servers' lock lives from the first server to the end of this library: the process's exit,
// or the unload of the plug-in whose bundle carries it (each load then makes its own).
struct TServerLockRelease {
    ~TServerLockRelease()
    {
        delete CAppServer::s_lock;
        CAppServer::s_lock = nullptr;
    }
} s_serverLockRelease;

enum ShutdownState : int32_t { Running = 0, ShutdownRequested = 1, ApplicationDeleted = 2 };

// GUI thread only (the server destructor runs there as well).
int32_t s_shutdownState = Running;

constexpr OSType kEventClassCommand = fourCharCode("cmds");
constexpr OSType kEventClassAppleEventReply = fourCharCode("appr");
constexpr OSType kEventClassAppleEvent = fourCharCode("eppc");
constexpr OSType kEventClassOne = 1;
constexpr OSType kEventClassMenu = fourCharCode("menu");
constexpr OSType kEventClassWindow = fourCharCode("wind");
constexpr UInt32 kEventCommandProcess = 1;
constexpr UInt32 kEventWindowDeactivated = 6;

void TimerAction(EventLoopTimerRef, void*);

// How often the host's main loop is serviced while a modal loop of the plug-in's own waits.
constexpr int kModalServiceInterval = 10;

// The plug-in's application: pumped by a 1 ms timer on the host's main loop.
class CApplication : public QApplication {
public:
    CApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
        // A modal loop of the plug-in's own (a modal dialog's or a popup menu's) runs inside one
        // of the pump's calls: the host's main loop would stand still until it ends, deaf to its
        // window, its signals and its time limits. While such a loop waits, the host's timers
        // are serviced, as a host's own modal loop services them. The pump itself never waits
        // inside Qt, so only those loops announce that they are about to block.
        m_hostLoopWake.setSingleShot(true);
        m_hostLoopWake.setInterval(kModalServiceInterval);
        QObject::connect(&m_hostLoopWake, &QTimer::timeout, this, [this] { serviceHostLoop(); });
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_hostLoopWake,
                             [this] {
                                 if (!m_hostLoopWake.isActive())
                                     m_hostLoopWake.start();
                             });
        m_timerUPP = NewEventLoopTimerUPP(TimerAction);
        if (InstallEventLoopTimer(GetMainEventLoop(), 0, 0.001, m_timerUPP, nullptr, &m_timer)
            != noErr)
            m_timer = nullptr;
        // Qt's own Carbon handler hands application events to macEventFilter first.
        GetMainEventLoop()->setEventFilter(
            [this](EventHandlerCallRef callRef, EventRef event) {
                return macEventFilter(callRef, event);
            });
    }

    ~CApplication() override
    {
        GetMainEventLoop()->setEventFilter({});
        if (m_timer) {
            RemoveEventLoopTimer(m_timer);
            DisposeEventLoopTimerUPP(m_timerUPP);
            m_timer = nullptr;
            m_timerUPP = nullptr;
        }
    }

    // True stops Qt's own handling of the event.
    virtual bool macEventFilter(EventHandlerCallRef callRef, EventRef event);

private:
    void serviceHostLoop()
    {
        // Only a Qt loop inside a pump call: where Qt's loop is the outermost (an application
        // that is its own host), the host's loop is not the one that waits.
        if (m_servicingHostLoop || s_timer_activated == 0
            || QThread::currentThread()->loopLevel() == 0)
            return;
        m_servicingHostLoop = true;
        GetMainEventLoop()->runOnce();
        m_servicingHostLoop = false;
    }

    EventLoopTimerRef m_timer = nullptr;
    EventLoopTimerUPP m_timerUPP = nullptr;
    QTimer m_hostLoopWake;
    bool m_servicingHostLoop = false;
};

void closeAllPopups()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break; // it refused to close: do not spin on it
    }
}

bool CApplication::macEventFilter(EventHandlerCallRef callRef, EventRef event)
{
    const auto passOn = [&] {
        return CallNextEventHandler(callRef, event) != eventNotHandledErr;
    };
    switch (GetEventClass(event)) {
    case kEventClassCommand:
        if (GetEventKind(event) == kEventCommandProcess && QApplication::activePopupWidget())
            return true;
        return passOn();
    case kEventClassApplication:
        // The host's session ends: input stops, the plug-in ends its work (the console sends
        // the instrument the edit whole where a send left it holding another voice), and a
        // loop that takes no input, deaf to the window manager's close, ends with it.
        if (GetEventKind(event) == kEventAppQuit)
            NS_Utilities::endSession();
        return passOn();
    case kEventClassAppleEventReply:
    case kEventClassAppleEvent:
    case kEventClassOne:
        return passOn();
    case kEventClassMenu:
        closeAllPopups();
        return passOn();
    case kEventClassWindow:
        if (GetEventKind(event) == kEventWindowDeactivated)
            closeAllPopups();
        return false;
    default:
        return false;
    }
}

void createPluginApplication()
{
    // QApplication keeps a reference to the argument count for its whole life.
    static int argc = 0;
    s_running_as_plugin = 1;
    QApplication::setDesktopSettingsAware(false);
    new CApplication(argc, nullptr); // held through qApp
    qt_mac_set_no_native_menubar(true);
}

// Called by the host's main loop every millisecond, and again from inside work it delivers
// when that work runs a nested host loop.
void TimerAction(EventLoopTimerRef, void*)
{
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance()) {
        const int32_t outer = s_timer_activated++;
        QCoreApplication::sendPostedEvents();
        // Qt timers fire only from the outermost pump call.
        if (outer == 0)
            z_activateTimers();
        --s_timer_activated;
    }
    // Only outside every pump call: a nested call must not delete the application under the
    // outer call that is still delivering its events.
    if (s_shutdownState == ShutdownRequested && s_timer_activated == 0) {
        s_shutdownState = ApplicationDeleted;
        QCoreApplication::exit(0);
        delete QCoreApplication::instance(); // removes this timer, runs the post routines
        CAppServer::s_application = nullptr;
    }
}

void busyActionDone(QObject*)
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace

CAppServer::CAppServer()
    : m_useCount(1)
{
    if (!s_lock)
        s_lock = new QRecursiveMutex; // kept until the library ends (TServerLockRelease)
    QMutexLocker locker(s_lock);
    // An application of our own whose shutdown is still pending is taken over again, so that
    // the last release of this server still shuts it down.
    if (!(s_application && s_application == QCoreApplication::instance()))
        s_application = nullptr;
    s_shutdownState = Running;
    if (!QCoreApplication::instance()) {
        createPluginApplication();
        s_application = qApp;
    }
    if (!s_marshallDispatcher) {
        s_marshallDispatcher = new CMarshallDispatcher;
        qAddPostRoutine(release_marshalling_object);
    }
}

CAppServer::~CAppServer()
{
    QMutexLocker locker(s_lock);
    if (s_application && QCoreApplication::instance()) {
        if (QAbstractEventDispatcher* dispatcher =
                QAbstractEventDispatcher::instance(s_application->thread()))
            dispatcher->wakeUp();
        ++s_shutdownState;
    }
}

CAppServer* CAppServer::Instance()
{
    QRecursiveMutex* lock = s_lock; // absent on the very first call, which must not race
    if (lock)
        lock->lock();
    if (!s_singleton)
        s_singleton = new CAppServer;
    else
        InterlockedExchangeAdd(&s_singleton->m_useCount, 1);
    CAppServer* server = s_singleton;
    if (lock)
        lock->unlock();
    return server;
}

void CAppServer::release()
{
    QRecursiveMutex* lock = s_lock;
    if (lock)
        lock->lock();
    // Off the GUI thread the last use leaves the server registered with a count of 0.
    if (InterlockedExchangeAdd(&m_useCount, -1) == 1 && NS_Utilities::mainThreadRunning()) {
        s_singleton = nullptr;
        delete this;
    }
    if (lock)
        lock->unlock();
}

void CAppServer::use()
{
    InterlockedExchangeAdd(&m_useCount, 1);
}

int32_t CAppServer::usageCount() const
{
    return InterlockedExchangeAdd(const_cast<int32_t*>(&m_useCount), 0);
}

QApplication* CAppServer::app() const
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

CMarshallDispatcher* CAppServer::MS()
{
    return s_marshallDispatcher;
}

CMarshallDispatcher* CAppServer::ms() const
{
    return s_marshallDispatcher;
}

void CAppServer::PrepareForBusyAction()
{
    if (!NS_Utilities::mainThreadRunning() || !qGuiApp || QCoreApplication::closingDown()
        || !s_marshallDispatcher)
        return;
    // Stacked: every call is undone by its own posted event.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QCoreApplication::postEvent(s_marshallDispatcher, new TMarshallEvent(nullptr, busyActionDone));
}
