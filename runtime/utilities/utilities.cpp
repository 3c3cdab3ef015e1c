#include "utilities.h"

#include "carbonservices.h"
#include "corefoundation.h"
#include "dialogs.h"
#include "opentransport.h"
#include "qtlayer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

void COMPRINTF(const char*, ...) {}

int32_t InterlockedExchangeAdd(int32_t* value, int32_t delta)
{
    return OTAtomicAdd32(delta, value) - delta;
}

namespace {

char16_t* copyUnits(const char16_t* units, size_t length)
{
    auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy, units, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

SInt32 systemVersion()
{
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr)
        version = 0;
    return version;
}

// Opens each file with Launch Services; the first failure ends the run.
OSErr FinderLaunch(int count, const FSRef* references)
{
    if (count == 0 || !references)
        return paramErr;
    for (int i = 0; i < count; ++i) {
        CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &references[i]);
        if (!url)
            return fnfErr;
        const OSStatus result = LSOpenCFURLRef(url, nullptr);
        CFRelease(url);
        if (result != noErr)
            return static_cast<OSErr>(result);
    }
    return noErr;
}

// The keys held down, from the press (or the shortcut override a press sends first, which is all
// a shortcut's key delivers) until its release has been delivered: what the release does (Ctrl
// let go ends Ctrl+Tab's choice of window) still runs inside the press. A release that goes to
// another application is never seen: the application losing the keyboard forgets every key.
class PressWatcher : public QObject {
public:
    using QObject::QObject;
    bool holding() const { return !m_keys.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const qint64 key = keyOf(*static_cast<QKeyEvent*>(event));
            if (!m_keys.contains(key))
                m_keys.insert(key, ++m_presses);
            break;
        }
        case QEvent::KeyRelease: {
            const auto* release = static_cast<QKeyEvent*>(event);
            const qint64 key = keyOf(*release);
            if (release->isAutoRepeat() || !m_keys.contains(key))
                break;
            // Forgotten once the release has been delivered, unless the key was pressed again.
            const quint64 press = m_keys.value(key);
            QMetaObject::invokeMethod(
                this,
                [this, key, press] {
                    if (m_keys.value(key) == press)
                        m_keys.remove(key);
                },
                Qt::QueuedConnection);
            break;
        }
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                m_keys.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The key itself: its scan code where the window system gives one, so that a modifier
    // released first (Shift+2 pressed, 2 released) still ends it.
    static qint64 keyOf(const QKeyEvent& key)
    {
        return key.nativeScanCode() ? (qint64(1) << 32) | key.nativeScanCode() : key.key();
    }

    // Each key held, with the number of the press that holds it.
    QHash<qint64, quint64> m_keys;
    quint64 m_presses = 0;
};

QPointer<PressWatcher> g_pressWatcher;

// The dialogs that showTakingNoInput() shows, each with the loop that runs for it: the loop ends
// when its dialog hides or goes.
class InputlessLoop : public QObject {
public:
    explicit InputlessLoop(QDialog* dialog) : m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        connect(dialog, &QObject::destroyed, &m_loop, &QEventLoop::quit);
        s_running.append(this);
    }
    ~InputlessLoop() override { s_running.removeOne(this); }

    void run()
    {
        if (m_dialog && m_dialog->isVisible())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QDialog* dialog() const { return m_dialog; }
    static const QList<InputlessLoop*>& running() { return s_running; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QPointer<QDialog> m_dialog;
    QEventLoop m_loop;
    static inline QList<InputlessLoop*> s_running;
};

// Drops every input event of a person's once the session has ended: the windows are on their way
// out, and what a click or a key would start there (a send, a dialog) could outlive them.
class InputDropper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::NativeGesture:
            return true;
        default:
            return false;
        }
    }
};

// The session's end, GUI thread only: the filter that drops input while it has ended, and what
// is to run at the end, each while its context lives.
QPointer<InputDropper> g_inputDropper;
struct SessionEndRun {
    QPointer<QObject> context;
    std::function<void()> run;
};
std::vector<SessionEndRun> g_sessionEndRuns;

CFUUIDBytes uuidBytes(const Z_GUID& guid)
{
    CFUUIDBytes bytes;
    std::memcpy(&bytes, &guid, sizeof bytes);
    return bytes;
}

} // namespace

char16_t* CreateOLEString(const QString& text)
{
    return copyUnits(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

char16_t* CreateOLEString(const char16_t* text)
{
    return copyUnits(text, static_cast<size_t>(NS_Utilities::wideStrLen(text)));
}

void* CreateIUnknown(const Z_GUID& typeId, const Z_GUID& factoryId)
{
    CFUUIDRef factory = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, uuidBytes(factoryId));
    CFUUIDRef type = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, uuidBytes(typeId));
    auto* instance = static_cast<IUnknown*>(CFPlugInInstanceCreate(kCFAllocatorDefault, factory, type));
    CFRelease(factory);
    CFRelease(type);
    if (!instance)
        return nullptr;
    void* queried = nullptr;
    if (instance->QueryInterface(kIInstanceInitialiseId, &queried) < 0)
        return instance;
    auto* initialise = static_cast<IInstanceInitialise*>(queried);
    if (!initialise || initialise->Initialise(factoryId, typeId) < 0) {
        instance->Release();
        instance = nullptr;
    }
    if (initialise)
        initialise->Release();
    return instance;
}

