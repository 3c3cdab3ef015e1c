#pragma once
// The functions a Qt library patched for running inside a host exports, here on stock Qt 6.

#include <QMainWindow>
#include <cstdint>

class QThread;

// Set to 1 before the plug-in's application object is created.
extern "C" uint8_t s_running_as_plugin;
// Non-zero while the host-timer pump is delivering posted events (raised once per nesting level).
extern "C" int32_t s_timer_activated;

// Fires every Qt timer that is due, once.
void z_activateTimers();
// Keeps Qt menu bars inside their windows.
void qt_mac_set_no_native_menubar(bool noNative);
// The thread the Qt application runs on (null before an application exists).
QThread* qt_get_application_thread_id();

class QWindow;

namespace KtPlatform {
// The main window constructor with a foreign window handle: a top-level window drawn into the
// host's native window (0: an ordinary top-level window).
QMainWindow* createForeignMainWindow(QWidget* parent, const char* name, Qt::WindowFlags flags,
                                     qintptr foreignWindow);
// Gives the keyboard to a native window (of a page drawn into the host's window), as a window
// manager does when a window over it closes; nothing off xcb.
void giveKeyboardTo(const QWindow* window);
} // namespace KtPlatform
