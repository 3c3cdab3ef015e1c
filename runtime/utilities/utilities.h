#pragma once
// Small shared functions of the utilities library: GUID record, atomic add, UTF-16 strings
// handed across component interfaces, GUI-thread test, modifiers, bundle folder, file listing,
// help documents, platform plug-in instances and the modal-dialog observer.

#include "cfplugincom.h"
#include "hostinterfaces.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QDialog;
class QDir;
class QWidget;

// Z_GUID, the 16-byte identifier record, is the host's (hostinterfaces.h).

// Trace of the component classes (construction, AddRef, Release); the body is empty.
void COMPRINTF(const char* format, ...);

// Adds delta atomically and returns the value BEFORE the add; a delta of 0 is an atomic read.
int32_t InterlockedExchangeAdd(int32_t* value, int32_t delta);

// malloc'ed zero-terminated UTF-16 copy; the receiver frees it with free(). Null when malloc fails.
char16_t* CreateOLEString(const QString& text);
// The same from a raw zero-terminated string; a null pointer yields an empty string.
char16_t* CreateOLEString(const char16_t* text);

// Creates a platform plug-in instance of the type through the factory and initialises it: the
// instance is asked for IInstanceInitialise, whose Initialise must not answer a negative code.
void* CreateIUnknown(const Z_GUID& typeId, const Z_GUID& factoryId);

// {814B47E3-F1BF-4F0B-BFA4-2F52C04383B7}
class IInstanceInitialise : public IUnknown {
public:
    virtual HRESULT Initialise(Z_GUID factoryId, Z_GUID typeId) = 0;
};
constexpr CFUUIDBytes kIInstanceInitialiseId{0x81, 0x4B, 0x47, 0xE3, 0xF1, 0xBF, 0x4F, 0x0B,
                                             0xBF, 0xA4, 0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

namespace NS_Utilities {
// The plug-in bundle's identifier: the shell's add-on scan and the console's installation folder
// are found through it (moduleLocation).
inline const QString kPluginBundleIdentifier = QStringLiteral("com.quarn.kpeditor.KT5_7_PTE");

int wideStrLen(const char16_t* text);
bool mainThreadRunning();
bool aborted(int32_t result);
bool cancelPopupWidgets();
int modifierState();
// Whether a person holds a mouse button or a key down in this application (GUI thread): what
// runs now runs inside that press, and whatever a modal loop opened now would take its release
// or the input that follows it. Keys are known from the first call of watchPresses() on; any
// thread may call that, the watch starts on the GUI thread.
bool personPressing();
void watchPresses();
// Shows the dialog until it closes or goes, in a loop that takes none of a person's input and
// does not give it the keyboard: a click, a key or a wheel notch given meanwhile waits in the
// window system's queue and reaches the window it was aimed at after the dialog closed, with its
// timing (two clicks stay a double click). The dialog itself takes no input: a click on it
// reaches the window beneath it (Qt::WindowTransparentForInput). For a window that only reports (a voice's send): a
// modal loop would take that input from the window it was meant for. GUI thread only. The
// shell's TModalDialogObserver ends it at shut-down as it ends a modal dialog.
void showTakingNoInput(QDialog* dialog);
// Closes the dialog of every loop showTakingNoInput() runs, as its close box does, and so ends
// those loops. GUI thread; elsewhere nothing happens.
void endLoopsTakingNoInput();
// The host's session ends (the application quits). The first call stops taking input: no click,
// key or wheel notch reaches a window of the plug-in from then on, also none held in the window
// system's queue during a send, which would otherwise reach windows on their way out. It then
// runs what whenSessionEnds() registered, once, and ends every loop taking no input. A later call
// only ends such loops again. GUI thread; elsewhere nothing happens.
void endSession();
// Whether the session has ended (endSession) and no new one has begun since.
bool sessionEnded();
// A session begins (the host connects the plug-in): input reaches the windows again.
void beginSession();
// `ending` runs at the session's end, on the GUI thread, while `context` lives.
void whenSessionEnds(QObject* context, std::function<void()> ending);
QWidget* checkForSystemLimit(QWidget* widget, const QString& text, bool flag);
void milisecondDelay(int32_t milliseconds);
QString moduleLocation(const QString* bundleIdentifier);
void enumDirectory(QDir& folder, QStringList& files, bool recursive);
bool LaunchHelpSystem(const QString& url, QWidget* parent);
void ShowHelpDocumentation(const QString& caption, QWidget* parent, const QString& fileName,
                           const QString* bundleIdentifier);
} // namespace NS_Utilities

// Watches Qt's modal dialogs and those shown by showTakingNoInput(); the shell cancels them all
// at shut-down.
class TModalDialogObserver : public QObject {
    Q_OBJECT
public:
    explicit TModalDialogObserver(QObject* parent);
    bool moreProcessingNeeded() const;
public Q_SLOTS:
    void cancelAllDialogs();
};
