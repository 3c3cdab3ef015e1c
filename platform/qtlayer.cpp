#include "qtlayer.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

// Stock Qt 6 needs no switch to live inside a host: it runs no event loop of its own here,
// the host's loop pumps it. The flag is kept for the server's start-up protocol.
uint8_t s_running_as_plugin = 0;
int32_t s_timer_activated = 0;

void z_activateTimers()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    // One non-blocking pass: fires every due timer once (posted and window-system events that
    // are pending go along; this runs only from the outermost pump call).
    dispatcher->processEvents(QEventLoop::AllEvents);
    // Objects whose deleteLater() ran outside any event delivery wait for a loop level that
    // never comes when no Qt loop runs; at the outermost pump nothing of Qt is on the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void qt_mac_set_no_native_menubar(bool noNative)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, noNative);
}

QThread* qt_get_application_thread_id()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

namespace KtPlatform {

QMainWindow* createForeignMainWindow(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     qintptr foreignWindow)
{
    auto* window = new QMainWindow(parent, flags);
    if (name)
        window->setObjectName(QString::fromLatin1(name));
    if (foreignWindow == 0)
        return window;

    // Only xcb can draw a Qt window into a native window of another toolkit; elsewhere (the
    // offscreen platform) the window stays an ordinary top-level window.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QWindow* host = QWindow::fromWinId(WId(foreignWindow))) {
            window->setAttribute(Qt::WA_NativeWindow);
            window->winId();
            window->windowHandle()->setParent(host);
            // The widget's own QWindow is a child of host: host goes after the widget.
            QObject::connect(window, &QObject::destroyed, host, &QObject::deleteLater);
        }
    }
    // The host's window is on screen already; the window drawn into it is too.
    window->show();
    return window;
}

void giveKeyboardTo(const QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()),
                        XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace KtPlatform