namespace NS_Utilities {

int wideStrLen(const char16_t* text)
{
    int length = 0;
    if (text)
        while (text[length])
            ++length;
    return length;
}

bool mainThreadRunning()
{
    return qt_get_application_thread_id() == QThread::currentThread();
}

bool personPressing()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return true;
    return g_pressWatcher && g_pressWatcher->holding();
}

void watchPresses()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(application))
        return;
    if (!mainThreadRunning()) {
        QMetaObject::invokeMethod(application, &watchPresses, Qt::QueuedConnection);
        return;
    }
    if (g_pressWatcher)
        return;
    g_pressWatcher = new PressWatcher(application);
    application->installEventFilter(g_pressWatcher);
}

void showTakingNoInput(QDialog* dialog)
{
    if (!dialog || !mainThreadRunning())
        return;
    InputlessLoop loop(dialog);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_ShowWithoutActivating);
    // A click on the window itself goes to the window beneath (X passes it through), which
    // takes it after the loop: else the click would wait for a window gone by then.
    dialog->setWindowFlag(Qt::WindowTransparentForInput);
    dialog->show();
    loop.run();
    if (QDialog* shown = loop.dialog())
        shown->removeEventFilter(&loop);
}

void endLoopsTakingNoInput()
{
    if (!mainThreadRunning())
        return;
    // All taken first: a dialog's close may end another loop, or start one.
    QList<QPointer<QDialog>> shown;
    for (const InputlessLoop* loop : InputlessLoop::running())
        shown.append(loop->dialog());
    for (const QPointer<QDialog>& dialog : std::as_const(shown)) {
        if (dialog)
            dialog->close();
    }
}

void endSession()
{
    if (!mainThreadRunning())
        return;
    if (!g_inputDropper) {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            g_inputDropper = new InputDropper(application);
            application->installEventFilter(g_inputDropper);
        }
        // Taken first: what runs may register or go.
        std::vector<SessionEndRun> runs;
        runs.swap(g_sessionEndRuns);
        for (SessionEndRun& run : runs) {
            if (run.context)
                g_sessionEndRuns.push_back(run);
        }
        for (const SessionEndRun& run : runs) {
            if (run.context)
                run.run();
        }
    }
    endLoopsTakingNoInput();
}

bool sessionEnded()
{
    return g_inputDropper != nullptr;
}

void beginSession()
{
    if (mainThreadRunning())
        delete g_inputDropper.data();
}

void whenSessionEnds(QObject* context, std::function<void()> ending)
{
    if (!context || !ending)
        return;
    std::erase_if(g_sessionEndRuns, [](const SessionEndRun& run) { return !run.context; });
    g_sessionEndRuns.push_back({context, std::move(ending)});
}

bool aborted(int32_t result)
{
    return result == 1223 || result == static_cast<int32_t>(0x80000007u);
}

bool cancelPopupWidgets()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    if (mainThreadRunning()) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    return QApplication::activePopupWidget() == nullptr;
}

int modifierState()
{
    // Qt 3 button-state bits.
    constexpr int kShiftButton = 0x100, kControlButton = 0x200, kAltButton = 0x400;
    const UInt32 keys = GetCurrentEventKeyModifiers();
    int state = 0;
    if (keys & shiftKey)
        state |= kShiftButton;
    if (keys & controlKey)
        state |= kControlButton;
    if (keys & optionKey)
        state |= kAltButton;
    return state;
}

QWidget* checkForSystemLimit(QWidget* widget, const QString&, bool)
{
    return widget;
}

void milisecondDelay(int32_t milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QString moduleLocation(const QString* bundleIdentifier)
{
    CFBundleRef bundle = nullptr;
    if (bundleIdentifier) {
        CFStringRef identifier = CFStringCreateWithCString(
            kCFAllocatorDefault, bundleIdentifier->toLatin1().constData(), kCFStringEncodingASCII);
        bundle = CFBundleGetBundleWithIdentifier(identifier);
        if (identifier)
            CFRelease(identifier);
    }
    if (!bundle)
        bundle = CFBundleGetMainBundle();

    QString location;
    CFURLRef resources = CFBundleCopyResourcesDirectoryURL(bundle);
    CFURLRef absolute = resources ? CFURLCopyAbsoluteURL(resources) : nullptr;
    CFStringRef path = absolute ? CFURLCopyFileSystemPath(absolute, kCFURLPOSIXPathStyle) : nullptr;
    if (path) {
        // The buffer holds the whole path, however deep the installation lies.
        const CFIndex length = CFStringGetLength(path);
        std::vector<char16_t> units(static_cast<size_t>(length) + 1, 0);
        CFIndex used = 0;
        CFStringGetBytes(path, CFRange{0, length}, kCFStringEncodingUnicode, ' ', false,
                         reinterpret_cast<UInt8*>(units.data()), length * 2, &used);
        location = QString::fromUtf16(units.data(), used / 2);
        CFRelease(path);
    }
    if (absolute)
        CFRelease(absolute);
    if (resources)
        CFRelease(resources);
    return location;
}

void enumDirectory(QDir& folder, QStringList& files, bool recursive)
{
    folder.setFilter(QDir::Dirs | QDir::Files | QDir::NoSymLinks);
    const QString folderPath = folder.absolutePath();
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isFile()) {
            files.append(entry.absoluteFilePath());
        } else if (entry.isDir() && recursive) {
            // "." and ".." are not longer than the folder's own path.
            const QString path = QDir::cleanPath(entry.absoluteFilePath());
            if (path.size() > folderPath.size()) {
                QDir sub(path + QLatin1Char('/'), QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
                enumDirectory(sub, files, true);
            }
        }
    }
}

namespace {

// Opens the document through the platform: noErr once it is opened (or, on an old system, once
// the failure has been reported), fnfErr when there is no such file, Launch Services' error when
// nothing opens it.
OSErr launchHelpDocument(const QString& url)
{
    CFURLRef cfUrl = CFURLCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(url.utf16()),
                                          url.size() * 2, kCFStringEncodingUnicode, nullptr);
    if ((systemVersion() >= 0x1030 || !url.contains(QLatin1Char(' '))) && cfUrl) {
        FSRef reference;
        const OSErr result = CFURLGetFSRef(cfUrl, &reference) ? FinderLaunch(1, &reference) : fnfErr;
        CFRelease(cfUrl);
        return result;
    }
    CDialogs::current().message(QMessageBox::Critical, nullptr, QStringLiteral("Jaguar"),
                                QStringLiteral("Due to some technical difficulties, your help file can "
                                               "not be opened at this time."),
                                QMessageBox::Ok, QMessageBox::Ok);
    if (cfUrl)
        CFRelease(cfUrl);
    return noErr;
}

} // namespace

bool LaunchHelpSystem(const QString& url, QWidget*)
{
    return launchHelpDocument(url) == noErr;
}

// The launch opens the document in an application of its own: the parent is not used.
void ShowHelpDocumentation(const QString& caption, QWidget*, const QString& fileName,
                           const QString* bundleIdentifier)
{
    const QString folder = moduleLocation(systemVersion() < 0x1030 ? nullptr : bundleIdentifier);
    // The file name takes the place of the path's last component, as a URL's file name does.
    QString text;
    if (!folder.isNull())
        text = folder.left(folder.lastIndexOf(QLatin1Char('/')) + 1) + fileName;
    const auto report = [caption, fileName, text](OSStatus result, const QString& handlerStatus) {
        // The document is there but nothing on this machine shows it: re-installing the package
        // would not help, so the message says what went wrong and where the file lies.
        const QString suffix = QFileInfo(fileName).suffix();
        QString message;
        if (result == kLSApplicationNotFoundErr)
            message = QStringLiteral("No application to show %1 files was found.\r\n"
                                     "The document is \"%2\".")
                          .arg(suffix.isEmpty() ? QStringLiteral("such") : suffix.toUpper(), text);
        else if (!handlerStatus.isEmpty())
            message = QStringLiteral("The manual could not be shown: %1.\r\n"
                                     "The document is \"%2\".")
                          .arg(handlerStatus, text);
        else
            message = QStringLiteral("Failed to load \"%1\" help document.\r\n"
                                     "Please try re-installing the package.")
                          .arg(text);
        CDialogs::current().message(QMessageBox::Warning, nullptr, caption, message,
                                    QMessageBox::Ok, QMessageBox::Ok);
    };
    // A desktop handler that starts and then fails (it finds no program for the document, or the
    // program it waited for fails) says so only when it ends: that is reported the same way,
    // later.
    const KtPlatform::TLateOpenFailure lateFailure(report);
    const OSErr result = text.isNull() ? fnfErr : launchHelpDocument(text);
    if (result != noErr)
        report(result, QString());
}

} // namespace NS_Utilities

TModalDialogObserver::TModalDialogObserver(QObject* parent) : QObject(parent) {}

bool TModalDialogObserver::moreProcessingNeeded() const
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    return QApplication::activeModalWidget() != nullptr || !InputlessLoop::running().isEmpty();
}

void TModalDialogObserver::cancelAllDialogs()
{
    if (!NS_Utilities::mainThreadRunning() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        QTimer::singleShot(0, dialog, &QDialog::reject);
    for (const InputlessLoop* loop : InputlessLoop::running()) {
        if (QDialog* dialog = loop->dialog())
            QTimer::singleShot(0, dialog, &QDialog::reject);
    }
}
