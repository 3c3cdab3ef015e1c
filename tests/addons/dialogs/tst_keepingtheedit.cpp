// What the editor promises about the voice being edited, over every path that touches it, in the
// editor as the product loads it: the dialogs, voice library and voice edit add-ons (and the drum
// key add-on where its window is clicked) from the bundle in the shell, connected through the
// host's MIDI side to the simulated instrument.
//
// An unstored edit is never replaced unasked: whatever replaces the edit buffer asks "Store the
// modified voice?" first (Yes: the store dialog, and on only when it stored; No: on; Cancel:
// nothing changes), while comparing after leaving compare mode, so that the question is about
// the edit. And the instrument plays what the window shows, but while comparing or auditioning:
// every way out of those sends the window's voice back, or says that the instrument still holds
// the other voice. Sending it back never takes a person's press or release from the control
// clicked.
//
// Each row starts from a voice of the library opened as a person opens it (sent to the
// instrument) and brought into one state: stored (not edited), unstored (its name edited to
// "Edited"), comparing (edited, COMPARE on), auditioning (edited, Monitor on and another voice
// of the library clicked) or typing (stored, another voice of the library chosen, and "Typed"
// typed into the name field, which still has the keyboard). Then a path runs with the person's
// answers, and the row checks the questions asked, the voice the window shows, compare mode, the
// modified mark, the voice the instrument's edit buffer holds and where Store points.
//
// A host's project holds the voices and the marks of one moment: a save changes nothing a person
// can see (compare mode goes on, the boards' selection stays) and keeps the edits; a load leaves
// compare mode first and brings its marks and file name with its voices, also for a save that
// comes before the GUI thread has shown them; and both run from a host thread while the window
// stores and compares. Input held during a send and delivered while the session ends reaches
// only what is still there, and the end saves the edit.

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "compipropertypage.h"
#include "consolepreferences.h"
#include "documentevents.h"
#include "fakedialogs.h"
#include "guidconversion.h"
#include "hangcap.h"
#include "hostmidi.h"
#include "hostprogress.h"
#include "hoststream.h"
#include "imemapi.h"
#include "iprefsquery.h"
#include "iquarnvoicedata.h"
#include "marshallevent.h"
#include "memapilocker.h"
#include "moduleguids.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "resultcodes.h"
#include "simbackend.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "synthmemory.h"
#include "settingsstore.h"
#include "temporarysettings.h"
#include "vcemem.h"
#include "tinputoutput.h"
#include "uirig.h"
#include "utilities.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDrag>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

const QString kStoreQuestion = QStringLiteral("Store the modified voice?");
const QString kLibraryQuestion = QStringLiteral("Save the modified Voice Library?");
const QString kInitializeQuestion =
    QStringLiteral("Initialize voice 2? Its sound and name are lost.");
const QString kInitializeOtherQuestion =
    QStringLiteral("Initialize voice 3? Its sound and name are lost.");
const QString kPortsNotSetUp = QStringLiteral("KT5/KT7 Editor ports are not setup!");
const QString kComparedVoiceKept =
    QStringLiteral("The instrument still holds the compared voice until the edit buffer is sent.");
const QString kComparedVoicePart = QStringLiteral(
    "The instrument may hold part of the compared voice until the edit buffer is sent.");
const QString kChangesStayHere = QStringLiteral(
    "Changes do not reach the instrument until a MIDI Out Port is chosen in Setup.");

// The voices of a row's kind: voice 2 of its bank is opened and edited ("Source"), voice 3 is
// another one ("Other").
constexpr short kSource = 1;
constexpr short kOther = 2;
// Voices of the first normal bank: the one a double click opens, the one auditioned, and the
// first voice of the library file that File > Open opens.
constexpr short kOpened = 3;
constexpr short kHeard = 4;
constexpr short kFirst = 0;

// The library bank of the board voices.
constexpr short kBoardBank = 3;

// The library bank of a voice kind's voices: normal, drum, board ("board", or "board B1" for the
// voices of one board kind).
short bankOf(const QString& kind)
{
    if (kind == QLatin1String("drum"))
        return 2;
    return kind.startsWith(QLatin1String("board")) ? kBoardBank : 0;
}

// The board kind of a row's voices ("XPB300-B1" for "board B1"); empty for the other kinds.
QString boardOf(const QString& kind)
{
    return kind.startsWith(QLatin1String("board ")) ? QStringLiteral("XPB300-") + kind.mid(6)
                                                    : QString();
}

// Where Store points: "bank voice", or "none" for an edit buffer without a stored voice.
QString place(short bank, short voice) { return QStringLiteral("%1 %2").arg(bank).arg(voice); }

// A place no row uses, where a project's edit buffer is stored to read its name.
constexpr short kSpare = 9;

// What a host's project (the console's body) holds: the edit buffer's name, the name of voice
// Other of the first bank, and the document's state (its first fields; later ones are left).
struct CapturedProject {
    bool read = false;
    QString editBuffer;
    QString source; // voice Source of the first bank
    QString other;
    bool libraryModified = false;
    QString fileName;
    bool editBufferModified = false;
    QString storePoints; // where the edit buffer's voice came from, or "none"
    bool fileKnown = false; // the file kept as one this editor opened or wrote, as it was then

    // The whole of it in one line, to compare one capture with another.
    QString line() const
    {
        return QStringLiteral("edit %1%2, voices %3/%4, library%5, file %6%7, Store at %8")
            .arg(editBuffer, editBufferModified ? QStringLiteral("*") : QString(), source, other,
                 libraryModified ? QStringLiteral("*") : QString(),
                 QFileInfo(fileName).fileName(),
                 fileKnown ? QStringLiteral(" (known)") : QString(), storePoints);
    }
};

// Read on a model of its own, as the shell checks a project; `bank`: the edit buffer's kind.
CapturedProject capturedProject(const QByteArray& body, short bank)
{
    CapturedProject project;
    CSynthMemory model(nullptr, CSynthMemory::TBuildFailure::Silent);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_3_3);
    QMap<qint32, QVariant> preferences;
    in >> preferences;
    CSynthMemory::TDocumentBody document;
    model.parseViaStream(in, document);
    if (!document.libraryRead
        || document.editBufferPart != CSynthMemory::TDocumentBody::EditBufferPart::Valid)
        return project;
    model.applyViaStream(document);
    if (!model.CopyEditBufferToVoice(bank, kSpare))
        return project;
    const CVceMem& voices = *model.controller()->VceMem();
    project.editBuffer = voices.GetVoiceName(bank, kSpare);
    project.source = voices.GetVoiceName(0, kSource);
    project.other = voices.GetVoiceName(0, kOther);
    static const QByteArray marker("DOC_STATE", 10);
    const qsizetype at = body.lastIndexOf(marker);
    if (at < 4)
        return project;
    QDataStream state(body.mid(at + marker.size()));
    state.setVersion(QDataStream::Qt_3_3);
    QByteArray block;
    state >> block;
    QDataStream fields(block);
    fields.setVersion(QDataStream::Qt_3_3);
    quint8 libraryModified = 0, editBufferModified = 0;
    QByteArray boards;
    qint16 sourceBank = -1, sourceVoice = -1;
    qint64 fileSize = -1, fileTime = 0;
    fields >> libraryModified >> project.fileName >> editBufferModified >> boards >> sourceBank
        >> sourceVoice >> fileSize >> fileTime;
    project.storePoints = sourceBank < 0 ? QStringLiteral("none") : place(sourceBank, sourceVoice);
    project.fileKnown = fileSize >= 0;
    project.editBuffer = project.editBuffer.trimmed();
    project.source = project.source.trimmed();
    project.other = project.other.trimmed();
    project.libraryModified = libraryModified == 1;
    project.editBufferModified = editBufferModified == 1;
    project.read = fields.status() == QDataStream::Ok;
    return project;
}

// Answers the modal dialogs a step opens (the store dialog, the receive dialog) as a person
// would, and records which came.
class ModalWatch : public QObject {
public:
    explicit ModalWatch(std::function<void(QDialog&)> answer) : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            const QString name = dialog->objectName();
            if (name == QLatin1String("TransmittingDialog"))
                return; // a send's progress: it closes itself
            if (seen.isEmpty() || seen.last() != name)
                seen << name;
            m_answer(*dialog);
        });
        m_timer.start(20);
    }
    QStringList seen;

private:
    std::function<void(QDialog&)> m_answer;
    QTimer m_timer;
};

// The store dialog stores the edit where it points, or is cancelled.
std::function<void(QDialog&)> storeDialogAnswer(bool store)
{
    return [store](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("StoreDialog"))
            return;
        auto* button = dialog.findChild<QPushButton*>(
            store ? QStringLiteral("StoreButton") : QStringLiteral("CancelButton"));
        if (button)
            button->click();
        if (dialog.isVisible())
            dialog.reject();
    };
}

// Message boxes as a person meets them: a real box over its window, which takes the keyboard
// focus from the window (a field being typed in loses it, as it loses it to any window), answered
// from `answers` once it holds the focus. Every box the code under test opens is answered, none
// hangs the test: one that has not got the focus within the cap is answered all the same, and
// a box past the most a path asks (a question asked again and again) is answered Cancel unshown;
// both are faults, which the test checks.
class ShownDialogs : public FakeDialogs {
public:
    static constexpr int kMostBoxes = 16;
    QStringList faults;

    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        if (messages.size() >= kMostBoxes) {
            faults << QStringLiteral("a box past the %1th: \"%2\"").arg(kMostBoxes).arg(text);
            messages.append({icon, parent, caption, text, buttons, defaultButton});
            return QMessageBox::Cancel;
        }
        const QMessageBox::StandardButton answer =
            FakeDialogs::message(icon, parent, caption, text, buttons, defaultButton);
        QMessageBox box(icon, caption, text, buttons, parent);
        box.setDefaultButton(defaultButton);
        const QDeadlineTimer cap(kCapMs);
        bool late = false;
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, &box, [this, &box, &cap, &late, answer] {
            if (QApplication::activeWindow() != &box) {
                if (!box.isVisible() || !cap.hasExpired())
                    return;
                if (!std::exchange(late, true))
                    faults << QStringLiteral("\"%1\" never got the keyboard").arg(box.text());
            }
            if (QAbstractButton* button = box.button(answer))
                button->click();
            else
                box.done(answer);
        });
        answering.start(10);
        box.exec();
        return answer;
    }
};

// The receive dialog receives its first bank (Start) and is closed once the receive has ended,
// as it ends: the dialog's Start button comes back.
void receiveFirstBank(QDialog& dialog)
{
    if (dialog.objectName() != QLatin1String("ReceiveDialog"))
        return;
    auto* start = dialog.findChild<QPushButton*>(QStringLiteral("StartButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("CloseButton"));
    if (!start || !close || !start->isVisible())
        return;
    if (dialog.property("started").toBool()) {
        close->click();
    } else {
        dialog.setProperty("started", true);
        start->click();
    }
}

// Runs `shown` each time a voice's send shows its progress window, with the window.
class WhenASendShows : public QObject {
public:
    explicit WhenASendShows(std::function<void(QWidget& window)> shown) : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~WhenASendShows() override { qApp->removeEventFilter(this); }
    int shows = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == QLatin1String("TransmittingDialog")) {
            ++shows;
            m_shown(*static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    std::function<void(QWidget& window)> m_shown;
};

// Stops every send of a voice as a person does: its progress window is closed at the first
// report short of the end.
class SendStopper : public QObject {
public:
    int stopped = 0;

private:
    WhenASendShows m_shows{[this](QWidget& window) {
        QWidget* dialog = &window;
        if (auto* bar = dialog->findChild<QProgressBar*>())
            connect(bar, &QProgressBar::valueChanged, this, [this, dialog](int percent) {
                if (percent <= 0 || percent >= 100 || dialog->property("stopping").toBool())
                    return;
                dialog->setProperty("stopping", true);
                ++stopped;
                QMetaObject::invokeMethod(dialog, &QWidget::close, Qt::QueuedConnection);
            });
    }};
};

// A person's click on a control: the press given to the control's window as the window system
// gives it, the release already on its way and handled the moment events are handled again. So a
// window or a grab that the press opens meanwhile takes the release, as it does from a person.
void clickThroughTheWindow(QWidget* control, const QPoint& at)
{
    QWidget* top = control->window();
    QWindow* window = top->windowHandle();
    const QPoint inWindow = control->mapTo(top, at);
    QMetaObject::invokeMethod(
        window, [window, inWindow] { QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow); },
        Qt::QueuedConnection);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
}

// Input that comes right behind an event of a person's (a key's, a click's), while what that
// event began still runs, as a person's input comes behind it: posted the moment the event
// reaches the application, so that the first event loop after it delivers it (the loop of a
// window that the event opened, if it opened one).
class InputBehind : public QObject {
public:
    using Seen = std::function<bool(const QObject& watched, const QEvent& event)>;
    InputBehind(Seen seen, std::function<void()> input)
        : m_seen(std::move(seen)), m_input(std::move(input))
    {
        qApp->installEventFilter(this);
    }
    ~InputBehind() override { qApp->removeEventFilter(this); }

    // A key's press (seen as its shortcut override where it has one) or its release.
    static Seen key(Qt::Key key, bool release)
    {
        return [key, release](const QObject&, const QEvent& event) {
            const QEvent::Type type = event.type();
            const bool seen = release ? type == QEvent::KeyRelease
                                      : type == QEvent::ShortcutOverride
                                          || type == QEvent::KeyPress;
            return seen && static_cast<const QKeyEvent&>(event).key() == key;
        };
    }
    // A mouse button's release in that widget.
    static Seen release(const QWidget* widget)
    {
        return [widget](const QObject& watched, const QEvent& event) {
            return &watched == widget && event.type() == QEvent::MouseButtonRelease;
        };
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_input && m_seen(*watched, *event))
            QMetaObject::invokeMethod(qApp, std::exchange(m_input, {}), Qt::QueuedConnection);
        return false;
    }

private:
    Seen m_seen;
    std::function<void()> m_input;
};

} // namespace

// The editor in the shell, connected through the host's MIDI side to the simulated instrument
// (the host's own parts, as the host program uses them), its page activated, the library and the
// voice edit window open.
struct EditorSession {
    UiRig rig;
    KtHost::CSimBackend* backend = new KtHost::CSimBackend;
    KtHost::CHostMidi* midi = nullptr;
    QTemporaryDir files;

    ~EditorSession()
    {
        end();
        if (midi) {
            midi->setEventFilter(nullptr);
            midi->shutdown();
            rig.shell.host->setMidi(nullptr);
            midi->Release();
        } else {
            delete backend;
        }
    }

    // What the host does at a session's end before it closes the instrument's ports: the
    // plug-in told that the application quits, the page removed, then the plug-in disconnected.
    void end()
    {
        if (ended)
            return;
        ended = true;
        applicationQuits();
        if (IPropertyPage* page = std::exchange(propertyPage, nullptr)) {
            page->Deactivate();
            page->Release();
            rig.page = nullptr; // it went with the page
        } else {
            rig.remove();
        }
        if (rig.shell.component && rig.shell.component->host())
            rig.shell.component->HXDisconnect();
    }
    bool ended = false;
    // The host's first step of every session end, the Carbon event that the application quits,
    // as the plug-in's own application takes it (the test's application is Qt's).
    static void applicationQuits() { NS_Utilities::endSession(); }

    // The end as the host runs it, for a session whose page the plug-in's factory made
    // (`withPropertyPage`): the page deactivated from a host thread, whose removal waits for the
    // GUI thread; `held` handed over before the GUI thread runs again, as the window system
    // delivers the input it held in the first round that takes input; rounds until the page has
    // left its window, as the host waits for; then from host threads the page's last Release,
    // the project's save (`body`: the console's part of it) and the disconnection. False when a
    // step did not end or the project was not saved.
    bool endAsTheHost(const std::function<void()>& held, QByteArray& body)
    {
        IPropertyPage* page = std::exchange(propertyPage, nullptr);
        if (!page || std::exchange(ended, true))
            return false;
        const QPointer<QMainWindow> window(rig.page);
        HostThread deactivation([page] { page->Deactivate(); });
        const auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        if (!deactivation.end(kCapMs, idle))
            return false;
        held();
        const bool left = QTest::qWaitFor([&] { return !window; }, kCapMs);
        rig.page = nullptr;
        onHostThread([page] { page->Release(); });
        const QByteArray project = saveProject();
        onHostThread([&] { saveBody(body); });
        onHostThread([this] { rig.shell.component->HXDisconnect(); });
        return left && !project.isEmpty();
    }

    // The page made by the plug-in's factory and activated as the host activates it (without a
    // window of the host's), instead of the rig's own main window built as the page builds it.
    bool withPropertyPage = false;
    IPropertyPage* propertyPage = nullptr;

    // With a `project`, the host loads it before it connects, as the host program does.
    bool start(const QStringList& addOnFiles, const QByteArray& project = {})
    {
        std::string error;
        if (!backend->load(rig.shell.bundle.folder.toStdString(), {}, &error)) {
            qWarning("the simulated instrument did not load: %s", error.c_str());
            return false;
        }
        midi = new KtHost::CHostMidi(std::unique_ptr<KtHost::CPortBackend>(backend));
        rig.shell.host->setMidi(midi);
        IGenericEditorPluginInterface* library = nullptr;
        for (const QString& file : addOnFiles) {
            TAddOnDescriptor* descriptor = NS_Shell::loadAddOn(file);
            if (!descriptor)
                return false;
            rig.shell.component->modules().append(descriptor);
            if (file.contains(QLatin1String("VoiceLibrary")))
                library = descriptor->addOn;
        }
        if (!project.isEmpty() && !loadProject(project))
            return false;
        ULONG flags = 0;
        if (rig.shell.component->HXConnect(rig.shell.host->unknown(), midi->output(),
                                           kHXInitialiseDocument, 0, &flags)
            != KtResult::Ok)
            return false;
        void* filter = nullptr;
        if (rig.shell.component->QueryInterface(kIID_IHXEventFilter, &filter) != KtResult::Ok)
            return false;
        midi->setEventFilter(static_cast<IHXEventFilter*>(filter));
        static_cast<IHXEventFilter*>(filter)->Release();
        if (!activate())
            return false;
        selectPorts(true);
        if (!library
            || !rig.open(VoiceLibraryModule::guid, VoiceLibraryModule::kLibraryWindowEditor)
            || !rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor))
            return false;
        // The library's menu items follow its selection from the moment the page has its saved
        // windows back (UI event 2; the dialogs add-on's first-use offer is left out).
        library->GP_uiEvent(2);
        return true;
    }

    bool activate()
    {
        if (!withPropertyPage) {
            rig.activate();
            return true;
        }
        propertyPage = static_cast<IPropertyPage*>(MyFactoryFunction(nullptr, pageType()));
        IUnknown* objects[] = {static_cast<IHXInitialise*>(rig.shell.component)};
        const tagRECT rectangle{0, 0, 900, 700};
        if (!propertyPage || propertyPage->SetObjects(1, objects) != KtResult::Ok
            || propertyPage->Activate(nullptr, &rectangle, false) != KtResult::Ok)
            return false;
        rig.page = qobject_cast<QMainWindow*>(
            static_cast<CompIPropertyPage*>(propertyPage)->windowWrapper());
        return rig.page != nullptr;
    }

    IMemAPI* console() const { return rig.shell.component->console(); }
    bool activatePage() const
    {
        rig.page->activateWindow();
        return QTest::qWaitForWindowActive(rig.page);
    }
    // The voice edit window (or the drum key window) opened beside the library, so that each
    // click lands in the window it is meant for, Monitor on and voice Heard auditioned by a
    // person's click. The clicks and keys as a person's: the page is the active window (the window
    // manager gives the activation back when a progress window closes; the test's platform does
    // not), and a click moves the focus and activates the editor window clicked. The audition
    // leaves the library the active window. Null when a step failed.
    QWidget* openBesideAnAudition(bool drum)
    {
        QWidget* window = drum ? rig.open(DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor)
                               : rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
        QWidget* library = libraryWindow();
        if (!window || !library)
            return nullptr;
        rig.page->resize(1400, 900);
        QWidget* libraryFrame = library->parentWidget();
        libraryFrame->move(0, 0);
        window->parentWidget()->move(libraryFrame->width(), 0);
        if (!activatePage())
            return nullptr;
        toolButton("MonitorButton")->click();
        QTreeWidget* list = libraryList(kFirst);
        if (!list || !list->topLevelItem(kHeard))
            return nullptr;
        const QRect heardRow = list->visualItemRect(list->topLevelItem(kHeard));
        clickThroughTheWindow(list->viewport(), heardRow.center());
        if (!instrumentGets(QStringLiteral("Heard")))
            return nullptr;
        UiRig::flush();
        if (!activatePage() || rig.workspace()->activeSubWindow()->widget() != library)
            return nullptr;
        return window;
    }
    // The window's visible control of that object name, or its on-screen keyboard ("keyboard").
    static QWidget* control(QWidget* window, const QString& name)
    {
        QWidget* found = nullptr;
        const bool keyboard = name == QLatin1String("keyboard");
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (child->isVisible()
                && (keyboard ? child->inherits("CKeyboard") : child->objectName() == name))
                found = child;
        }
        return found;
    }

    // The project as the host saves it when the session ends, and loads it: from a host thread,
    // through the component's persistence. A load into the running session ends when its state
    // has reached the windows.
    QByteArray saveProject() const
    {
        QByteArray bytes;
        withPersistence([&](IPersistStream& persistence) {
            auto* stream = new KtHost::CHostStream;
            if (persistence.Save(stream, true) == KtResult::Ok)
                bytes = QByteArray(reinterpret_cast<const char*>(stream->bytes().data()),
                                   qsizetype(stream->bytes().size()));
            stream->Release();
        });
        return bytes;
    }
    bool loadProject(const QByteArray& project) const
    {
        HRESULT result = KtResult::Failure;
        withPersistence([&](IPersistStream& persistence) {
            auto* stream =
                new KtHost::CHostStream(std::vector<uint8_t>(project.begin(), project.end()));
            result = persistence.Load(stream);
            stream->Release();
        });
        UiRig::flush();
        return result == KtResult::Ok;
    }
    void withPersistence(const std::function<void(IPersistStream&)>& use) const
    {
        void* object = nullptr;
        if (rig.shell.component->QueryInterface(kIID_IPersistStream, &object) != KtResult::Ok)
            return;
        auto* persistence = static_cast<IPersistStream*>(object);
        onHostThread([&] { use(*persistence); });
        persistence->Release();
    }
    IQuarnVoiceData& data() const { return *voiceDataOf(console()); }
    SimInstrument& instrument() const { return backend->instrument(); }
    // The instrument's ports, or none (as before the person chose them).
    void selectPorts(bool chosen) const
    {
        const auto port = [&](KtHost::PortDirection direction) {
            return chosen ? Guid2QUuid(backend->ports(direction).front().id) : QUuid();
        };
        rig.shell.selectPorts(port(KtHost::PortDirection::Input),
                              port(KtHost::PortDirection::Output));
    }

    // The name of the voice the window shows (the edit buffer), and of the one the instrument's
    // edit buffer of the kind holds.
    QString windowVoice() const { return data().getEditVoiceName().trimmed(); }
    QString instrumentVoice() const
    {
        // The name's address in the edit buffer of each voice layout: normal, drum, board.
        static const QByteArray names[] = {QByteArray::fromHex("407000"),
                                           QByteArray::fromHex("467000"),
                                           QByteArray::fromHex("4c7000")};
        const int kind = instrument().EditBufferKind();
        if (kind < 0 || kind > 2)
            return QString();
        return QString::fromLatin1(instrument().EditBlock(0, names[kind]).left(10)).trimmed();
    }
    QString storePoints() const
    {
        short bank = 0;
        short voice = 0;
        bool notStored = true;
        data().getEditBufferVoice(bank, voice, notStored);
        return notStored ? QStringLiteral("none") : place(bank, voice);
    }
    QString libraryVoice(short bank, short voice) const
    {
        QString category;
        return data().voiceNameCategory(bank, voice, category).trimmed();
    }

    // What reached the instrument since its record was cleared, in order, a run of one kind said
    // once: "voice" (dumps), "change" (parameter changes), "note on 65", "note off 65", "other".
    QString instrumentHeard() const
    {
        QStringList heard;
        for (const SimInstrument::Traffic& record : instrument().TrafficRecord()) {
            if (record.direction != SimInstrument::Direction::In)
                continue;
            const int status = record.bytes.isEmpty() ? 0 : quint8(record.bytes.at(0)) & 0xF0;
            QString what = QStringLiteral("other");
            if (record.kind == SimInstrument::Kind::BulkDump && record.accepted)
                what = QStringLiteral("voice");
            else if (record.kind == SimInstrument::Kind::ParameterChange && record.accepted)
                what = QStringLiteral("change");
            else if ((status == 0x90 || status == 0x80) && record.bytes.size() == 3)
                what = QStringLiteral("note %1 %2")
                           .arg(status == 0x90 ? QLatin1String("on") : QLatin1String("off"))
                           .arg(int(record.bytes.at(1)));
            if (heard.isEmpty() || heard.last() != what)
                heard << what;
        }
        return heard.join(QLatin1String(", "));
    }

    QToolButton* toolButton(const char* name) const
    {
        return rig.page->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    // The item of a menu of the menu bar, the menu opened as a person opens it (its items are
    // enabled then).
    QAction* menuItem(const QString& menu, const QString& text) const
    {
        if (QMenu* popup = rig.popup(menu)) {
            emit popup->aboutToShow();
            for (QAction* item : popup->actions())
                if (item->text() == text)
                    return item;
        }
        return nullptr;
    }
    // A change of the edit buffer's volume to a value it does not have, as every input makes
    // it: a parameter write of the console. False when the window's kind of voice has none.
    bool changeVolume() const
    {
        static const char* const volumes[] = {"00kNormalCommon/kNrmComVolume",
                                              "00kDrumCommon/kDrmComVolume",
                                              "00kPluginCommon/kPlgComVolume"};
        int type = 0;
        QString typeName;
        data().getEditVoiceType(type, typeName);
        IMemAPI::TCompleteAddress volume{0, nullptr};
        QString address = QString::fromLatin1(volumes[type]);
        console()->MAPI_parse(volume, &address);
        if (volume.count <= 0)
            return false;
        const IMemAPI::TSingleBaseAddress at = volume.entries[0];
        delete[] volume.entries;
        const int value =
            console()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
        console()->MAPI_setIndParam(at.element, at.param, at.channel, value == 100 ? 101 : 100,
                                    console()->MAPI_dirtyAllFlags(nullptr),
                                    IMemAPI::ePostMarkSendDirty);
        return true;
    }
    // Handles events until the instrument's edit buffer holds the voice of that name.
    bool instrumentGets(const QString& name)
    {
        return QTest::qWaitFor([&] { return instrumentVoice() == name; }, kCapMs);
    }
    // The messages the instrument refused since its record was cleared, as hex.
    QStringList refusedByInstrument() const
    {
        QStringList refused;
        for (const SimInstrument::Traffic& entry : instrument().TrafficRecord()) {
            if (entry.direction == SimInstrument::Direction::In && !entry.accepted)
                refused << QString::fromLatin1(entry.bytes.toHex(' '));
        }
        return refused;
    }
    // A parameter set by its named address as a window's control sets it: to `value`, or to
    // `other` where it holds `value` already.
    void setParameter(QString named, int value, int other) const
    {
        IMemAPI::TCompleteAddress parsed{0, nullptr};
        console()->MAPI_parse(parsed, &named);
        QVERIFY2(parsed.count > 0, qPrintable(named));
        const IMemAPI::TSingleBaseAddress at = parsed.entries[0];
        delete[] parsed.entries;
        const int current =
            console()->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
        console()->MAPI_setIndParam(at.element, at.param, at.channel,
                                    current == value ? other : value,
                                    console()->MAPI_dirtyAllFlags(nullptr),
                                    IMemAPI::ePostMarkSendDirty);
    }
    // Where a parameter's first byte lies in a stored voice of the board bank; -1 when nowhere.
    int boardVoiceOffset(const char* address) const
    {
        const SimMemoryMap& map = instrument().Map();
        SimMemoryMap::Parameter parameter;
        if (!map.FindParameter(0, QByteArray::fromHex(address), parameter))
            return -1;
        for (const SimMemoryMap::VoiceBlock& block : map.BankLayout(kBoardBank).blocks) {
            if (block.block == parameter.block)
                return block.offset + parameter.offset - block.blockOffset;
        }
        return -1;
    }
    // Voices Source and Other of the board bank made voices of board `board`: its identity in
    // their board type, and native values of their own (none the board's defaults), as a
    // board's voices are stored.
    bool makeBoardVoices(const QString& board) const
    {
        const SimMemoryMap::Board* found = nullptr;
        for (const SimMemoryMap::Board& candidate : instrument().Map().Boards()) {
            if (QString::fromLatin1(candidate.name) == board)
                found = &candidate;
        }
        const int type = boardVoiceOffset("4c2040");
        const int native = boardVoiceOffset("4c2000");
        if (!found || type < 0 || native < 0)
            return false;
        TMemAPILocker lock(console());
        for (const short voice : {kSource, kOther}) {
            int size = 0;
            uint8_t* image = controller().GetVoiceMem(kBoardBank, voice, &size);
            if (!image || native + found->nativeDefaults.size() > size)
                return false;
            std::memcpy(image + type, found->identity.constData(), found->identity.size());
            for (qsizetype i = 0; i < found->nativeDefaults.size(); ++i)
                image[native + i] = uint8_t((found->nativeDefaults.at(i) + 1 + voice) & 0x7F);
        }
        return true;
    }
    // The native values voice `voice` of the board bank holds, as many as the window shows.
    QByteArray storedNative(short voice) const
    {
        const int native = boardVoiceOffset("4c2000");
        const qsizetype shown = windowNative().size();
        TMemAPILocker lock(console());
        int size = 0;
        const uint8_t* image = controller().GetVoiceMem(kBoardBank, voice, &size);
        if (!image || native < 0 || native + shown > size)
            return {};
        return QByteArray(reinterpret_cast<const char*>(image + native), shown);
    }
    // The native values the window shows: the bytes of the selected board's block, empty when no
    // board is selected; and the instrument's native block's bytes, as many.
    QByteArray windowNative() const
    {
        TMemAPILocker lock(console());
        const PLUGIN_BOARD_DATA* board =
            controller().GetPlugInBoardData(controller().GetSelectedPlugInBoardNo());
        if (!board || board->blocks.isEmpty())
            return {};
        const BLK& block = board->blocks.first();
        return QByteArray(reinterpret_cast<const char*>(block.editData), block.dataSize);
    }
    QByteArray instrumentNative() const
    {
        return instrument().EditBlock(0, QByteArray::fromHex("4c2000")).left(windowNative().size());
    }
    // A file action (New, Open) runs from a timer after its menu item: handles events until it
    // has run and gone.
    bool fileActionsEnded() const
    {
        return QTest::qWaitFor(
            [this] {
                const QList<QObject*> children = rig.page->findChildren<QObject*>();
                return std::none_of(children.begin(), children.end(), [](QObject* child) {
                    return child->inherits("FileIEditorExtensions");
                });
            },
            kCapMs);
    }

    QWidget* libraryWindow() const
    {
        QWidget* library = nullptr;
        rig.server()->CS_isEditorOpened(VoiceLibraryModule::guid,
                                        VoiceLibraryModule::kLibraryWindowEditor, &library);
        return library;
    }
    // The library window's list of the bank, with that bank shown; none for a bank the window
    // does not show (the boards' banks).
    QTreeWidget* libraryList(short bank) const
    {
        QWidget* library = libraryWindow();
        auto* tabs = library ? library->findChild<QTabWidget*>(QStringLiteral("voiceBankTabWidget"))
                             : nullptr;
        if (!tabs)
            return nullptr;
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->tabText(tab) == data().bankName(bank)) {
                tabs->setCurrentIndex(tab);
                return qobject_cast<QTreeWidget*>(tabs->currentWidget());
            }
        }
        return nullptr;
    }
    // A click on a voice of the library (an audition while Monitor is on), or a double click
    // (the voice opened in the voice edit window).
    bool clickVoice(short bank, short voice, bool twice,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTreeWidget* list = libraryList(bank);
        QTreeWidgetItem* item = list ? list->topLevelItem(voice) : nullptr;
        if (!item)
            return false;
        list->scrollToItem(item);
        const QPointF centre = QRectF(list->visualItemRect(item)).center();
        const QPointF global = list->viewport()->mapToGlobal(centre);
        QList<QEvent::Type> events{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
        if (twice)
            events << QEvent::MouseButtonDblClick << QEvent::MouseButtonRelease;
        for (const QEvent::Type type : events) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, centre, centre, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, modifiers);
            QApplication::sendEvent(list->viewport(), &event);
        }
        return true;
    }

    // A person's double click on a voice of the library, through the page's window: the first
    // click's release starts the audition (Monitor on), and the second click comes while the
    // audition's send still goes out, as on a slow port or a busy machine.
    bool doubleClickDuringTheAudition(short bank, short voice) const
    {
        QTreeWidget* list = libraryList(bank);
        QTreeWidgetItem* item = list ? list->topLevelItem(voice) : nullptr;
        if (!item || !activatePage())
            return false;
        list->scrollToItem(item);
        QWindow* page = rig.page->windowHandle();
        const QPoint at =
            list->viewport()->mapTo(rig.page, list->visualItemRect(item).center());
        // Each press and release comes a millisecond after the one before, the second click's
        // press too: a millisecond after the first click's release, whenever it is handled.
        const int released = QTest::lastMouseTimestamp + 2;
        const InputBehind behind(InputBehind::release(list->viewport()), [page, at, released] {
            QTest::lastMouseTimestamp = released;
            QTest::mousePress(page, Qt::LeftButton, {}, at);
            QTest::mouseRelease(page, Qt::LeftButton, {}, at);
        });
        QTest::mousePress(page, Qt::LeftButton, {}, at);
        QTest::mouseRelease(page, Qt::LeftButton, {}, at);
        UiRig::flush();
        return true;
    }

    // Keys as Qt delivers a person's keys: to the main window, which has the keyboard, its
    // shortcuts first, then the widget with the focus.
    bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        rig.page->activateWindow();
        if (!QTest::qWaitForWindowActive(rig.page))
            return false;
        QTest::keyClick(rig.page->windowHandle(), key, modifiers);
        return true;
    }
    // A click into the voice edit window's name field of the bank's kind (the click selects the
    // name), and `name` typed there; the edit stays open, as while a person types.
    bool typeName(short bank, const QString& name) const
    {
        static const char* const fields[] = {"cNameEditorNormal", "cNameEditorDrum",
                                             "cNameEditorPlugin"};
        const int kind = bank == bankOf(QStringLiteral("drum"))    ? 1
                         : bank == bankOf(QStringLiteral("board")) ? 2
                                                                   : 0;
        QWidget* window = nullptr;
        rig.server()->CS_isEditorOpened(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor,
                                        &window);
        auto* field =
            window ? window->findChild<QLineEdit*>(QString::fromLatin1(fields[kind])) : nullptr;
        if (!field || !field->isVisible())
            return false;
        rig.page->activateWindow();
        if (!QTest::qWaitForWindowActive(rig.page))
            return false;
        QTest::mouseClick(field, Qt::LeftButton);
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }, kCapMs))
            return false;
        for (const QChar character : name)
            QTest::keyClick(rig.page->windowHandle(), character.toLatin1());
        return field->text() == name;
    }

    // The library's context menu on a voice, opened as a right click opens it, and its item of
    // that text chosen; false when the menu did not come or the item is greyed.
    bool chooseFromContextMenu(short bank, short voice, const QString& text) const
    {
        QTreeWidget* list = libraryList(bank);
        QTreeWidgetItem* item = list ? list->topLevelItem(voice) : nullptr;
        if (!item)
            return false;
        list->scrollToItem(item);
        bool chosen = false;
        QTimer choose;
        QObject::connect(&choose, &QTimer::timeout, &choose, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            choose.stop();
            for (QAction* action : menu->actions()) {
                if (action->text() == text && action->isEnabled()) {
                    menu->setActiveAction(action);
                    chosen = true;
                }
            }
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        choose.start(10);
        const QPoint at = list->visualItemRect(item).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        return chosen;
    }

    // Voices first to last of a list (the library's or the import dialog's) dragged onto a voice
    // of the library's bank and dropped there with `action`. The drag starts from the list's
    // selection, as a mouse move with the button held starts it; the offscreen platform carries
    // no drag (it ends at once), so its data reach the target list as a window system hands them
    // over.
    bool dragVoices(QTreeWidget* from, int first, int last, short bank, short voice,
                    Qt::DropAction action) const
    {
        if (!from)
            return false;
        from->clearSelection();
        for (int dragged = first; dragged <= last; ++dragged) {
            QTreeWidgetItem* item = from->topLevelItem(dragged);
            if (!item)
                return false;
            item->setSelected(true);
        }
        struct DragStart : QAbstractItemView {
            using QAbstractItemView::startDrag;
        };
        (from->*&DragStart::startDrag)(Qt::CopyAction | Qt::MoveAction);
        // The drag has ended; it is deleted once the event loop runs again.
        const QPointer<QDrag> drag = from->findChild<QDrag*>();
        QTreeWidget* list = drag ? libraryList(bank) : nullptr;
        QTreeWidgetItem* item = list ? list->topLevelItem(voice) : nullptr;
        if (!item)
            return false;
        list->scrollToItem(item);
        const QPoint at = list->visualItemRect(item).center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, drag->mimeData(),
                              Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(list->viewport(), &enter);
        if (!enter.isAccepted() || !drag)
            return false;
        QDropEvent drop(at, action, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(action);
        QApplication::sendEvent(list->viewport(), &drop);
        return drop.isAccepted();
    }

    // The library's voices of the row, saved as a library file whose first voice File > Open
    // opens; voice 2 of the kind's bank opened as a double click opens it (sent to the
    // instrument) and brought into the state. In the state "first session" nothing is opened:
    // the edit buffer the session began with is edited.
    bool prepare(short bank, const QString& state)
    {
        IQuarnVoiceData& voices = data();
        voices.setVoiceName(kFirst, kFirst, QStringLiteral("From File"));
        auto* memory = dynamic_cast<QuarnIMemAPI*>(console());
        if (!memory || !memory->synthMemory()->saveFile(libraryFile()))
            return false;
        voices.setVoiceName(kFirst, kFirst, QStringLiteral("First"));
        voices.setVoiceName(bank, kSource, QStringLiteral("Source"));
        voices.setVoiceName(bank, kOther, QStringLiteral("Other"));
        voices.setVoiceName(kFirst, kOpened, QStringLiteral("Opened"));
        voices.setVoiceName(kFirst, kHeard, QStringLiteral("Heard"));
        voices.setVoiceLibraryDirty(false);
        voices.initPluginBoardData();
        const bool opened = !state.startsWith(QLatin1String("first session"));
        if (opened && (!voices.loadToEditBuffer(bank, kSource, true) || !instrumentGets("Source")))
            return false;
        if (state == QLatin1String("stored"))
            return !voices.isEditBufferDirty();
        if (state == QLatin1String("typing")) {
            // A voice of the library chosen (clicked, Monitor off), then the name typed.
            return clickVoice(kFirst, kOpened, false) && typeName(bank, QStringLiteral("Typed"))
                && !voices.isEditBufferDirty();
        }
        int type = 0;
        QString typeName;
        voices.getEditVoiceType(type, typeName);
        voices.setEditVoiceName(QStringLiteral("Edited"), type);
        // In a first session the instrument holds a voice of its own, and only the characters
        // that differ from the window's name go to it: the window alone shows the whole edit.
        const bool edited = opened ? instrumentGets("Edited") : windowVoice() == "Edited";
        if (!edited || !voices.isEditBufferDirty())
            return false;
        if (state == QLatin1String("comparing")) {
            toolButton("CompareButton")->click();
            return voices.compareMode() && instrumentGets("Source");
        }
        if (state.endsWith(QLatin1String("auditioning"))) {
            toolButton("MonitorButton")->click();
            return voices.monitorMode() && clickVoice(kFirst, kHeard, false)
                && instrumentGets("Heard");
        }
        return true;
    }
    QString libraryFile() const { return files.filePath(QStringLiteral("library.vxa")); }
    // The import window from the "&Edit" menu, the library file opened there (its first voice
    // chosen); null when a step failed.
    QWidget* openImport(FakeDialogs& boxes) const
    {
        QAction* item = menuItem(QStringLiteral("&Edit"), QStringLiteral("Import..."));
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        QWidget* dialog = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    rig.server()->CS_isEditorOpened(VoiceLibraryModule::guid,
                                                    VoiceLibraryModule::kImportDialogEditor,
                                                    &dialog);
                    return dialog != nullptr;
                },
                kCapMs))
            return nullptr;
        auto* open = dialog->findChild<QPushButton*>(QStringLiteral("OpenButton"));
        if (!open)
            return nullptr;
        boxes.fileNames << libraryFile();
        open->click();
        return dialog;
    }

    // The console's part of the project alone (no component chunk around it), saved and loaded on
    // the calling thread: a load here reaches the windows only when the GUI thread runs.
    bool saveBody(QByteArray& body) const
    {
        body.clear();
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_3_3);
        return console()->MAPI_saveViaStream(out) == KtResult::Ok;
    }
    bool loadBody(const QByteArray& body) const
    {
        QDataStream in(body);
        in.setVersion(QDataStream::Qt_3_3);
        return console()->MAPI_loadViaStream(in) == KtResult::Ok;
    }
    CPrmCtrl& controller() const
    {
        return *dynamic_cast<QuarnIMemAPI*>(console())->synthMemory()->controller();
    }
    // What a person can see of the document, in one line.
    QString seen() const
    {
        IQuarnVoiceData& voices = data();
        return QStringLiteral("window %1, comparing %2, marks %3/%4, file %5, boards %6/%7, "
                              "Store at %8, instrument %9")
            .arg(windowVoice())
            .arg(voices.compareMode())
            .arg(voices.isEditBufferDirty())
            .arg(voices.isVoiceLibraryDirty())
            .arg(QFileInfo(voices.getCurrentFileName()).fileName())
            .arg(controller().GetSelectedPlugInBoardNo())
            .arg(controller().m_bPlugInBoardCheck)
            .arg(storePoints(), instrumentVoice());
    }

    // The host's total recall of a feature ("All", "Current", a bank), from a host thread: the
    // instrument's edit buffer, banks or both received.
    bool recall(const QString& feature)
    {
        void* asked = nullptr;
        if (rig.shell.component->QueryInterface(kIID_IHXServices, &asked) != KtResult::Ok)
            return false;
        auto* services = static_cast<IHXServices*>(asked);
        char16_t* names = nullptr;
        onHostThread(
            [&] { services->HXRecallFeatureSet(nullptr, &names, nullptr, nullptr, nullptr); });
        // ";" between names: the first stands for all, the n-th after it for bit n - 1.
        const QStringList features = names ? QString::fromUtf16(names).split(QLatin1Char(';'))
                                           : QStringList();
        std::free(names);
        const qsizetype index = features.indexOf(feature);
        bool recalled = false;
        if (index >= 0) {
            auto* handler = new KtHost::CHostProgressHandler;
            HRESULT result = KtResult::Failure;
            const ULONG mask = index > 0 ? ULONG(1) << (index - 1) : 0;
            onHostThread([&] { result = services->HXRecall(false, handler, mask); });
            // A recall that went well ends with a progress report; a failed one tells the handler.
            recalled = handler->completion().value_or(result) == KtResult::Ok;
            handler->Release();
        }
        services->Release();
        return recalled;
    }
};

// Runs `call` on a host thread while the GUI thread runs only the shell's posted calls, which a
// host's call into the console may wait for: nothing else of the GUI thread's (the document's
// posted events, a window's refresh) happens meanwhile. False when the call has not ended within
// the cap; it has ended all the same when this returns (`HostThread`).
bool onHostThreadAlone(std::function<void()> call)
{
    HostThread host(std::move(call));
    return host.end(kCapMs, [] {
        QCoreApplication::sendPostedEvents(CAppServer::MS(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// A host thread saves the project at every point where the GUI thread is between two steps of
// a command: each signal the document emits there, each event it is handed (a receive's and a
// recall's report among them) and each release of the memory-API lock after which the document
// looks otherwise than at the last release (between two holds of one step). Meanwhile the GUI
// thread runs only the shell's calls the save waits for, so nothing of the document moves under
// the save.
class MidwaySaves : public QObject {
    Q_OBJECT
public:
    struct Capture {
        QString at;
        bool afterReport = false; // made once a receive's or a recall's report had arrived
        QString window;           // the voice the edit buffer held as the save began
        CapturedProject project;
    };

    MidwaySaves(EditorSession& session, short bank) : m_session(session), m_bank(bank)
    {
        m_document = dynamic_cast<QuarnIMemAPI*>(session.console())->qself();
        const QMetaObject* meta = m_document->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("signalled()"));
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(m_document, meta->method(i), this, slot, Qt::DirectConnection);
        }
        // Every thread's reports reach the GUI thread as posted events, its own objects' (the
        // recall's steps) as well as the document's.
        qApp->installEventFilter(this);
        console()->setLockReleaseProbe([this] { released(); });
    }
    ~MidwaySaves() override { stop(); }

    void stop()
    {
        if (!m_document)
            return;
        console()->setLockReleaseProbe({});
        qApp->removeEventFilter(this);
        disconnect(m_document, nullptr, this, nullptr);
        m_document = nullptr;
    }

    QList<Capture> captures;
    QStringList faults;

    bool eventFilter(QObject*, QEvent* event) override
    {
        const int type = int(event->type());
        if (type < QEvent::User || QThread::currentThread() != qApp->thread())
            return false;
        if (type == ReceiveCompleted::kType || type == RecallCompleted::kType)
            m_reported = true;
        save(QStringLiteral("event %1").arg(type));
        return false;
    }

private Q_SLOTS:
    void signalled()
    {
        // A signal a receive emits on the MIDI input thread comes inside its lock: no step of
        // the GUI thread's.
        if (QThread::currentThread() != qApp->thread() || !m_document)
            return;
        save(QString::fromLatin1(m_document->metaObject()->method(senderSignalIndex()).name()));
    }

private:
    QuarnIMemAPI* console() const { return dynamic_cast<QuarnIMemAPI*>(m_session.console()); }

    // What a capture holds, as the GUI thread sees it once it has let go of the lock.
    QString looks() const
    {
        IQuarnVoiceData& voices = m_session.data();
        return QStringList{m_session.windowVoice(),
                           m_session.libraryVoice(kFirst, kSource),
                           m_session.libraryVoice(kFirst, kOther),
                           m_session.storePoints(),
                           QString::number(voices.isEditBufferDirty()),
                           QString::number(voices.isVoiceLibraryDirty()),
                           voices.getCurrentFileName()}
            .join(QLatin1Char('|'));
    }

    // The GUI thread let go of the lock: a save where the document looks as at the last release
    // would hold what that one held.
    void released()
    {
        if (m_saving)
            return;
        m_saving = true; // the reads take the lock again
        QString now = looks();
        m_saving = false;
        if (now == m_lastLooks)
            return;
        m_lastLooks = std::move(now);
        save(QStringLiteral("a release of the lock"));
    }

    void save(const QString& at)
    {
        if (m_saving)
            return;
        m_saving = true;
        // What the host thread's save found.
        struct Shared {
            QByteArray body;
            bool inside = false; // the point is inside a step that holds the lock: no save
            bool saved = false;
        };
        auto shared = std::make_shared<Shared>();
        const EditorSession& session = m_session;
        const QString window = session.windowVoice();
        const bool ended = onHostThreadAlone([shared, &session] {
            // A host save there would wait for the step's end: only points between holds count.
            shared->inside = session.console()->MAPI_tryLock() != KtResult::Ok;
            if (!shared->inside) {
                session.console()->MAPI_lock(false);
                shared->saved = session.saveBody(shared->body);
            }
        });
        if (!ended) {
            faults << QStringLiteral("%1: the save waited for the lock").arg(at);
        } else if (!shared->inside) {
            captures << Capture{at, m_reported, window,
                                shared->saved ? capturedProject(shared->body, m_bank)
                                              : CapturedProject{}};
        }
        m_saving = false;
    }

    EditorSession& m_session;
    short m_bank;
    QuarnIMemAPIQObject* m_document = nullptr;
    bool m_saving = false;
    bool m_reported = false;
    QString m_lastLooks;
};

class TestKeepingTheEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }
    void anUnstoredEditIsNeverReplacedUnasked_data();
    void anUnstoredEditIsNeverReplacedUnasked();
    void theTitleMarksTheEditWhenTheConsoleDoes_data();
    void theTitleMarksTheEditWhenTheConsoleDoes();
    void theInstrumentPlaysWhatTheWindowShows_data();
    void theInstrumentPlaysWhatTheWindowShows();
    void aPressAfterAnAuditionReachesItsControl_data();
    void aPressAfterAnAuditionReachesItsControl();
    void aWindowsMenuShortcutGivesTheKeysToTheWindowsControl_data();
    void aWindowsMenuShortcutGivesTheKeysToTheWindowsControl();
    void inputRightAfterAKeyStartedSendComesAfterIt_data();
    void inputRightAfterAKeyStartedSendComesAfterIt();
    void aHeldKeyEndsBeforeTheVoiceThatReplacesItsOwn_data();
    void aHeldKeyEndsBeforeTheVoiceThatReplacesItsOwn();
    void theFirstChangeLandsInTheVoiceTheWindowShows_data();
    void theFirstChangeLandsInTheVoiceTheWindowShows();
    void theEditGoesWholeBeforeAChangeOrANote_data();
    void theEditGoesWholeBeforeAChangeOrANote();
    void everyActionWhileAuditioningEndsItAtOnceOrKeepsIt_data();
    void everyActionWhileAuditioningEndsItAtOnceOrKeepsIt();
    void everyActionOfTheMenusAndTheToolBarHasARow();
    void aSessionEndedDuringASendLeavesTheInstrumentOnTheEdit_data();
    void aSessionEndedDuringASendLeavesTheInstrumentOnTheEdit();
    void inputHeldDuringASendReachesOnlyWhatIsThereAtTheEnd_data();
    void inputHeldDuringASendReachesOnlyWhatIsThereAtTheEnd();
    void aLibraryBuiltAnewDuringAClicksSendLeavesNothingBehind_data();
    void aLibraryBuiltAnewDuringAClicksSendLeavesNothingBehind();
    void storeAndComparePointAtTheOpenedVoiceAfterARestart_data();
    void storeAndComparePointAtTheOpenedVoiceAfterARestart();
    void aProjectSaveChangesNothingItShows_data();
    void aProjectSaveChangesNothingItShows();
    void aProjectLoadReplacesTheEditWhole_data();
    void aProjectLoadReplacesTheEditWhole();
    void aProjectSavedDuringACommandHoldsOneMoment_data();
    void aProjectSavedDuringACommandHoldsOneMoment();
    void aCommandAfterAProjectLoadKeepsItsOwnFile_data();
    void aCommandAfterAProjectLoadKeepsItsOwnFile();
    void hostSavesAndLoadsWhileTheWindowStoresAndCompares();

private:
    static QStringList addOnFiles()
    {
        return {QStringLiteral(KT_DIALOGS_ADDON_FILE), QStringLiteral(KT_VOICELIBRARY_ADDON_FILE),
                QStringLiteral(KT_VOICEEDIT_ADDON_FILE)};
    }
    // Runs the path as the person does (the voice of `bank` in the edit buffer); the questions
    // are answered from `boxes`, a store dialog by the caller's watch. False when the path could
    // not be taken at all.
    static bool runPath(EditorSession& session, const QString& path, short bank,
                        FakeDialogs& boxes);

    TemporaryUserSettings m_settings;
};

bool TestKeepingTheEdit::runPath(EditorSession& session, const QString& path, short bank,
                                 FakeDialogs& boxes)
{
    // Paths one after the other.
    const QString then = QStringLiteral(", then ");
    if (path.contains(then)) {
        for (const QString& step : path.split(then)) {
            if (!runPath(session, step, bank, boxes))
                return false;
            UiRig::flush();
        }
        return true;
    }
    if (path == QLatin1String("library voice opened")) {
        // The window opens the voice a moment after the double click.
        QSignalSpy opened(session.libraryWindow(), SIGNAL(OpenVoiceEditor(int,int)));
        return session.clickVoice(kFirst, kOpened, true)
            && QTest::qWaitFor([&] { return !opened.isEmpty(); }, kCapMs);
    }
    if (path == QLatin1String("library voice double clicked during its audition's send")) {
        // A voice of the edit's own kind where the library shows that kind (board voices it
        // does not show).
        const bool drum = bank == bankOf(QStringLiteral("drum"));
        QSignalSpy opened(session.libraryWindow(), SIGNAL(OpenVoiceEditor(int,int)));
        if (!session.data().monitorMode())
            session.toolButton("MonitorButton")->click();
        return session.data().monitorMode()
            && session.doubleClickDuringTheAudition(drum ? bank : kFirst, drum ? kOther : kOpened)
            && QTest::qWaitFor([&] { return !opened.isEmpty(); }, kCapMs);
    }
    if (path == QLatin1String("two double clicks")) {
        // The second double click comes while the first one's question is up: its open runs in
        // that question's event loop.
        QSignalSpy opened(session.libraryWindow(), SIGNAL(OpenVoiceEditor(int,int)));
        boxes.whileShown = [&] {
            if (boxes.messages.size() > 1)
                return;
            // The first open's signal reaches the spy only once its question is answered.
            QVERIFY(session.clickVoice(kFirst, kHeard, true));
            QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kCapMs));
        };
        const bool bothOpened = session.clickVoice(kFirst, kOpened, true)
            && QTest::qWaitFor([&] { return opened.size() == 2; }, kCapMs);
        boxes.whileShown = nullptr;
        return bothOpened;
    }
    // The shortcuts that reach a command replacing the edit buffer, pressed in the name field
    // being typed.
    struct Shortcut {
        const char* path;
        Qt::Key key;
        bool fileAction;
    };
    const Shortcut shortcuts[] = {
        {"Ctrl+N", Qt::Key_N, true},
        {"Ctrl+O", Qt::Key_O, true},
        {"Ctrl+E", Qt::Key_E, false},
    };
    for (const Shortcut& shortcut : shortcuts) {
        if (path != QLatin1String(shortcut.path))
            continue;
        if (shortcut.key == Qt::Key_O)
            boxes.fileNames << session.libraryFile();
        return session.pressKey(shortcut.key, Qt::ControlModifier)
            && (!shortcut.fileAction || session.fileActionsEnded());
    }
    // Voices written over the place the edit came from: Ctrl+V with the voice edit window
    // active pastes into the library's chosen voice; a drop from another bank and a drop from
    // an import file write there what the library's drops write.
    if (path == QLatin1String("Ctrl+V over its place")) {
        QWidget* voiceEdit = nullptr;
        session.rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                                VoiceEditModule::kVoiceEditEditor, &voiceEdit);
        QMdiSubWindow* frame = voiceEdit ? qobject_cast<QMdiSubWindow*>(voiceEdit->parentWidget())
                                         : nullptr;
        if (!frame || !session.clickVoice(bank, kOther, false)
            || !session.pressKey(Qt::Key_C, Qt::ControlModifier)
            || !session.clickVoice(bank, kSource, false))
            return false;
        session.rig.workspace()->setActiveSubWindow(frame);
        voiceEdit->setFocus();
        return session.pressKey(Qt::Key_V, Qt::ControlModifier);
    }
    if (path == QLatin1String("a voice of another bank dropped on its place")) {
        QByteArray block;
        return session.data().getVoiceData(1, kOther, kOther, block)
            && session.data().setVoiceData(bank, kSource, block);
    }
    if (path == QLatin1String("a voice of an import file dropped on its place")) {
        void* file = session.data().loadImportFile(session.libraryFile());
        const bool copied =
            file && session.data().copyToMainVoices(file, kFirst, kFirst, bank, kSource, true);
        session.data().closeImportFile(file);
        return copied;
    }
    // The file menu's commands: the item and the file its dialog is answered with, if any.
    struct FileCommand {
        const char* path;
        const char* item;
        QString fileAnswer;
    };
    const FileCommand fileCommands[] = {
        {"File > New", "&New", QString()},
        {"File > Open", "&Open Library...", session.libraryFile()},
        {"File > Save", "&Save Library", QString()},
        {"File > Save As", "Save Library &As...",
         session.files.filePath(QStringLiteral("saved.vxa"))},
    };
    for (const FileCommand& command : fileCommands) {
        if (path != QLatin1String(command.path))
            continue;
        if (!command.fileAnswer.isEmpty())
            boxes.fileNames << command.fileAnswer;
        QAction* item =
            session.menuItem(QStringLiteral("&File"), QString::fromLatin1(command.item));
        // A greyed item is not a path a person can take.
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        return session.fileActionsEnded();
    }
    if (path == QLatin1String("tool bar's Receive")
        || path == QLatin1String("Setup > Receive Voice Bulk")) {
        ModalWatch watch(receiveFirstBank);
        if (path.startsWith(QLatin1String("tool bar"))) {
            session.toolButton("ReceiveButton")->click();
        } else {
            QAction* item =
                session.menuItem(QStringLiteral("&Setup"), QStringLiteral("Receive Voice Bulk"));
            if (!item)
                return false;
            item->trigger();
        }
        // The first bank came: the library holds the instrument's voice where the edit came from.
        const QString received =
            QString::fromLatin1(session.instrument().VoiceData(kFirst, kSource).left(10)).trimmed();
        return watch.seen == QStringList{QStringLiteral("ReceiveDialog")}
            && session.libraryVoice(kFirst, kSource) == received;
    }
    const QString recall = QStringLiteral("host's total recall of ");
    if (path.startsWith(recall))
        return session.recall(path.mid(recall.size()));
    // Initialize of the voices selected by a click on the first and a shift-click on the last,
    // from the Edit menu or the library's context menu.
    struct Initialization {
        const char* path;
        short first;
        short last;
        bool contextMenu;
    };
    const Initialization initializations[] = {
        {"Initialize of its own voice", kSource, kSource, false},
        {"Initialize of another voice", kOther, kOther, false},
        {"Initialize of two voices, from the context menu", kSource, kOther, true},
    };
    for (const Initialization& initialization : initializations) {
        if (path != QLatin1String(initialization.path))
            continue;
        if (!session.clickVoice(bank, initialization.first, false)
            || (initialization.last != initialization.first
                && !session.clickVoice(bank, initialization.last, false, Qt::ShiftModifier)))
            return false;
        if (initialization.contextMenu)
            return session.chooseFromContextMenu(bank, initialization.last,
                                                 QStringLiteral("&Initialize"));
        QAction* item = session.menuItem(QStringLiteral("&Edit"), QStringLiteral("&Initialize"));
        if (!item)
            return false;
        item->trigger();
        return true;
    }
    // The library's own edits of voices Source and Other.
    if (path == QLatin1String("Paste, from the context menu")) {
        // Voices Opened and Heard over them, in one step.
        return session.data().copyToClipboard(kFirst, kOpened, kHeard, nullptr)
            && session.chooseFromContextMenu(bank, kSource, QStringLiteral("&Paste"));
    }
    if (path == QLatin1String("a move in the bank"))
        return session.dragVoices(session.libraryList(bank), kOpened, kOpened, bank, kSource,
                                  Qt::MoveAction);
    if (path == QLatin1String("a copy from another bank")) {
        // The first two voices of the second normal bank.
        return session.dragVoices(session.libraryList(1), 0, 1, bank, kSource, Qt::CopyAction);
    }
    if (path == QLatin1String("an import")) {
        // The library file's first two voices, from the import dialog: one hold per voice.
        QWidget* dialog = session.openImport(boxes);
        auto* list =
            dialog ? dialog->findChild<QTreeWidget*>(QStringLiteral("ImportVoicesList")) : nullptr;
        return list && session.dragVoices(list, 0, 1, bank, kSource, Qt::CopyAction);
    }
    // A Store from the tool bar, its dialog pointing where the edit came from; a person's
    // input on the voice edit window's controls: a knob's wheel, a switch's click.
    if (path == QLatin1String("a Store")) {
        ModalWatch watch(storeDialogAnswer(true));
        session.toolButton("StoreButton")->click();
        return watch.seen == QStringList{QStringLiteral("StoreDialog")};
    }
    if (path == QLatin1String("a wheel on a knob") || path == QLatin1String("a click on a switch")) {
        QWidget* voiceEdit = nullptr;
        session.rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                                VoiceEditModule::kVoiceEditEditor, &voiceEdit);
        const bool knob = path.endsWith(QLatin1String("knob"));
        const QString name =
            knob ? QStringLiteral("AmpVolumeNormal") : QStringLiteral("PortaSwitchNormal");
        auto* control = voiceEdit ? voiceEdit->findChild<QWidget*>(name) : nullptr;
        if (!control || !control->isVisible())
            return false;
        const QPointF centre = QRectF(control->rect()).center();
        if (!knob) {
            QTest::mouseClick(control, Qt::LeftButton, {}, centre.toPoint());
            return true;
        }
        QWheelEvent wheel(centre, control->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
        return true;
    }
    if (path == QLatin1String("a rename")) {
        // Other's name edited in the library's list, committed with Return.
        QTreeWidget* list = session.libraryList(bank);
        QTreeWidgetItem* item = list ? list->topLevelItem(kOther) : nullptr;
        if (!item)
            return false;
        list->setCurrentItem(item);
        list->editItem(item, 0);
        auto* editor = list->findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->setText(QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        return QTest::qWaitFor(
            [&] { return session.libraryVoice(bank, kOther) == QLatin1String("Renamed"); },
            kCapMs);
    }
    if (path == QLatin1String("COMPARE off") || path == QLatin1String("COMPARE on")) {
        session.toolButton("CompareButton")->click();
        return true;
    }
    qWarning("no such path: %s", qPrintable(path));
    return false;
}

// ---------------------------------------------------------------------------------------------
// An unstored edit is never replaced unasked

void TestKeepingTheEdit::anUnstoredEditIsNeverReplacedUnasked_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("answers"); // the message boxes' answers, in order
    QTest::addColumn<bool>("store");         // the store dialog, when it opens: Store or Cancel
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("window");     // the voice the window shows afterwards
    QTest::addColumn<bool>("comparing");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("instrument"); // the voice the instrument's edit buffer holds
    QTest::addColumn<QString>("storePoints");
    QTest::addColumn<QString>("stored");     // what the edited voice's place holds; empty: unread
    QTest::addColumn<QString>("library");    // the library's mark afterwards; empty: unread

    using B = QMessageBox;
    const QStringList none;
    const QStringList store{kStoreQuestion};
    const QStringList storeThenLibrary{kStoreQuestion, kLibraryQuestion};
    const QString edited = QStringLiteral("Edited");
    const QString source = QStringLiteral("Source");

    // The paths that replace the edit buffer, and what it holds when they did.
    struct Replacing {
        const char* path;
        const char* voice; // the voice that replaced the edit
        const char* sent;  // the voice the instrument gets with it; null: nothing is sent
        QString storePoints;
    };
    const Replacing replacing[] = {
        {"library voice opened", "Opened", "Opened", place(kFirst, kOpened)},
        {"File > Open", "From File", nullptr, place(kFirst, kFirst)},
        {"File > New", "Init Voice", nullptr, QStringLiteral("none")},
    };
    for (const Replacing& r : replacing) {
        const QString path = QString::fromLatin1(r.path);
        const QString replaced = QString::fromLatin1(r.voice);
        const auto heard = [&r](const char* before) {
            return QString::fromLatin1(r.sent ? r.sent : before);
        };
        // The library is not modified before the path: only a store makes it so, and then New
        // and Open ask to save it (answered No, or Cancel). They replace the library too.
        const bool replacesLibrary = path != QLatin1String("library voice opened");
        const QStringList afterStore = replacesLibrary ? storeThenLibrary : store;
        const QList<int> yes = replacesLibrary ? QList<int>{B::Yes, B::No} : QList<int>{B::Yes};
        QTest::addRow("%s, stored: no question", r.path)
            << path << "stored" << "normal" << QList<int>{} << false << none << replaced << false
            << false << heard("Source") << r.storePoints << QString() << QString();
        for (const char* state : {"unstored", "comparing"}) {
            // Comparing, the edit is back in the edit buffer and sent before the question.
            QTest::addRow("%s, %s: Cancel keeps the edit", r.path, state)
                << path << state << "normal" << QList<int>{B::Cancel} << false << store << edited
                << false << true << edited << place(0, kSource) << source << QString();
            QTest::addRow("%s, %s: No drops it", r.path, state)
                << path << state << "normal" << QList<int>{B::No} << false << store << replaced
                << false << false << heard("Edited") << r.storePoints << QString() << QString();
            QTest::addRow("%s, %s: Yes stores it first", r.path, state)
                << path << state << "normal" << yes << true << afterStore << replaced << false
                << false << heard("Edited") << r.storePoints
                << (replacesLibrary ? QString() : edited) << QString();
            QTest::addRow("%s, %s: Yes and the store dialog cancelled keep it", r.path, state)
                << path << state << "normal" << QList<int>{B::Yes} << false << store << edited
                << false << true << edited << place(0, kSource) << source << QString();
        }
        if (replacesLibrary) {
            // Stored, then the library's own question cancelled: the command is dropped, the
            // edit stored where it came from.
            QTest::addRow("%s, unstored: Yes stores it, Cancel at the library's question", r.path)
                << path << "unstored" << "normal" << QList<int>{B::Yes, B::Cancel} << true
                << storeThenLibrary << edited << false << false << edited << place(0, kSource)
                << edited << QString();
        }
        // The audition goes on until the person goes back to the edit (a click on a voice of
        // the library, the first of a double click, auditions that voice).
        QTest::addRow("%s, auditioning: Cancel keeps the edit", r.path)
            << path << "auditioning" << "normal" << QList<int>{B::Cancel} << false << store
            << edited << false << true << (replacesLibrary ? "Heard" : "Opened")
            << place(0, kSource) << source << QString();
        // New and Open replace the auditioned voice's place too: the audition ends with them,
        // the new edit sent at once.
        QTest::addRow("%s, auditioning: No drops it", r.path)
            << path << "auditioning" << "normal" << QList<int>{B::No} << false << store
            << replaced << false << false << (replacesLibrary ? replaced : heard("Heard"))
            << r.storePoints << QString() << QString();
        // The other voice kinds: the question, and the edit back in their edit buffer.
        for (const char* kind : {"drum", "board"}) {
            const short bank = bankOf(QString::fromLatin1(kind));
            QTest::addRow("%s, comparing a %s voice: Cancel keeps the edit", r.path, kind)
                << path << "comparing" << kind << QList<int>{B::Cancel} << false << store
                << edited << false << true << edited << place(bank, kSource) << source << QString();
            QTest::addRow("%s, comparing a %s voice: Yes stores it first", r.path, kind)
                << path << "comparing" << kind << yes << true << afterStore << replaced << false
                << false << heard("Edited") << r.storePoints
                << (replacesLibrary ? QString() : edited) << QString();
        }
    }

    // With Monitor on, a double click opens its voice however long the audition's send of its
    // first click takes: the send's progress window takes neither click. Before, its modal loop
    // took the second click, and the voice was only auditioned.
    const QString doubleClicked = QStringLiteral("library voice double clicked during its "
                                                 "audition's send");
    for (const char* kind : {"normal", "drum", "board"}) {
        const bool drum = qstrcmp(kind, "drum") == 0;
        const QString voice = QLatin1String(drum ? "Other" : "Opened");
        const QString at = drum ? place(bankOf(QStringLiteral("drum")), kOther)
                                : place(kFirst, kOpened);
        QTest::addRow("double click with Monitor on during the audition's send, stored %s voice",
                      kind)
            << doubleClicked << "stored" << kind << QList<int>{} << false << none << voice
            << false << false << voice << at << QString() << QString();
    }
    QTest::addRow("double click with Monitor on during the audition's send, unstored: No")
        << doubleClicked << "unstored" << "normal" << QList<int>{B::No} << false << store
        << "Opened" << false << false << "Opened" << place(kFirst, kOpened) << QString()
        << QString();

    // Receives that the person starts: banks into the library, the edit buffer left alone (no
    // receive the person starts takes the instrument's edit buffer). The first bank comes, and
    // with it another voice where the edit came from: the edit is stored nowhere now.
    for (const char* path : {"tool bar's Receive", "Setup > Receive Voice Bulk"}) {
        QTest::addRow("%s, unstored: the edit stays, stored nowhere", path)
            << path << "unstored" << "normal" << QList<int>{} << false << none << edited << false
            << true << edited << "none" << QString() << QString();
        QTest::addRow("%s, comparing: the edit stays, compare mode too", path)
            << path << "comparing" << "normal" << QList<int>{} << false << none << source << true
            << true << source << "none" << QString() << QString();
    }
    QTest::addRow("tool bar's Receive, unstored drum voice: its stored voice not received, kept")
        << "tool bar's Receive" << "unstored" << "drum" << QList<int>{} << false << none << edited
        << false << true << edited << place(bankOf(QStringLiteral("drum")), kSource) << source
        << QString();
    // The host's own request: nobody to ask; the instrument's voice comes in, not stored.
    // While auditioning, the audition ends first: the recall reads the edit back.
    for (const char* state : {"unstored", "auditioning", "comparing"}) {
        const QString held = state == QLatin1String("comparing") ? source : edited;
        QTest::addRow("host's total recall of Current, %s: no question", state)
            << "host's total recall of Current" << state << "normal" << QList<int>{} << false
            << none << held << false << true << held << "none" << QString() << QString();
    }
    // A recalled bank writes over the edit's stored voice, all of them replace the edit too.
    QTest::addRow("host's total recall of Normal User 1, unstored: the edit stays, stored nowhere")
        << "host's total recall of Normal User 1" << "unstored" << "normal" << QList<int>{} << false
        << none << edited << false << true << edited << "none" << QString() << QString();
    QTest::addRow("host's total recall of All, unstored: no question")
        << "host's total recall of All" << "unstored" << "normal" << QList<int>{} << false << none
        << edited << false << true << edited << "none" << QString() << QString();
    // Initialize writes over the stored voice, not over the edit; asked, as it loses that voice.
    // The edit then has no stored voice, as after a paste over it. (The library window shows no
    // board banks.)
    const QStringList initialize{kInitializeQuestion};
    for (const char* kind : {"normal", "drum"}) {
        QTest::addRow(
            "Initialize of its own voice, unstored %s voice: the edit stays, stored nowhere", kind)
            << "Initialize of its own voice" << "unstored" << kind << QList<int>{B::Yes} << false
            << initialize << edited << false << true << edited << "none"
            << (qstrcmp(kind, "normal") == 0 ? QStringLiteral("Init Voice") : QString())
            << QString();
    }
    // The edit buffer is the voice's only copy now: modified, so that the rows above protect it.
    QTest::addRow("Initialize of its own voice, stored: the voice stays, modified, stored nowhere")
        << "Initialize of its own voice" << "stored" << "normal" << QList<int>{B::Yes} << false
        << initialize << source << false << true << source << "none" << "Init Voice"
        << QString();
    QTest::addRow("Initialize of its own voice, comparing: compare mode stays, stored nowhere")
        << "Initialize of its own voice" << "comparing" << "normal" << QList<int>{B::Yes} << false
        << initialize << source << true << true << source << "none" << "Init Voice" << QString();
    QTest::addRow("Initialize of its own voice, unstored, No: nothing changes")
        << "Initialize of its own voice" << "unstored" << "normal" << QList<int>{B::No} << false
        << initialize << edited << false << true << edited << place(0, kSource) << source
        << QString();
    QTest::addRow("Initialize of another voice, unstored: Store still points at the edit's")
        << "Initialize of another voice" << "unstored" << "normal" << QList<int>{B::Yes} << false
        << QStringList{kInitializeOtherQuestion} << edited << false << true << edited
        << place(0, kSource) << source << QString();

    // The other ways the place an unmodified edit came from is written over: as above, the edit
    // buffer is that voice's only copy, modified, Store pointing nowhere; the next voice opened
    // asks.
    const QString other = QStringLiteral("Other");
    for (const char* kind : {"normal", "drum"}) {
        QTest::addRow("Ctrl+V over its place, stored %s voice: modified, stored nowhere", kind)
            << "Ctrl+V over its place" << "stored" << kind << QList<int>{} << false << none
            << source << false << true << source << "none" << other << "modified";
    }
    QTest::addRow("Ctrl+V over its place, then library voice opened: asked, Cancel keeps it")
        << "Ctrl+V over its place, then library voice opened" << "stored" << "normal"
        << QList<int>{B::Cancel} << false << store << source << false << true << source << "none"
        << other << "modified";
    QTest::addRow("a voice of another bank dropped on its place, stored: modified, stored nowhere")
        << "a voice of another bank dropped on its place" << "stored" << "normal" << QList<int>{}
        << false << none << source << false << true << source << "none" << QString() << QString();
    QTest::addRow("a voice of an import file dropped on its place, stored: modified")
        << "a voice of an import file dropped on its place" << "stored" << "normal"
        << QList<int>{} << false << none << source << false << true << source << "none"
        << "From File" << QString();
    QTest::addRow("tool bar's Receive, stored: modified, stored nowhere")
        << "tool bar's Receive" << "stored" << "normal" << QList<int>{} << false << none << source
        << false << true << source << "none" << QString() << "modified";
    QTest::addRow("host's total recall of Normal User 1, stored: modified, stored nowhere")
        << "host's total recall of Normal User 1" << "stored" << "normal" << QList<int>{} << false
        << none << source << false << true << source << "none" << QString() << QString();
    // A recall of the edit buffer after a receive the person started: the library as it was
    // saved, the edit buffer marked as received.
    QTest::addRow("host's total recall of Current after a receive and a save: the library clean")
        << "tool bar's Receive, then File > Save As, then host's total recall of Current"
        << "stored" << "normal" << QList<int>{} << false << none << source << false << true
        << source << "none" << QString() << "clean";

    // A name typed and not ended, then a shortcut pressed in the field: the name is committed
    // as leaving the field commits it, then asked about; the new voice never gets it.
    const QString typed = QStringLiteral("Typed");
    const QStringList library{kLibraryQuestion};
    for (const char* kind : {"normal", "drum", "board"}) {
        const QString typedPlace = place(bankOf(QString::fromLatin1(kind)), kSource);
        QTest::addRow("Ctrl+N, a %s voice's name typed: Cancel keeps it as the edit", kind)
            << "Ctrl+N" << "typing" << kind << QList<int>{B::Cancel} << false << store << typed
            << false << true << typed << typedPlace << source << QString();
        QTest::addRow("Ctrl+N, a %s voice's name typed, a modified library: No, No", kind)
            << "Ctrl+N" << "typing, a modified library" << kind << QList<int>{B::No, B::No}
            << false << storeThenLibrary << "Init Voice" << false << false << typed << "none"
            << QString() << "clean";
    }
    QTest::addRow("Ctrl+N, a name typed, a modified library: Cancel keeps it as the edit")
        << "Ctrl+N" << "typing, a modified library" << "normal" << QList<int>{B::Cancel} << false
        << store << typed << false << true << typed << place(0, kSource) << source << "modified";
    QTest::addRow("Ctrl+N, a name typed: No, the new voice without it")
        << "Ctrl+N" << "typing" << "normal" << QList<int>{B::No} << false << store
        << "Init Voice" << false << false << typed << "none" << QString() << "clean";
    QTest::addRow("Ctrl+O, a name typed: Cancel keeps it as the edit")
        << "Ctrl+O" << "typing" << "normal" << QList<int>{B::Cancel} << false << store << typed
        << false << true << typed << place(0, kSource) << source << QString();
    QTest::addRow("Ctrl+O, a name typed: No, the file's voice without it")
        << "Ctrl+O" << "typing" << "normal" << QList<int>{B::No} << false << store
        << "From File" << false << false << typed << place(kFirst, kFirst) << QString()
        << QString();
    QTest::addRow("Ctrl+E, a name typed: Cancel keeps it as the edit")
        << "Ctrl+E" << "typing" << "normal" << QList<int>{B::Cancel} << false << store << typed
        << false << true << typed << place(0, kSource) << source << QString();
    QTest::addRow("Ctrl+E, a name typed: No opens the chosen voice")
        << "Ctrl+E" << "typing" << "normal" << QList<int>{B::No} << false << store << "Opened"
        << false << false << "Opened" << place(kFirst, kOpened) << QString() << QString();

    // A second double click while the first one's question is up: it waits, then asks about
    // the edit buffer as it is then (nothing after No or a store: it opens its voice unasked).
    const QString heard = QStringLiteral("Heard");
    QTest::addRow("two double clicks, No at the first: the second opens unasked")
        << "two double clicks" << "unstored" << "normal" << QList<int>{B::No, B::Yes} << false
        << store << heard << false << false << heard << place(kFirst, kHeard) << QString()
        << QString();
    QTest::addRow("two double clicks, Yes at the first, stored: the second opens unasked")
        << "two double clicks" << "unstored" << "normal" << QList<int>{B::Yes, B::Yes} << true
        << store << heard << false << false << heard << place(kFirst, kHeard) << edited
        << "modified";
}

void TestKeepingTheEdit::anUnstoredEditIsNeverReplacedUnasked()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(QString, kind);
    QFETCH(QList<int>, answers);
    QFETCH(bool, store);
    QFETCH(QStringList, questions);
    QFETCH(QString, window);
    QFETCH(bool, comparing);
    QFETCH(bool, modified);
    QFETCH(QString, instrument);
    QFETCH(QString, storePoints);
    QFETCH(QString, stored);
    QFETCH(QString, library);
    const short bank = bankOf(kind);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    // A state may name the library's mark too: "typing, a modified library".
    QVERIFY(session.prepare(bank, state.section(QStringLiteral(", "), 0, 0)));
    if (state.endsWith(QLatin1String("a modified library")))
        session.data().setVoiceLibraryDirty(true);

    ShownDialogs boxes;
    for (const int answer : answers)
        boxes.answers << QMessageBox::StandardButton(answer);
    {
        ModalWatch watch(storeDialogAnswer(store));
        QVERIFY(runPath(session, path, bank, boxes));
        UiRig::flush();
    }
    QVERIFY2(boxes.faults.isEmpty(), qPrintable(boxes.faults.join(QLatin1String("; "))));
    QStringList asked;
    for (const ShownMessage& message : boxes.messages)
        asked << message.text;
    QCOMPARE(asked, questions);
    QCOMPARE(boxes.notices.size(), 0);
    QCOMPARE(session.windowVoice(), window);
    QCOMPARE(session.data().compareMode(), comparing);
    QCOMPARE(session.data().isEditBufferDirty(), modified);
    QVERIFY2(session.instrumentGets(instrument), qPrintable(session.instrumentVoice()));
    QCOMPARE(session.storePoints(), storePoints);
    if (!stored.isEmpty())
        QCOMPARE(session.libraryVoice(bank, kSource), stored);
    if (!library.isEmpty())
        QCOMPARE(session.data().isVoiceLibraryDirty(), library == QLatin1String("modified"));
}

// ---------------------------------------------------------------------------------------------
// The voice edit window's title marks the edit ("*") exactly when the console's mark is set,
// whatever path set or cleared it: a Store clears it, and the next change sets it again.

void TestKeepingTheEdit::theTitleMarksTheEditWhenTheConsoleDoes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("modified");
    using B = QMessageBox;
    const QList<int> none;
    QTest::addRow("a Store: unmarked") << "unstored" << "a Store" << none << false;
    QTest::addRow("a Store, then a knob's wheel: marked")
        << "unstored" << "a Store, then a wheel on a knob" << none << true;
    QTest::addRow("a Store, then a switch clicked: marked")
        << "unstored" << "a Store, then a click on a switch" << none << true;
    QTest::addRow("a Store, then Initialize of its place: marked")
        << "unstored" << "a Store, then Initialize of its own voice" << QList<int>{B::Yes} << true;
    QTest::addRow("a Store, then a paste over its place: marked")
        << "unstored" << "a Store, then Ctrl+V over its place" << none << true;
    QTest::addRow("a Store, then another voice opened: unmarked")
        << "unstored" << "a Store, then library voice opened" << none << false;
    QTest::addRow("opened, then Initialize of its place: marked")
        << "stored" << "Initialize of its own voice" << QList<int>{B::Yes} << true;
    QTest::addRow("opened, then a knob's wheel: marked")
        << "stored" << "a wheel on a knob" << none << true;
    QTest::addRow("edited, then File > New, No: unmarked")
        << "unstored" << "File > New" << QList<int>{B::No} << false;
}

void TestKeepingTheEdit::theTitleMarksTheEditWhenTheConsoleDoes()
{
    QFETCH(QString, state);
    QFETCH(QString, path);
    QFETCH(QList<int>, answers);
    QFETCH(bool, modified);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, state));
    QWidget* voiceEdit = nullptr;
    session.rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                            VoiceEditModule::kVoiceEditEditor, &voiceEdit);
    QVERIFY(voiceEdit);
    ShownDialogs boxes;
    for (const int answer : answers)
        boxes.answers << QMessageBox::StandardButton(answer);
    QVERIFY(runPath(session, path, kFirst, boxes));
    UiRig::flush();
    QVERIFY2(boxes.faults.isEmpty(), qPrintable(boxes.faults.join(QLatin1String("; "))));
    QCOMPARE(session.data().isEditBufferDirty(), modified);
    QVERIFY2(voiceEdit->windowTitle().endsWith(QLatin1Char('*')) == modified,
             qPrintable(voiceEdit->windowTitle()));
}

// ---------------------------------------------------------------------------------------------
// The instrument plays what the window shows

void TestKeepingTheEdit::theInstrumentPlaysWhatTheWindowShows_data()
{
    QTest::addColumn<QString>("before");       // a step taken first, while comparing
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("libraryModified"); // before the path: New and Open ask to save it
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("portChosen");      // false: the output port taken away before
    QTest::addColumn<bool>("stopped");         // the path's sends stopped by the person
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("comparing");
    QTest::addColumn<QString>("instrument");   // empty: part of a voice, not read
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("storePoints");

    using B = QMessageBox;
    const QString edited = QStringLiteral("Edited");
    const QStringList none;
    // Every row starts comparing an edited voice: the window and the instrument on "Source".
    for (const char* kind : {"normal", "drum", "board"}) {
        const QString stored = place(bankOf(QString::fromLatin1(kind)), kSource);
        QTest::addRow("COMPARE off, a %s voice: the edit sent", kind)
            << "" << "COMPARE off" << kind << false << QList<int>{} << true << false << edited
            << false << edited << none << stored;
        // The paste forgot the stored voice; the instrument still needs the edit.
        QTest::addRow("COMPARE off, the compared %s voice pasted over: the edit sent", kind)
            << "paste over" << "COMPARE off" << kind << false << QList<int>{} << true << false
            << edited << false << edited << none << "none";
        QTest::addRow("File > New, a %s voice, No, Cancel at the library's question: sent", kind)
            << "" << "File > New" << kind << true << QList<int>{B::No, B::Cancel} << true << false
            << edited << false << edited << none << stored;
    }
    // Its siblings: the compared voice initialized, or received over.
    QTest::addRow("COMPARE off, the compared voice initialized: the edit sent")
        << "Initialize of its own voice" << "COMPARE off" << "normal" << false
        << QList<int>{B::Yes} << true << false << edited << false << edited << none << "none";
    QTest::addRow("COMPARE off, a bank received over the compared voice: the edit sent")
        << "tool bar's Receive" << "COMPARE off" << "normal" << false << QList<int>{} << true
        << false << edited << false << edited << none << "none";
    const QString stored = place(0, kSource);
    QTest::addRow("File > Open, No, Cancel at the library's question: sent")
        << "" << "File > Open" << "normal" << true << QList<int>{B::No, B::Cancel} << true << false
        << edited << false << edited << none << stored;
    QTest::addRow("File > Open, Cancel at the store question: sent")
        << "" << "File > Open" << "normal" << false << QList<int>{B::Cancel} << true << false
        << edited << false << edited << none << stored;
    QTest::addRow("library voice opened, Cancel: sent")
        << "" << "library voice opened" << "normal" << false << QList<int>{B::Cancel} << true
        << false << edited << false << edited << none << stored;
    // New and Open go on: the window shows the new voice, the instrument keeps the edit (sent
    // when compare mode was left; neither sends its own voice), never the compared voice.
    QTest::addRow("File > New, No, No: the new voice, the instrument on the edit")
        << "" << "File > New" << "normal" << true << QList<int>{B::No, B::No} << true << false
        << "Init Voice" << false << edited << none << "none";
    QTest::addRow("File > Open, No, No: the opened voice, the instrument on the edit")
        << "" << "File > Open" << "normal" << true << QList<int>{B::No, B::No} << true << false
        << "From File" << false << edited << none << place(kFirst, kFirst);
    // A send back that cannot go out says so.
    QTest::addRow("COMPARE off without an output port: said")
        << "" << "COMPARE off" << "normal" << false << QList<int>{} << false << false << edited
        << false << "Source" << QStringList{kPortsNotSetUp, kComparedVoiceKept} << stored;
    QTest::addRow("File > New without an output port, Cancel: said")
        << "" << "File > New" << "normal" << false << QList<int>{B::Cancel} << false << false
        << edited << false << "Source" << QStringList{kPortsNotSetUp, kComparedVoiceKept}
        << stored;
    // Nor one that the person stops (the progress window closed): the instrument holds part of
    // a voice, and the editor says which.
    QTest::addRow("COMPARE off, the send stopped: said")
        << "" << "COMPARE off" << "normal" << false << QList<int>{} << true << true << edited
        << false << "" << QStringList{kComparedVoiceKept} << stored;
    QTest::addRow("File > New, the send back stopped, Cancel: said")
        << "" << "File > New" << "normal" << false << QList<int>{B::Cancel} << true << true
        << edited << false << "" << QStringList{kComparedVoiceKept} << stored;
    QTest::addRow("COMPARE on again, the compared voice's send stopped: said")
        << "COMPARE off" << "COMPARE on" << "normal" << false << QList<int>{} << true << true
        << edited << false << "" << QStringList{kComparedVoicePart} << stored;
    // A project saved in the middle of a session goes on comparing.
    QTest::addRow("a project saved: still comparing")
        << "" << "project saved" << "normal" << false << QList<int>{} << true << false << "Source"
        << true << "Source" << none << stored;
    // Board voices: the window shows the voice's own native values, and back from an audition
    // the edit buffer goes whole, its native block at the instrument's size, before the value
    // the person set.
    for (const char* board : {"B1", "B3", "B7"}) {
        QTest::addRow("a native value set after an audition, a %s voice: the edit sent whole",
                      board)
            << "" << "a native value set" << QStringLiteral("board %1").arg(QLatin1String(board))
            << false << QList<int>{} << true << false << edited << false << edited << none
            << place(kBoardBank, kSource);
    }
}

void TestKeepingTheEdit::theInstrumentPlaysWhatTheWindowShows()
{
    QFETCH(QString, before);
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(bool, libraryModified);
    QFETCH(QList<int>, answers);
    QFETCH(bool, portChosen);
    QFETCH(bool, stopped);
    QFETCH(QString, window);
    QFETCH(bool, comparing);
    QFETCH(QString, instrument);
    QFETCH(QStringList, notices);
    QFETCH(QString, storePoints);
    const short bank = bankOf(kind);
    const QString board = boardOf(kind);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(board.isEmpty() || session.makeBoardVoices(board));
    // A native value is set as the first change after an audition; every other path starts
    // comparing.
    const bool nativeValue = path == QLatin1String("a native value set");
    QVERIFY(session.prepare(bank, nativeValue ? QStringLiteral("auditioning")
                                              : QStringLiteral("comparing")));
    session.data().setVoiceLibraryDirty(libraryModified);
    if (!board.isEmpty()) {
        // The window shows the voice's own native values, not the board's defaults.
        QCOMPARE(session.windowNative().toHex(' '), session.storedNative(kSource).toHex(' '));
        // The instrument's native block holds other values, which the edit buffer sent back
        // replaces: a real instrument's one edit buffer holds the auditioned voice whole, the
        // simulated one keeps each voice kind's blocks.
        QByteArray own = session.instrument().EditBlock(0, QByteArray::fromHex("4c2000"));
        for (char& byte : own)
            byte = char((byte + 0x11) & 0x7F);
        QVERIFY(session.instrument().SetEditBlock(0, QByteArray::fromHex("4c2000"), own));
    }

    FakeDialogs boxes;
    for (const int answer : answers)
        boxes.answers << QMessageBox::StandardButton(answer);
    if (before == QLatin1String("paste over")) {
        QVERIFY(session.data().copyToClipboard(bank, kOther, kOther, nullptr));
        QVERIFY(session.data().pasteFromClipboard(bank, kSource));
    } else if (!before.isEmpty()) {
        QVERIFY(runPath(session, before, bank, boxes));
        UiRig::flush();
    }
    session.selectPorts(portChosen);
    std::unique_ptr<SendStopper> stopper(stopped ? new SendStopper : nullptr);
    session.instrument().ClearTraffic();
    // The first value of the board's native values (B1's unison switch).
    static const QHash<QString, QString> natives{
        {QStringLiteral("XPB300-B1"), QStringLiteral("00kPluginNativeB1/kPlgNtvB1UnisonSw")},
        {QStringLiteral("XPB300-B3"), QStringLiteral("00kPluginNativeB3/kPlgNtvB3NoteSel1")},
        {QStringLiteral("XPB300-B7"), QStringLiteral("00kPluginNativeB7/kPlgNtvB7FilterEQDepth")}};
    if (nativeValue) {
        session.setParameter(natives.value(board), 1, 0);
    } else if (path == QLatin1String("project saved")) {
        QByteArray project;
        onHostThread([&] {
            QDataStream out(&project, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_3_3);
            session.console()->MAPI_saveViaStream(out);
        });
        QVERIFY(!project.isEmpty());
    } else {
        QVERIFY(runPath(session, path, bank, boxes));
    }
    UiRig::flush();
    if (stopper)
        QCOMPARE(stopper->stopped, 1);

    QCOMPARE(session.windowVoice(), window);
    QCOMPARE(session.data().compareMode(), comparing);
    if (!instrument.isEmpty())
        QVERIFY2(session.instrumentGets(instrument), qPrintable(session.instrumentVoice()));
    QStringList said;
    for (const ShownMessage& notice : boxes.notices)
        said << notice.text;
    QCOMPARE(said, notices);
    QCOMPARE(session.storePoints(), storePoints);
    // What went out was sent whole: the instrument took every message, and a board voice's
    // native values are the ones the window shows.
    QCOMPARE(session.refusedByInstrument(), QStringList());
    if (!board.isEmpty()) {
        QCOMPARE(session.controller().GetPlugInBoardData(
                     session.controller().GetSelectedPlugInBoardNo())->name, board);
        QCOMPARE(session.instrumentNative().toHex(' '), session.windowNative().toHex(' '));
    }
}

// After a person's input: what reached the instrument, the voice the window and the instrument's
// edit buffer hold, and the switch clicked (if one was) toggled.
static void reachedItsControl(EditorSession& session, const QString& heard, const QString& voice,
                              const QAbstractButton* button, bool checked)
{
    QTRY_COMPARE_WITH_TIMEOUT(session.instrumentHeard(), heard, kCapMs);
    QCOMPARE(session.windowVoice(), voice);
    QCOMPARE(session.instrumentVoice(), voice);
    if (button)
        QCOMPARE(button->isChecked(), !checked);
}

// Back from an audition, the first press in an editor window sends the edit buffer (the window
// changed), and the press and its release still reach the control: a key sounds and ends, a
// switch toggles, the name field opens for the name typed. Before, the send's progress window
// took the release (the note hung) or the focus (the name field closed at once).
void TestKeepingTheEdit::aPressAfterAnAuditionReachesItsControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("control"); // its object name, or "keyboard": note 65 pressed there
    QTest::addColumn<QString>("typed");   // typed after the click, ended by Return
    QTest::addColumn<QString>("heard");   // what reaches the instrument after the audition
    QTest::addColumn<QString>("voice");   // what the window and the instrument's edit buffer hold

    const QString edited = QStringLiteral("Edited");
    const QString note = QStringLiteral("voice, note on 65, note off 65");
    QTest::newRow("a key of the voice edit window's keyboard")
        << "normal" << "keyboard" << "" << note << edited;
    QTest::newRow("a key of the drum key window's keyboard")
        << "drum" << "keyboard" << "" << note << edited;
    QTest::newRow("the PORTAMENTO switch")
        << "normal" << "PortaSwitchNormal" << "" << "voice, change" << edited;
    QTest::newRow("the name field")
        << "normal" << "cNameEditorNormal" << "Pressed" << "voice, change" << "Pressed";
}

void TestKeepingTheEdit::aPressAfterAnAuditionReachesItsControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, heard);
    QFETCH(QString, voice);
    EditorSession session;
    QVERIFY(session.start(addOnFiles() << QStringLiteral(KT_DRUMKEY_ADDON_FILE)));
    QVERIFY(session.prepare(bankOf(kind), QStringLiteral("unstored")));
    const bool drum = kind == QLatin1String("drum");
    QWidget* window = session.openBesideAnAudition(drum);
    QVERIFY(window);

    QWidget* target = EditorSession::control(window, control);
    const bool keyboard = control == QLatin1String("keyboard");
    QVERIFY(target);
    // Note 65: the lower part of its white key.
    const QPoint at = keyboard ? QPoint(265, 28) : target->rect().center();
    auto* button = qobject_cast<QAbstractButton*>(target);
    const bool checked = button && button->isChecked();
    session.instrument().ClearTraffic();
    clickThroughTheWindow(target, at);
    UiRig::flush();
    if (!typed.isEmpty()) {
        QVERIFY2(target->hasFocus(), "the name field is not open for typing");
        for (const QChar character : typed)
            QTest::keyClick(window->window()->windowHandle(), character.toLatin1());
        QTest::keyClick(window->window()->windowHandle(), Qt::Key_Return);
        UiRig::flush();
    }

    reachedItsControl(session, heard, voice, button, checked);
    if (QTest::currentTestFailed())
        return;
    if (keyboard) {
        // The drum key window's keyboard chooses the key pressed: it stays highlighted there.
        const QColor lit(0, 255, 255);
        QCOMPARE(target->grab().toImage().pixelColor(at) == lit, drum);
    }
}

// The Windows menu's shortcuts bring their window up with the keyboard on the control that had
// it there, as a switch of windows (Ctrl+Tab) gives it: the keys that follow reach that control,
// with or without an audition. Before, the window itself took the keyboard, and arrow keys and
// typing did nothing.
void TestKeepingTheEdit::aWindowsMenuShortcutGivesTheKeysToTheWindowsControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("control"); // its object name: it had the keyboard in its window
    QTest::addColumn<Qt::Key>("shortcut"); // with Ctrl: back to the control's window
    QTest::addColumn<QString>("heard");    // what reaches the instrument from the shortcut on

    const struct {
        const char* kind;
        const char* knob;
    } knobs[] = {{"normal", "AmpVolumeNormal"}, {"drum", "AmpVolumeDrum"},
                 {"board", "AmpVolumePlugin"}};
    for (const auto& knob : knobs) {
        QTest::addRow("Ctrl+2, the volume knob of a %s voice, Up", knob.kind)
            << knob.kind << "stored" << knob.knob << Qt::Key_2 << "change";
        QTest::addRow("Ctrl+2 after an audition, the volume knob of a %s voice, Up", knob.kind)
            << knob.kind << "auditioning" << knob.knob << Qt::Key_2 << "voice, change";
    }
    QTest::addRow("Ctrl+1, the library's list, Down")
        << "normal" << "stored" << "voiceList" << Qt::Key_1 << "";
}

void TestKeepingTheEdit::aWindowsMenuShortcutGivesTheKeysToTheWindowsControl()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(QString, control);
    QFETCH(Qt::Key, shortcut);
    QFETCH(QString, heard);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(bankOf(kind), state));
    const bool library = shortcut == Qt::Key_1;
    QWidget* window = session.libraryWindow();
    if (!library)
        session.rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                                VoiceEditModule::kVoiceEditEditor, &window);
    QVERIFY(window);
    QWidget* target = library ? session.libraryList(kFirst) : EditorSession::control(window, control);
    QVERIFY(target);
    // The control has the keyboard, as a click gives it; then the other window is brought up.
    QVERIFY(session.activatePage());
    target->setFocus(Qt::MouseFocusReason);
    QVERIFY(session.pressKey(library ? Qt::Key_2 : Qt::Key_1, Qt::ControlModifier));
    UiRig::flush();
    QVERIFY(!window->isAncestorOf(QApplication::focusWidget()));
    session.instrument().ClearTraffic();

    QVERIFY(session.pressKey(shortcut, Qt::ControlModifier));
    UiRig::flush();
    QCOMPARE(QApplication::focusWidget(), target);
    const int before = library ? session.libraryList(kFirst)->currentIndex().row()
                               : target->property("value").toInt();
    QTest::keyClick(session.rig.page->windowHandle(), library ? Qt::Key_Down : Qt::Key_Up);
    UiRig::flush();
    if (library) {
        QCOMPARE(session.libraryList(kFirst)->currentIndex().row(), before + 1);
    } else {
        QCOMPARE(target->property("value").toInt(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(session.instrumentHeard(), heard, kCapMs);
    }
}

// A voice's send begun by a key (Ctrl+2 turning to the voice edit window after an audition, the
// Down key auditioning the next voice as it is let go) goes out before the input given right
// after it, which reaches its control whole and in its order: a key of the voice edit window's
// keyboard sounds the voice sent and ends, a name typed is the voice's name, a switch changes the
// edit buffer after it. Before, the send's progress window ran its loop for the send and took
// all of it. (A wheel notch takes the same way; the test's platform offers no public way to give
// one as the window system gives it, where a modal loop would block it.)
void TestKeepingTheEdit::inputRightAfterAKeyStartedSendComesAfterIt_data()
{
    QTest::addColumn<QString>("send");  // the key that begins it: "Ctrl+2" or "Down"
    QTest::addColumn<QString>("input"); // given while the send goes out
    QTest::addColumn<QString>("heard"); // what reaches the instrument from the key on
    QTest::addColumn<QString>("voice"); // what the window and the instrument's edit buffer hold

    const QString edited = QStringLiteral("Edited");
    for (const char* send : {"Ctrl+2", "Down"}) {
        QTest::addRow("%s, a key of the keyboard clicked", send)
            << send << "a key clicked" << "voice, note on 65, note off 65" << edited;
        QTest::addRow("%s, a name typed", send)
            << send << "a name typed" << "voice, change" << "Typed";
        QTest::addRow("%s, the PORTAMENTO switch clicked", send)
            << send << "a switch clicked" << "voice, change" << edited;
    }
}

void TestKeepingTheEdit::inputRightAfterAKeyStartedSendComesAfterIt()
{
    QFETCH(QString, send);
    QFETCH(QString, input);
    QFETCH(QString, heard);
    QFETCH(QString, voice);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, QStringLiteral("unstored")));
    QWidget* window = session.openBesideAnAudition(false);
    QVERIFY(window);
    QWindow* page = session.rig.page->windowHandle();
    const auto at = [](QWidget* control, const QPoint& point) {
        return control->mapTo(control->window(), point);
    };
    // The input, right behind the key: it comes while the key's send goes out, as a person's
    // input comes when the send takes its time.
    QWidget* target = nullptr;
    std::function<void()> given;
    if (input == QLatin1String("a key clicked")) {
        target = EditorSession::control(window, QStringLiteral("keyboard"));
        QVERIFY(target);
        // Note 65: the lower part of its white key.
        const QPoint point = at(target, QPoint(265, 28));
        given = [page, point] {
            QTest::mousePress(page, Qt::LeftButton, {}, point);
            QTest::mouseRelease(page, Qt::LeftButton, {}, point);
        };
    } else if (input == QLatin1String("a name typed")) {
        target = EditorSession::control(window, QStringLiteral("cNameEditorNormal"));
        QVERIFY(target);
        const QPoint point = at(target, target->rect().center());
        given = [page, point] {
            QTest::mouseClick(page, Qt::LeftButton, {}, point);
            for (const char character : {'T', 'y', 'p', 'e', 'd'})
                QTest::keyClick(page, character);
            QTest::keyClick(page, Qt::Key_Return);
        };
    } else {
        target = EditorSession::control(window, QStringLiteral("PortaSwitchNormal"));
        QVERIFY(target);
        const QPoint point = at(target, target->rect().center());
        given = [page, point] { QTest::mouseClick(page, Qt::LeftButton, {}, point); };
    }
    auto* button = qobject_cast<QAbstractButton*>(target);
    const bool checked = button && button->isChecked();
    session.instrument().ClearTraffic();
    {
        const bool down = send == QLatin1String("Down");
        // The library auditions the voice chosen by a key at the key's release.
        const InputBehind behind(InputBehind::key(down ? Qt::Key_Down : Qt::Key_2, down), given);
        QTest::keyClick(page, down ? Qt::Key_Down : Qt::Key_2,
                        down ? Qt::NoModifier : Qt::ControlModifier);
        UiRig::flush();
    }

    reachedItsControl(session, heard, voice, button, checked);
}

// A key of the voice edit window's or the drum key window's keyboard held while another voice
// replaces the one it sounds (Ctrl+E opening the library's chosen voice, Ctrl+Z comparing): its
// note ends before that voice goes out, and its release later ends it once more. Before, the
// voice went out first, sent at once inside the press, and the note sounded into it.
void TestKeepingTheEdit::aHeldKeyEndsBeforeTheVoiceThatReplacesItsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("voice"); // what the instrument's edit buffer holds after the path

    QTest::newRow("Ctrl+E, the voice edit window's keyboard")
        << "normal" << "stored" << "Ctrl+E" << "Opened";
    QTest::newRow("Ctrl+Z, the voice edit window's keyboard")
        << "normal" << "unstored" << "Ctrl+Z" << "Source";
    QTest::newRow("Ctrl+Z, the drum key window's keyboard")
        << "drum" << "unstored" << "Ctrl+Z" << "Source";
}

void TestKeepingTheEdit::aHeldKeyEndsBeforeTheVoiceThatReplacesItsOwn()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(QString, path);
    QFETCH(QString, voice);
    EditorSession session;
    QVERIFY(session.start(addOnFiles() << QStringLiteral(KT_DRUMKEY_ADDON_FILE)));
    QVERIFY(session.prepare(bankOf(kind), state));
    // The voice Ctrl+E opens: chosen in the library (Monitor off, nothing sent).
    QVERIFY(session.clickVoice(kFirst, kOpened, false));
    const bool drum = kind == QLatin1String("drum");
    QWidget* window = drum
        ? session.rig.open(DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor)
        : session.rig.open(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor);
    QVERIFY(window);
    QVERIFY(session.activatePage());
    QWidget* keyboard = EditorSession::control(window, QStringLiteral("keyboard"));
    QVERIFY(keyboard);
    QWindow* page = session.rig.page->windowHandle();
    const QPoint key = keyboard->mapTo(keyboard->window(), QPoint(265, 28));
    session.instrument().ClearTraffic();
    QTest::mousePress(page, Qt::LeftButton, {}, key);
    QTest::keyClick(page, path == QLatin1String("Ctrl+E") ? Qt::Key_E : Qt::Key_Z,
                    Qt::ControlModifier);
    UiRig::flush();
    QVERIFY(session.instrumentGets(voice));
    QTest::mouseRelease(page, Qt::LeftButton, {}, key);
    UiRig::flush();
    QCOMPARE(session.instrumentHeard(),
             QStringLiteral("note on 65, note off 65, voice, note off 65"));
}

// The paths that leave the instrument on another voice than the window's without sending it
// there (New, Open, a restart, a change that could not go out, a send back refused), and the
// ways out of an audition that the person takes without turning to another window (Monitor
// switched off from the tool bar or in the import window, the import or library window closed,
// the session ended, the auditioned voice stored over). Right after the path the instrument
// holds the voice of the row (empty: not read); a way out has sent it at once, before any
// further input is handled, since a musician may play the instrument's own keys next, which no
// guard of the editor sees. After the first change of the edit buffer the instrument holds the
// window's voice: that change went out after the edit buffer whole, not alone; the notices are
// those said by then. A session ended takes no change.
void TestKeepingTheEdit::theFirstChangeLandsInTheVoiceTheWindowShows_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("before");     // a step taken first: a paste over the edit's place,
                                             // or the host's recall of the edit buffer
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("window");     // the voice the window shows after the path (empty:
                                             // the one a first session begins with)
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("afterwards"); // the voice the instrument holds after the path
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<bool>("atOnce");        // sent at once, before any further input

    const QStringList none;
    const QString recall = QStringLiteral("host's total recall of Current");
    for (const char* kind : {"normal", "drum", "board"}) {
        // Nothing is sent at New and Open: the instrument keeps the edit's voice until then.
        QTest::addRow("File > New over a stored %s voice", kind)
            << "stored" << "" << "File > New" << kind << "Init Voice" << false << "Source" << none
            << false;
        QTest::addRow("File > Open over a stored %s voice", kind)
            << "stored" << "" << "File > Open" << kind << "From File" << false << "Source" << none
            << false;
        // The next session's instrument holds a voice of its own.
        QTest::addRow("a restart, an unstored %s voice whose place was pasted over", kind)
            << "unstored" << "paste over" << "restart" << kind << "Edited" << true << "" << none
            << false;
        // The name changed with no output port; a second change says nothing more.
        QTest::addRow("a %s voice changed with no output port, then the port back", kind)
            << "unstored" << "" << "changes without an output port" << kind << "Renamed" << true
            << "Edited" << QStringList{kChangesStayHere} << false;
        QTest::addRow("COMPARE off refused with no output port, a %s voice, then the port back",
                      kind)
            << "comparing" << "" << "COMPARE off without an output port" << kind << "Edited"
            << true << "Source" << QStringList{kPortsNotSetUp, kComparedVoiceKept} << false;
    }
    for (const char* kind : {"normal", "board"}) {
        QTest::addRow("a restart, a %s voice received from the instrument", kind)
            << "unstored" << recall << "restart" << kind << "Edited" << true << "" << none
            << false;
    }
    // Every way out of an audition, a library voice's (Heard, Monitor on from the tool bar) or an
    // import voice's (the import window's Monitor on, its file's first voice chosen), while a
    // voice of each kind is edited.
    struct WayOut {
        const char* before;
        const char* path;
    };
    const WayOut waysOut[] = {
        {"", "Monitor off"},
        {"an import voice auditioned", "Monitor off"},
        {"an import voice auditioned", "Monitor off in the import window"},
        {"an import voice auditioned, then Heard clicked", "Monitor off in the import window"},
        {"an import voice auditioned", "the import window closed"},
        {"", "the library window closed"},
        {"", "the session ended"},
        {"an import voice auditioned", "the session ended"},
        {"", "the plug-in disconnected"},
    };
    for (const char* kind : {"normal", "drum", "board"}) {
        for (const WayOut& way : waysOut) {
            QTest::addRow("%s%s%s, a %s voice edited: sent at once", way.before,
                          *way.before ? ", then " : "", way.path, kind)
                << "auditioning" << way.before << way.path << kind << "Edited" << true << "Edited"
                << none << true;
        }
    }
    // In a first session the edit was never sent whole nor stored: a way out sends it all the
    // same.
    for (const WayOut& way : waysOut) {
        QTest::addRow("a first session, %s%s%s: sent at once", way.before,
                      *way.before ? ", then " : "", way.path)
            << "first session, auditioning" << way.before << way.path << "normal" << "Edited"
            << true << "Edited" << none << true;
    }
    // The library window shows no board banks.
    for (const char* kind : {"normal", "drum"}) {
        QTest::addRow("the auditioned %s voice stored over, then clicked again", kind)
            << "auditioning" << "" << "Store over the auditioned voice" << kind << "Edited"
            << false << "Edited" << none << false;
    }
}

void TestKeepingTheEdit::theFirstChangeLandsInTheVoiceTheWindowShows()
{
    QFETCH(QString, state);
    QFETCH(QString, before);
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QString, window);
    QFETCH(bool, modified);
    QFETCH(QString, afterwards);
    QFETCH(QStringList, notices);
    QFETCH(bool, atOnce);
    const short bank = bankOf(kind);
    auto session = std::make_unique<EditorSession>();
    QVERIFY(session->start(addOnFiles()));
    QVERIFY(session->prepare(bank, state));
    FakeDialogs boxes;
    QWidget* import = nullptr;
    if (before == QLatin1String("paste over")) {
        QVERIFY(session->data().copyToClipboard(bank, kOther, kOther, nullptr));
        QVERIFY(session->data().pasteFromClipboard(bank, kSource));
    } else if (before.startsWith(QLatin1String("an import voice auditioned"))) {
        // The library file's first voice, chosen in the import window with its Monitor on.
        import = session->openImport(boxes);
        QVERIFY(import);
        auto* monitor = import->findChild<QCheckBox*>(QStringLiteral("MonitorCheck"));
        QVERIFY(monitor);
        monitor->click();
        QVERIFY(session->instrumentGets(QStringLiteral("From File")));
        if (before.endsWith(QLatin1String("Heard clicked"))) {
            QVERIFY(session->clickVoice(kFirst, kHeard, false));
            QVERIFY(session->instrumentGets(QStringLiteral("Heard")));
        }
    } else if (!before.isEmpty()) {
        QVERIFY(runPath(*session, before, bank, boxes));
    }
    UiRig::flush();

    if (path == QLatin1String("restart")) {
        const QByteArray project = session->saveProject();
        QVERIFY(!project.isEmpty());
        session.reset();
        session = std::make_unique<EditorSession>();
        QVERIFY(session->start(addOnFiles(), project));
    } else if (path == QLatin1String("Monitor off")) {
        session->toolButton("MonitorButton")->click();
        QVERIFY(!session->data().monitorMode());
    } else if (path == QLatin1String("Monitor off in the import window")) {
        import->findChild<QCheckBox*>(QStringLiteral("MonitorCheck"))->click();
    } else if (path == QLatin1String("the import window closed")) {
        import->findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    } else if (path == QLatin1String("the library window closed")) {
        auto* frame = qobject_cast<QMdiSubWindow*>(session->libraryWindow()->parentWidget());
        QVERIFY(frame);
        frame->close();
    } else if (path == QLatin1String("the session ended")) {
        // As the host ends every session (quit, its window closed, Ctrl+C, SIGTERM): the page
        // removed, then the plug-in disconnected; the instrument's ports close after that.
        session->end();
    } else if (path == QLatin1String("the plug-in disconnected")) {
        // A host that disconnects with the page still up: the windows do not close first.
        QCOMPARE(session->rig.shell.component->HXDisconnect(), KtResult::Ok);
    } else if (path == QLatin1String("Store over the auditioned voice")) {
        // A click on the edit's own place auditions its stored voice; Store (and Return) puts
        // the edit there, and a click on that place then auditions what it holds now.
        QVERIFY(session->clickVoice(bank, kSource, false));
        QVERIFY(session->instrumentGets(QStringLiteral("Source")));
        {
            ModalWatch watch(storeDialogAnswer(true));
            session->toolButton("StoreButton")->click();
            UiRig::flush();
            QCOMPARE(watch.seen, QStringList{QStringLiteral("StoreDialog")});
        }
        QCOMPARE(session->libraryVoice(bank, kSource), QStringLiteral("Edited"));
        QVERIFY(session->clickVoice(bank, kSource, false));
    } else if (path == QLatin1String("changes without an output port")) {
        session->selectPorts(false);
        int type = 0;
        QString typeName;
        session->data().getEditVoiceType(type, typeName);
        session->data().setEditVoiceName(QStringLiteral("Renamed"), type);
        QVERIFY(session->changeVolume());
        UiRig::flush();
        QVERIFY(boxes.withdrawn.isEmpty());
        session->selectPorts(true);
        UiRig::flush();
        // The port is back: the notice that changes stay here goes.
        QCOMPARE(boxes.withdrawn, QStringList{kChangesStayHere});
    } else if (path == QLatin1String("COMPARE off without an output port")) {
        session->selectPorts(false);
        QVERIFY(runPath(*session, QStringLiteral("COMPARE off"), bank, boxes));
        UiRig::flush();
        session->selectPorts(true);
    } else {
        QVERIFY(runPath(*session, path, bank, boxes));
    }
    if (atOnce)
        QCOMPARE(session->instrumentVoice(), afterwards);
    // Nothing changes the edit buffer of a session ended.
    if (path == QLatin1String("the session ended")
        || path == QLatin1String("the plug-in disconnected"))
        return;
    if (atOnce) {
        // What the instrument holds, as the host reads it back: its edit buffer received into
        // the window is the window's own voice, of the window's kind.
        int type = 0, typeBefore = 0;
        QString typeName;
        session->data().getEditVoiceType(typeBefore, typeName);
        QVERIFY(session->recall(QStringLiteral("Current")));
        UiRig::flush();
        session->data().getEditVoiceType(type, typeName);
        QCOMPARE(session->windowVoice(), window);
        QCOMPARE(type, typeBefore);
    }
    UiRig::flush();
    QCOMPARE(session->windowVoice(), window);
    QCOMPARE(session->data().isEditBufferDirty(), modified);
    if (!afterwards.isEmpty())
        QVERIFY2(session->instrumentGets(afterwards), qPrintable(session->instrumentVoice()));

    QVERIFY(session->changeVolume());
    UiRig::flush();
    QVERIFY2(session->instrumentGets(window), qPrintable(session->instrumentVoice()));
    QStringList said;
    for (const ShownMessage& notice : boxes.notices)
        said << notice.text;
    QCOMPARE(said, notices);
    QVERIFY(boxes.messages.isEmpty());
}

// The one model of what the instrument holds, against every path that writes the edit buffer, a
// library place or the port, in the states a person leaves it in (auditioning: Monitor on and
// voice Heard clicked through the window; comparing; a first session; an edit stored or not).
// After the path the instrument holds the row's voice (empty: not read), and then one message
// that assumes the edit buffer goes out: a parameter change, or a note of the voice edit
// window's keyboard clicked as a person clicks it. The instrument hears the edit buffer whole
// before that message exactly when it did not hold it, and holds the window's voice afterwards:
// never the auditioned voice again, never a change or a note landing in another voice.
void TestKeepingTheEdit::theEditGoesWholeBeforeAChangeOrANote_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("window");     // the voice the window shows after the path (empty:
                                             // the one a first session begins with)
    QTest::addColumn<QString>("afterwards"); // the voice the instrument holds after the path;
                                             // "its new voice": the one the place Heard holds now
    QTest::addColumn<QString>("message");    // "change" or "note"
    QTest::addColumn<bool>("editFirst");     // the edit buffer sent whole before the message

    struct Row {
        const char* state;
        const char* path;
        const char* window;
        const char* afterwards;
        bool editFirst;
    };
    const Row rows[] = {
        // Back from an audition by the keyboard: the edit buffer went with the window change,
        // and the keys' releases audition nothing again.
        {"auditioning", "Ctrl+Tab to the voice edit window", "Edited", "Edited", false},
        {"auditioning", "Ctrl+Shift+Tab to the voice edit window", "Edited", "Edited", false},
        // The auditioned place written over, then clicked again: its new voice is sent.
        {"auditioning", "a paste over Heard, then Heard clicked again", "Edited", "its new voice",
         true},
        {"auditioning", "Initialize of Heard, then Heard clicked again", "Edited", "its new voice",
         true},
        {"auditioning", "a bank received over Heard, then Heard clicked again", "Edited",
         "its new voice", true},
        {"auditioning", "File > New, then Heard clicked again", "Init Voice", "its new voice",
         true},
        {"auditioning", "File > Open, then Heard clicked again", "From File", "its new voice",
         true},
        // The output port removed and chosen again: what the instrument holds is unknown.
        {"auditioning", "the output port removed and chosen again", "Edited", "Heard", true},
        {"unstored", "the output port removed and chosen again", "Edited", "Edited", true},
        {"unstored", "a change with no output port, then the port back", "Edited", "Edited", true},
        // Nothing sent yet: a first session, a restart (stored or not), New, Open.
        {"first session", "nothing", "", "", true},
        {"unstored", "a restart", "Edited", "", true},
        {"stored", "a restart", "Source", "", true},
        {"stored", "File > New", "Init Voice", "Source", true},
        {"stored", "File > Open", "From File", "Source", true},
        // Ways back that sent the edit buffer whole: nothing more before the message.
        {"stored", "library voice opened", "Opened", "Opened", false},
        {"comparing", "COMPARE off", "Edited", "Edited", false},
        {"auditioning", "Monitor off", "Edited", "Edited", false},
        {"unstored", "nothing", "Edited", "Edited", false},
    };
    for (const Row& row : rows) {
        for (const char* message : {"change", "note"}) {
            QTest::addRow("%s, %s: a %s", row.state, row.path, message)
                << row.state << row.path << row.window << row.afterwards << message
                << row.editFirst;
        }
    }
}

void TestKeepingTheEdit::theEditGoesWholeBeforeAChangeOrANote()
{
    QFETCH(QString, state);
    QFETCH(QString, path);
    QFETCH(QString, window);
    QFETCH(QString, afterwards);
    QFETCH(QString, message);
    QFETCH(bool, editFirst);
    const short bank = kFirst;
    auto session = std::make_unique<EditorSession>();
    QVERIFY(session->start(addOnFiles()));
    const bool auditioning = state == QLatin1String("auditioning");
    // A first session is left as it began: nothing opened, received or changed.
    if (state != QLatin1String("first session"))
        QVERIFY(session->prepare(bank, auditioning ? QStringLiteral("unstored") : state));
    FakeDialogs boxes;
    // The library and the voice edit window side by side, so that each click lands in the
    // window it is meant for; the page is the active window, as a person's.
    const auto arrange = [](EditorSession& s) {
        s.rig.page->resize(1400, 900);
        QWidget* libraryFrame = s.libraryWindow()->parentWidget();
        libraryFrame->move(0, 0);
        QWidget* voiceEdit = nullptr;
        s.rig.server()->CS_isEditorOpened(VoiceEditModule::guid, VoiceEditModule::kVoiceEditEditor,
                                          &voiceEdit);
        if (voiceEdit)
            voiceEdit->parentWidget()->move(libraryFrame->width(), 0);
        return voiceEdit && s.activatePage();
    };
    QVERIFY(arrange(*session));
    if (auditioning) {
        // Monitor on and Heard clicked through the window: the library is the active window.
        session->toolButton("MonitorButton")->click();
        QTreeWidget* list = session->libraryList(kFirst);
        QVERIFY(list && list->topLevelItem(kHeard));
        clickThroughTheWindow(list->viewport(),
                              list->visualItemRect(list->topLevelItem(kHeard)).center());
        QVERIFY(session->instrumentGets(QStringLiteral("Heard")));
        UiRig::flush();
        QVERIFY(session->activatePage());
        QCOMPARE(session->rig.workspace()->activeSubWindow()->widget(), session->libraryWindow());
    }

    const QString clickedAgain = QStringLiteral(", then Heard clicked again");
    const QString written = path.endsWith(clickedAgain) ? path.chopped(clickedAgain.size()) : path;
    boxes.answers << QMessageBox::No << QMessageBox::No;
    if (path.startsWith(QLatin1String("Ctrl+"))) {
        const Qt::KeyboardModifiers modifiers = path.startsWith(QLatin1String("Ctrl+Shift"))
            ? Qt::ControlModifier | Qt::ShiftModifier
            : Qt::ControlModifier;
        QVERIFY(session->pressKey(Qt::Key_Tab, modifiers));
        UiRig::flush();
        QWidget* voiceEdit = nullptr;
        session->rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                                 VoiceEditModule::kVoiceEditEditor, &voiceEdit);
        QCOMPARE(session->rig.workspace()->activeSubWindow()->widget(), voiceEdit);
    } else if (written == QLatin1String("a paste over Heard")) {
        QVERIFY(session->data().copyToClipboard(kFirst, kOpened, kOpened, nullptr));
        QVERIFY(session->data().pasteFromClipboard(kFirst, kHeard));
    } else if (written == QLatin1String("Initialize of Heard")) {
        boxes.answers = {QMessageBox::Yes};
        QAction* item = session->menuItem(QStringLiteral("&Edit"), QStringLiteral("&Initialize"));
        QVERIFY(item && item->isEnabled());
        item->trigger();
    } else if (written == QLatin1String("a bank received over Heard")) {
        QVERIFY(runPath(*session, QStringLiteral("tool bar's Receive"), bank, boxes));
    } else if (written == QLatin1String("the output port removed and chosen again")) {
        session->selectPorts(false);
        UiRig::flush();
        session->selectPorts(true);
    } else if (written == QLatin1String("a change with no output port, then the port back")) {
        session->selectPorts(false);
        QVERIFY(session->changeVolume());
        UiRig::flush();
        session->selectPorts(true);
    } else if (written == QLatin1String("a restart")) {
        const QByteArray project = session->saveProject();
        QVERIFY(!project.isEmpty());
        session.reset();
        session = std::make_unique<EditorSession>();
        QVERIFY(session->start(addOnFiles(), project));
        QVERIFY(arrange(*session));
    } else if (written == QLatin1String("Monitor off")) {
        session->toolButton("MonitorButton")->click();
    } else if (written != QLatin1String("nothing")) {
        QVERIFY(runPath(*session, written, bank, boxes));
    }
    UiRig::flush();
    if (written != path) {
        QVERIFY(session->clickVoice(kFirst, kHeard, false));
        UiRig::flush();
    }
    if (window.isEmpty())
        window = session->windowVoice();
    QVERIFY(!window.isEmpty());
    QCOMPARE(session->windowVoice(), window);
    const QString held = afterwards == QLatin1String("its new voice")
        ? session->libraryVoice(kFirst, kHeard)
        : afterwards;
    QVERIFY(held != QLatin1String("Heard") || afterwards == held);
    if (!held.isEmpty())
        QVERIFY2(session->instrumentGets(held), qPrintable(session->instrumentVoice()));

    session->instrument().ClearTraffic();
    QString heard;
    if (message == QLatin1String("change")) {
        QVERIFY(session->changeVolume());
        heard = QStringLiteral("change");
    } else {
        QWidget* voiceEdit = nullptr;
        session->rig.server()->CS_isEditorOpened(VoiceEditModule::guid,
                                                 VoiceEditModule::kVoiceEditEditor, &voiceEdit);
        QWidget* keys = nullptr;
        for (QWidget* child : voiceEdit ? voiceEdit->findChildren<QWidget*>() : QList<QWidget*>{})
            if (child->isVisible() && child->inherits("CKeyboard"))
                keys = child;
        QVERIFY(keys);
        // Note 65: the lower part of its white key.
        clickThroughTheWindow(keys, QPoint(265, 28));
        heard = QStringLiteral("note on 65, note off 65");
    }
    UiRig::flush();
    if (editFirst)
        heard.prepend(QStringLiteral("voice, "));
    QTRY_COMPARE_WITH_TIMEOUT(session->instrumentHeard(), heard, kCapMs);
    QCOMPARE(session->instrumentVoice(), window);
    // Every system exclusive message went in whole (the simulated instrument records notes as
    // messages it does not take).
    QStringList refused = session->refusedByInstrument();
    refused.removeIf([](const QString& message) { return !message.startsWith(QLatin1String("f0")); });
    QCOMPARE(refused, QStringList());
}

// ---------------------------------------------------------------------------------------------
// Every action while auditioning

namespace {

// The actions a person can take from the menu bar and the main tool bar, as the rows of the
// table below name them: "&File > &New" (a menu's item, as shown when the menu opens) and
// "tool bar's ReceiveButton" (a button by its object name).
QStringList registeredActions(const EditorSession& session)
{
    QStringList actions;
    for (QAction* menu : session.rig.menuBar()->actions()) {
        QMenu* popup = menu->menu();
        if (!popup)
            continue;
        emit popup->aboutToShow();
        for (QAction* item : popup->actions()) {
            if (!item->isSeparator() && item->isVisible() && !item->text().isEmpty())
                actions << menu->text() + QStringLiteral(" > ") + item->text();
        }
    }
    for (QToolButton* button : session.rig.page->findChildren<QToolButton*>()) {
        if (!button->objectName().isEmpty() && button->isVisible())
            actions << QStringLiteral("tool bar's ") + button->objectName();
    }
    return actions;
}

// Every action of the menus and the tool bar, and the ways of the library window, the import
// window, Setup and the receive that the menus do not name, while a library voice (Heard) is
// auditioned over an edit: whether the edit goes back to the instrument at once (the audition
// ended, or its voice changed or went) or the audition goes on.
struct AuditionAction {
    const char* action;
    bool endsAudition;
};
const AuditionAction kAuditionActions[] = {
    {"&File > &New", true},
    {"&File > &Open Library...", true},
    {"&File > &Save Library", false},
    {"&File > Save Library &As...", false},
    {"&Edit > &Copy", false},
    {"&Edit > &Paste", true},
    {"&Edit > &Initialize", true},
    {"&Edit > Edit...", true},
    {"&Edit > Store", true},
    {"&Edit > Import...", false},
    {"&Edit > Compare", true},
    // Setup's OK chooses the ports anew: what the instrument holds is not known any more.
    {"&Setup > Set&up...", true},
    {"&Setup > Transmit Voice Bulk...", false},
    {"&Setup > Receive Voice Bulk", true},
    {"&Setup > &Monitor", true},
    {"&Windows > Close", true},
    {"&Windows > Close All", true},
    {"&Windows > Library", false},
    {"&Windows > Common", true},
    {"&Help > &About...", false},
    {"tool bar's OpenButton", true},
    {"tool bar's SaveButton", false},
    {"tool bar's SetupButton", true},
    {"tool bar's TransmitButton", false},
    {"tool bar's ReceiveButton", true},
    {"tool bar's LibraryButton", false},
    {"tool bar's ImportButton", false},
    {"tool bar's MonitorButton", true},
    {"tool bar's EditButton", true},
    {"tool bar's StoreButton", true},
    {"tool bar's CompareButton", true},
    {"the library's double click on Heard", true},
    {"the library's Paste over Heard, from the context menu", true},
    {"the library's Initialize of Heard, from the context menu", true},
    {"a Compare refused, the edit never stored", true},
    {"the import window's voice auditioned, then a file that fails to open", true},
    {"Setup: the MIDI Out Port Not Assigned, then chosen again", true},
    {"Setup: another Device No. (the instrument's too)", true},
    // The host's own calls, from its thread: its ports changed (the ports are selected anew, as
    // Setup's OK selects them), and a project loaded into the running editor (the one it saved
    // a moment before: the window shows its edit).
    {"the host's ports changed", true},
    {"the host's project loaded", true},
};
// Registered actions the table does not take, and why.
const char* const kActionsNotTaken[] = {
    "&Help > &Manual...",         // opens the manual in another program
    "tool bar's ScrollLeftButton", // scroll the tool bar
    "tool bar's ScrollRightButton",
};

// Message boxes answered as a person who leaves the edit for the action would: No to storing
// the edit or saving the library, Yes to Initialize, Ok to a notice.
class AnsweringDialogs : public FakeDialogs {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        answers = {text.startsWith(QLatin1String("Initialize")) ? QMessageBox::Yes
                   : buttons.testFlag(QMessageBox::No)          ? QMessageBox::No
                                                                : QMessageBox::Ok};
        return FakeDialogs::message(icon, parent, caption, text, buttons, defaultButton);
    }
};

// The setup dialog's answer: OK as it is, or with its MIDI Out Port or Device No. changed.
std::function<void(QDialog&)> setupAnswer(const std::function<void(QDialog&)>& change)
{
    return [change](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("SetupDialog"))
            return;
        if (change)
            change(dialog);
        if (auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OKButton")))
            ok->click();
    };
}

// Answers every modal dialog an action opens: the store dialog stores, the receive dialog
// receives its first bank, Setup as `setup` says; the rest are closed.
std::function<void(QDialog&)> answerEveryDialog(const std::function<void(QDialog&)>& setup)
{
    return [setup](QDialog& dialog) {
        const QString name = dialog.objectName();
        if (name == QLatin1String("StoreDialog"))
            storeDialogAnswer(true)(dialog);
        else if (name == QLatin1String("ReceiveDialog"))
            receiveFirstBank(dialog);
        else if (name == QLatin1String("SetupDialog"))
            setupAnswer(setup)(dialog);
        else
            dialog.reject();
    };
}

// Input a person gives while a voice's send runs, one of each kind: every button of the tool bar,
// the shortcut of every menu item that has one (named by the item), a library row clicked and
// one double-clicked, the Down key in the library and a wheel notch on the voice edit window's
// volume knob.
const char* const kHeldInputs[] = {
    "tool bar's OpenButton",
    "tool bar's SaveButton",
    "tool bar's SetupButton",
    "tool bar's TransmitButton",
    "tool bar's ReceiveButton",
    "tool bar's LibraryButton",
    "tool bar's ImportButton",
    "tool bar's MonitorButton",
    "tool bar's EditButton",
    "tool bar's StoreButton",
    "tool bar's CompareButton",
    "&File > &New",
    "&File > &Open Library...",
    "&File > &Save Library",
    "&Edit > &Copy",
    "&Edit > &Paste",
    "&Edit > &Initialize",
    "&Edit > Edit...",
    "&Edit > Import...",
    "&Edit > Compare",
    "&Setup > Transmit Voice Bulk...",
    "&Setup > Receive Voice Bulk",
    "&Windows > Close",
    "&Windows > Close All",
    "&Windows > Library",
    "&Windows > Common",
    "the library's row Opened clicked",
    "the library's row Opened double-clicked",
    "the Down key in the library",
    "a wheel notch on the volume knob",
};

// Keys the window system held, handed over to the window in one go: the modifiers and the key
// pressed, the key and the modifiers let go, with no round of events between them. A release
// whose window went meanwhile goes to another window of the process, as a window system gives it
// to the window that has the keyboard then: no key stays down for what comes next.
void giveKeys(QWindow* window, QKeyCombination keys)
{
    static const std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[] = {
        {Qt::ControlModifier, Qt::Key_Control},
        {Qt::AltModifier, Qt::Key_Alt},
        {Qt::ShiftModifier, Qt::Key_Shift}};
    const QPointer<QWindow> to(window);
    QWindow elsewhere;
    const auto give = [&](QEvent::Type type, int key, Qt::KeyboardModifiers held) {
        qt_handleKeyEvent(to ? to.data() : &elsewhere, type, key, held);
    };
    Qt::KeyboardModifiers held;
    for (const auto& [modifier, key] : modifierKeys) {
        if (keys.keyboardModifiers() & modifier) {
            held |= modifier;
            give(QEvent::KeyPress, key, held);
        }
    }
    give(QEvent::KeyPress, keys.key(), held);
    give(QEvent::KeyRelease, keys.key(), held);
    for (const auto& [modifier, key] : modifierKeys) {
        if (held & modifier) {
            held &= ~modifier;
            give(QEvent::KeyRelease, key, held);
        }
    }
}

// The held input of a row as the window system gives it to the page's window once it hands it
// over: a click at the control's place, the menu item's keys, a notch on the knob (given to a
// knob that is still there). Null when the control or the menu item is not there, or greyed.
std::function<void()> heldInput(EditorSession& session, const QString& input)
{
    QWidget* top = session.rig.page;
    QWindow* page = top->windowHandle();
    const auto clickOn = [top, page](QWidget* control, const QPoint& at, bool twice) {
        const QPoint inPage = control->mapTo(top, at);
        return std::function<void()>([page, inPage, twice] {
            if (twice)
                QTest::mouseDClick(page, Qt::LeftButton, {}, inPage);
            else
                QTest::mouseClick(page, Qt::LeftButton, {}, inPage);
        });
    };
    const int separator = input.indexOf(QLatin1String(" > "));
    if (input.startsWith(QLatin1String("tool bar's "))) {
        QToolButton* button = session.toolButton(input.mid(11).toLatin1().constData());
        if (!button || !button->isEnabled())
            return {};
        return clickOn(button, button->rect().center(), false);
    }
    if (separator > 0) {
        QAction* item = session.menuItem(input.left(separator), input.mid(separator + 3));
        if (!item || !item->isEnabled() || item->shortcut().isEmpty())
            return {};
        const QKeySequence keys = item->shortcut();
        return [page, keys] { giveKeys(page, keys[0]); };
    }
    QTreeWidget* list = session.libraryList(kFirst);
    if (input.startsWith(QLatin1String("the library's row"))) {
        QTreeWidgetItem* item = list ? list->topLevelItem(kOpened) : nullptr;
        if (!item)
            return {};
        return clickOn(list->viewport(), list->visualItemRect(item).center(),
                       input.endsWith(QLatin1String("double-clicked")));
    }
    if (input == QLatin1String("the Down key in the library")) {
        if (!list)
            return {};
        list->setFocus(Qt::MouseFocusReason);
        return [page] { giveKeys(page, QKeyCombination(Qt::Key_Down)); };
    }
    QWidget* window = nullptr;
    session.rig.server()->CS_isEditorOpened(VoiceEditModule::guid, 1, &window);
    const QPointer<QWidget> knob =
        window ? EditorSession::control(window, QStringLiteral("AmpVolumeNormal")) : nullptr;
    if (input != QLatin1String("a wheel notch on the volume knob") || !knob)
        return {};
    return [knob] {
        if (!knob)
            return;
        const QPointF centre = QRectF(knob->rect()).center();
        QWheelEvent wheel(centre, knob->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &wheel);
    };
}

// The questions and file dialogs at a session's end: each runs its loop, in which the host's end
// goes on, and is closed as the host closes a modal window then (a question with Cancel, else
// No, else Ok; a file dialog without a name).
class ClosedAtTheEnd : public FakeDialogs {
public:
    QMessageBox::StandardButton message(QMessageBox::Icon icon, QWidget* parent,
                                        const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        answers = {buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                   : buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                         : QMessageBox::Ok};
        whileShown = &runItsLoop;
        return FakeDialogs::message(icon, parent, caption, text, buttons, defaultButton);
    }
    QString saveFileName(const QString& start, const QString& filter, const QString& caption,
                         QString* selected) override
    {
        runItsLoop();
        return FakeDialogs::saveFileName(start, filter, caption, selected);
    }
    QString openFileName(const QString& start, const QString& filter, const QString& caption,
                         QString* selected) override
    {
        runItsLoop();
        return FakeDialogs::openFileName(start, filter, caption, selected);
    }

private:
    static void runItsLoop()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

} // namespace

void TestKeepingTheEdit::everyActionOfTheMenusAndTheToolBarHasARow()
{
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QStringList notTaken;
    for (const char* action : kActionsNotTaken)
        notTaken << QString::fromLatin1(action);
    QStringList auditioned = notTaken;
    for (const AuditionAction& row : kAuditionActions)
        auditioned << QString::fromLatin1(row.action);
    QStringList held = notTaken;
    for (const char* input : kHeldInputs)
        held << QString::fromLatin1(input);
    // Every action has its row while auditioning; every tool bar button and menu item with a
    // shortcut its row of input held during a send.
    QStringList withoutARow;
    for (const QString& action : registeredActions(session)) {
        const int separator = action.indexOf(QLatin1String(" > "));
        QAction* item =
            separator > 0 ? session.menuItem(action.left(separator), action.mid(separator + 3))
                          : nullptr;
        const bool givenByAPerson = item ? !item->shortcut().isEmpty()
                                         : action.startsWith(QLatin1String("tool bar's "));
        if (!auditioned.contains(action))
            withoutARow << action;
        if (givenByAPerson && !held.contains(action))
            withoutARow << QStringLiteral("held: ") + action;
    }
    QCOMPARE(withoutARow, QStringList());
}

void TestKeepingTheEdit::everyActionWhileAuditioningEndsItAtOnceOrKeepsIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sentAtOnce"); // the edit goes back at once; else Heard stays

    for (const AuditionAction& row : kAuditionActions) {
        // What goes back is the edit of each kind; an audition that goes on sends nothing.
        for (const char* kind : {"normal", "drum", "board"}) {
            if (!row.endsAudition && qstrcmp(kind, "normal") != 0)
                continue;
            QTest::addRow("%s, a %s voice edited", row.action, kind)
                << QString::fromLatin1(row.action) << kind << row.endsAudition;
        }
    }
}

// Each row starts from an edit ("Edited", from place Source of its kind) and Monitor on with
// Heard clicked in the library, which is the active window. The action runs as the person takes
// it, its questions and dialogs answered; then, with no further input, the instrument holds the
// voice the window shows, or still Heard.
void TestKeepingTheEdit::everyActionWhileAuditioningEndsItAtOnceOrKeepsIt()
{
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(bool, sentAtOnce);
    const short bank = bankOf(kind);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    const bool neverStored = action.startsWith(QLatin1String("a Compare refused"));
    QVERIFY(session.prepare(bank, neverStored ? QStringLiteral("first session, auditioning")
                                              : QStringLiteral("auditioning")));
    AnsweringDialogs boxes;
    auto* libraryFrame = qobject_cast<QMdiSubWindow*>(session.libraryWindow()->parentWidget());
    QVERIFY(libraryFrame);
    session.rig.workspace()->setActiveSubWindow(libraryFrame);
    UiRig::flush();
    QVERIFY(session.instrumentGets(QStringLiteral("Heard")));
    QVERIFY(session.data().copyToClipboard(kFirst, kOpened, kOpened, nullptr));
    // Save is there to take only for a modified library.
    session.data().setVoiceLibraryDirty(true);
    boxes.fileNames << session.libraryFile() << session.files.filePath(QStringLiteral("saved.vxa"));

    QString heldBefore = QStringLiteral("Heard");
    // What the Setup dialog changes before its OK, and how many Setup dialogs were answered: it
    // lives as long as the answers that count them.
    std::function<void(QDialog&)> change;
    int setupsAnswered = 0;
    if (action.startsWith(QLatin1String("Setup: the MIDI Out Port"))) {
        // Not Assigned first; then the instrument's port again.
        change = [&setupsAnswered](QDialog& dialog) {
            auto* out = dialog.findChild<QComboBox*>(QStringLiteral("MIDIOutComboBox"));
            QVERIFY(out);
            const int notAssigned = out->findText(QStringLiteral("Not Assigned"));
            out->setCurrentIndex(setupsAnswered == 0 ? notAssigned : (notAssigned == 0 ? 1 : 0));
        };
    } else if (action.startsWith(QLatin1String("Setup: another Device No."))) {
        // The instrument set to the number too, as a person does; the next sessions of the
        // test do not find it in the settings.
        session.instrument().SetDeviceNumber(1);
        change = [](QDialog& dialog) {
            auto* device = dialog.findChild<QComboBox*>(QStringLiteral("DeviceNoComboBox"));
            QVERIFY(device);
            device->setCurrentIndex(1);
        };
    }
    // Each dialog is answered once, however often the watch finds it still up.
    const auto setup = [&setupsAnswered, change](QDialog& dialog) {
        if (dialog.property("answered").toBool())
            return;
        dialog.setProperty("answered", true);
        if (change)
            change(dialog);
        ++setupsAnswered;
    };
    const auto forgetDeviceNumber = qScopeGuard([] {
        QSettings(SettingsStore::kFormat, SettingsStore::kScope,
                  SettingsStore::kOrganisationDomain, SettingsStore::kProduct)
            .remove(SettingsStore::kConsoleID);
    });
    ModalWatch watch(answerEveryDialog(setup));

    QTreeWidget* list = session.libraryList(kFirst);
    QVERIFY(list && list->topLevelItem(kHeard));
    const int separator = action.indexOf(QLatin1String(" > "));
    if (action.startsWith(QLatin1String("tool bar's "))) {
        QToolButton* button = session.toolButton(action.mid(11).toLatin1().constData());
        QVERIFY(button && button->isEnabled());
        button->click();
    } else if (separator > 0 && action.startsWith(QLatin1Char('&'))) {
        QAction* item = session.menuItem(action.left(separator), action.mid(separator + 3));
        QVERIFY(item && item->isEnabled());
        item->trigger();
    } else if (action == QLatin1String("the library's double click on Heard")) {
        // The window opens the voice a moment after the double click.
        QSignalSpy opened(session.libraryWindow(), SIGNAL(OpenVoiceEditor(int,int)));
        QVERIFY(session.clickVoice(kFirst, kHeard, true));
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kCapMs));
    } else if (action.startsWith(QLatin1String("the library's "))) {
        const QString item = action.contains(QLatin1String("Paste")) ? QStringLiteral("&Paste")
                                                                     : QStringLiteral("&Initialize");
        QVERIFY(session.chooseFromContextMenu(kFirst, kHeard, item));
    } else if (neverStored) {
        session.toolButton("CompareButton")->click();
    } else if (action.startsWith(QLatin1String("the import window"))) {
        // The library file's first voice auditioned there; then a file that is no library.
        boxes.fileNames.clear();
        QWidget* import = session.openImport(boxes);
        QVERIFY(import);
        import->findChild<QCheckBox*>(QStringLiteral("MonitorCheck"))->click();
        QVERIFY(session.instrumentGets(QStringLiteral("From File")));
        heldBefore = QStringLiteral("From File");
        const QString notALibrary = session.files.filePath(QStringLiteral("not a library.vxa"));
        QFile file(notALibrary);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("no voices here") > 0);
        file.close();
        boxes.fileNames = {notALibrary};
        import->findChild<QPushButton*>(QStringLiteral("OpenButton"))->click();
    } else if (action.startsWith(QLatin1String("Setup: "))) {
        // Each Setup answered before the next opens: the port's two choices are two dialogs.
        const int setups = action.contains(QLatin1String("Port")) ? 2 : 1;
        for (int opened = 1; opened <= setups; ++opened) {
            session.toolButton("SetupButton")->click();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QWidget* dialog = nullptr;
                    session.rig.server()->CS_isEditorOpened(
                        DialogsModule::guid, DialogsModule::kSetupDialogEditor, &dialog);
                    return setupsAnswered == opened && !dialog;
                },
                kCapMs));
        }
    } else if (action == QLatin1String("the host's ports changed")) {
        void* object = nullptr;
        QCOMPARE(session.rig.shell.component->QueryInterface(kIID_IHXNotificationSink, &object),
                 KtResult::Ok);
        auto* sink = static_cast<IHXNotificationSink*>(object);
        tagHXMSG message{};
        message.id = kHXMSG_PortsChanged;
        message.size = sizeof message;
        onHostThread([&] { sink->HXNotify(message); });
        sink->Release();
    } else if (action == QLatin1String("the host's project loaded")) {
        // The instrument's ports in the preferences the project holds, as Setup's OK leaves
        // them (the session chose them without Setup).
        IPrefsQuery* prefs = session.console()->MAPI_prefs();
        QVERIFY(prefs);
        for (const auto& [preference, direction] :
             {std::pair(ConsolePref::kInputPort, KtHost::PortDirection::Input),
              std::pair(ConsolePref::kOutputPort, KtHost::PortDirection::Output)})
            prefs->setProperty(preference,
                               Guid2QUuid(session.backend->ports(direction).front().id).toString());
        const QByteArray project = session.saveProject();
        QVERIFY(!project.isEmpty());
        QVERIFY(session.loadProject(project));
    } else {
        QFAIL(qPrintable(QStringLiteral("no such action: ") + action));
    }
    // The action's own work ends: a file action runs from a timer, a window opens in a moment.
    QVERIFY(session.fileActionsEnded());
    UiRig::flush();

    if (sentAtOnce) {
        QVERIFY(session.windowVoice() != heldBefore || action.contains(QLatin1String("Heard"))
                || action.contains(QLatin1String("Edit")));
        QCOMPARE(session.instrumentVoice(), session.windowVoice());
    } else {
        QCOMPARE(session.instrumentVoice(), heldBefore);
    }
}

void TestKeepingTheEdit::inputHeldDuringASendReachesOnlyWhatIsThereAtTheEnd_data()
{
    QTest::addColumn<QString>("input");
    // The host tells the plug-in that the application quits (ours does, at every end): the
    // input is dropped. Else only the loops taking no input end, and the input arrives.
    QTest::addColumn<bool>("told");
    for (const char* input : kHeldInputs) {
        QTest::addRow("%s, the host says the application quits", input)
            << QString::fromLatin1(input) << true;
        QTest::addRow("%s, the host says nothing first", input)
            << QString::fromLatin1(input) << false;
    }
}

// An edit, Monitor on and voice Heard auditioned; then Other auditioned, and while its send runs
// a person's input comes and the session ends (the send stops). The window system holds the
// input while the send's loop takes none and delivers it once the host has asked for the page's
// removal, before the removal has run. Told that the application quits, the plug-in drops it and
// the instrument gets the edit back whole. Not told, what the input begins (a send with its
// progress window, a question, a file dialog, a modal dialog) runs its loop, in which the page
// goes with its tool bar, menus and dialogs: every input reaches only objects that are still
// there (the held Monitor click, for one, shows Monitor off on the tool bar only while the bar
// is there). Either way the session ends without a crash, the project saved with the edit.
void TestKeepingTheEdit::inputHeldDuringASendReachesOnlyWhatIsThereAtTheEnd()
{
    QFETCH(QString, input);
    QFETCH(bool, told);
    EditorSession session;
    session.withPropertyPage = true;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, QStringLiteral("auditioning")));
    QVERIFY(session.data().copyToClipboard(kFirst, kOpened, kOpened, nullptr));
    // Save is there to take only for a modified library.
    session.data().setVoiceLibraryDirty(true);
    ClosedAtTheEnd boxes;
    {
        // The moment the send's window shows, the session ends: the plug-in hears that the
        // application quits, or only every loop that takes no input ends (the send stops).
        const WhenASendShows end([told](QWidget& window) {
            QMetaObject::invokeMethod(&window,
                                      told ? &NS_Utilities::endSession
                                           : &NS_Utilities::endLoopsTakingNoInput,
                                      Qt::QueuedConnection);
        });
        QVERIFY(session.clickVoice(kFirst, kOther, false));
        UiRig::flush();
        QVERIFY(end.shows > 0);
    }
    // The page has the keyboard, as the window manager gives it back when the progress window
    // closes (the test's platform does not).
    QVERIFY(session.activatePage());
    const std::function<void()> held = heldInput(session, input);
    QVERIFY2(held, "the input cannot be given");
    QByteArray body;
    QVERIFY(session.endAsTheHost(held, body));
    const CapturedProject project = capturedProject(body, kFirst);
    QVERIFY(project.read);
    QCOMPARE(project.editBuffer, QStringLiteral("Edited"));
    if (told) {
        QCOMPARE(session.instrumentVoice(), QStringLiteral("Edited"));
        QVERIFY(!session.instrument().EditDumpOpen());
    }
}

void TestKeepingTheEdit::aLibraryBuiltAnewDuringAClicksSendLeavesNothingBehind_data()
{
    QTest::addColumn<bool>("icons"); // the library shown as icons, else as the detailed list
    QTest::newRow("the detailed list") << false;
    QTest::newRow("the icons") << true;
}

// Monitor on, and a library voice clicked as a person clicks it; while its send runs, the host
// loads a project into the running editor (the one saved a moment before), which builds the
// library's views anew. The send begins once the view has handled the click's release: nothing
// touches the view the click came through after it has gone.
void TestKeepingTheEdit::aLibraryBuiltAnewDuringAClicksSendLeavesNothingBehind()
{
    QFETCH(bool, icons);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, QStringLiteral("auditioning")));
    const QByteArray project = session.saveProject();
    QVERIFY(!project.isEmpty());
    if (icons)
        QVERIFY(session.chooseFromContextMenu(kFirst, kHeard, QStringLiteral("List")));
    QVERIFY(session.activatePage());
    auto* tabs =
        session.libraryWindow()->findChild<QTabWidget*>(QStringLiteral("voiceBankTabWidget"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(kFirst);
    auto* view = qobject_cast<QAbstractItemView*>(tabs->currentWidget());
    QVERIFY(view && view->inherits(icons ? "ZIconView" : "ZListView"));
    const QModelIndex row = view->model()->index(kOpened, 0);
    QVERIFY(row.isValid());
    const QPoint at = view->viewport()->mapTo(session.rig.page, view->visualRect(row).center());

    bool loaded = false;
    const WhenASendShows load([&](QWidget& window) {
        if (!std::exchange(loaded, true))
            QMetaObject::invokeMethod(
                &window, [&session, &project] { session.loadProject(project); },
                Qt::QueuedConnection);
    });
    const QPointer<QAbstractItemView> clicked(view);
    QTest::mouseClick(session.rig.page->windowHandle(), Qt::LeftButton, {}, at);
    UiRig::flush();
    QVERIFY(loaded);
    // The click's view went; the window shows the library again.
    QVERIFY(!clicked);
    auto* shown = qobject_cast<QAbstractItemView*>(tabs->currentWidget());
    QVERIFY(shown);
    QCOMPARE(shown->model()->index(kOpened, 0).data().toString().trimmed(),
             QStringLiteral("Opened"));
}

// ---------------------------------------------------------------------------------------------
// A session's end during a send

void TestKeepingTheEdit::aSessionEndedDuringASendLeavesTheInstrumentOnTheEdit_data()
{
    QTest::addColumn<QString>("send");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("after");      // the send's messages that went out before the end
    QTest::addColumn<int>("editsSent");  // voices sent whole into the instrument after the end

    for (const int after : {1, 4, 9}) {
        for (const char* kind : {"normal", "drum", "board"}) {
            QTest::addRow("an audition's send, a %s voice, after %d messages", kind, after)
                << "an audition" << kind << after << 1;
            QTest::addRow("the edit's send back, a %s voice, after %d messages", kind, after)
                << "Monitor off" << kind << after << 1;
        }
        QTest::addRow("the compared voice's send, after %d messages", after)
            << "COMPARE on" << "normal" << after << 1;
        QTest::addRow("the edit's send back from compare mode, after %d messages", after)
            << "COMPARE off" << "normal" << after << 1;
        // A bank goes to the instrument's memory, not its edit buffer: the edit stays there.
        QTest::addRow("a bank's send, after %d messages", after) << "a bank" << "normal" << after
                                                                 << 0;
    }
    // Nothing opened or received before: the edit the session began with is the person's.
    QTest::addRow("a first session: an audition's send, after 4 messages")
        << "first session: an audition" << "normal" << 4 << 1;
    QTest::addRow("a first session: the edit's send back, after 4 messages")
        << "first session: Monitor off" << "normal" << 4 << 1;
}

// The session ends, as the host ends it, while a send runs: after `after` of its messages the
// plug-in hears that the application quits (and the host closes a modal dialog, as a window
// manager does), then the project is saved and the plug-in disconnected. The instrument's edit
// buffer then holds the window's edit, whole and sent once after the end was asked (never the
// rest of the voice whose send ran, never another voice), and the project holds the edit.
void TestKeepingTheEdit::aSessionEndedDuringASendLeavesTheInstrumentOnTheEdit()
{
    QFETCH(QString, send);
    QFETCH(QString, kind);
    QFETCH(int, after);
    QFETCH(int, editsSent);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    const QLatin1String firstSession("first session: ");
    const bool first = send.startsWith(firstSession);
    if (first)
        send.remove(0, firstSession.size());
    const QString state = send == QLatin1String("Monitor off")  ? QStringLiteral("auditioning")
                          : send == QLatin1String("COMPARE off") ? QStringLiteral("comparing")
                                                                 : QStringLiteral("edited");
    QVERIFY(session.prepare(bankOf(kind), first ? QStringLiteral("first session, ") + state : state));
    if (send == QLatin1String("an audition"))
        session.toolButton("MonitorButton")->click();
    UiRig::flush();

    // The end comes between two of the send's messages, as the host's timer comes.
    SimInstrument& instrument = session.instrument();
    std::atomic<int> sent{0};
    std::atomic<bool> endAsked{false};
    int wholeBeforeTheEnd = -1;
    const QPointer<QObject> context(new QObject(session.rig.page));
    session.midi->setMonitor([&, context](const std::string& line) {
        if (line.rfind("MIDI out: ", 0) != 0 || ++sent != after)
            return;
        QMetaObject::invokeMethod(
            context.data(),
            [&] {
                wholeBeforeTheEnd = instrument.ClosedEditDumps();
                endAsked = true;
                EditorSession::applicationQuits();
                // The host closes a modal dialog that holds it, as a window manager does.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
            },
            Qt::QueuedConnection);
    });
    FakeDialogs boxes;
    ModalWatch watch([&](QDialog& dialog) {
        if (dialog.objectName() != QLatin1String("TransmitDialog") || endAsked)
            return;
        auto* start = dialog.findChild<QPushButton*>(QStringLiteral("StartButton"));
        if (start && start->isVisible() && !dialog.property("started").toBool()) {
            dialog.setProperty("started", true);
            start->click();
        }
    });
    if (send == QLatin1String("an audition")) {
        // A click that is no longer held when the voice goes: its send is paced.
        QVERIFY(session.clickVoice(kFirst, kHeard, false));
    } else if (send == QLatin1String("Monitor off")) {
        session.toolButton("MonitorButton")->click();
    } else if (send.startsWith(QLatin1String("COMPARE"))) {
        session.toolButton("CompareButton")->click();
    } else {
        session.toolButton("TransmitButton")->click();
    }
    QVERIFY2(QTest::qWaitFor([&] { return endAsked.load(); }, kCapMs),
             qPrintable(QStringLiteral("%1 messages went out").arg(sent.load())));
    UiRig::flush();
    session.midi->setMonitor({});
    const QByteArray project = session.saveProject();
    session.end();

    QCOMPARE(session.windowVoice(), QStringLiteral("Edited"));
    QCOMPARE(session.data().compareMode(), false);
    QCOMPARE(session.instrumentVoice(), QStringLiteral("Edited"));
    QVERIFY(!instrument.EditDumpOpen());
    QCOMPARE(instrument.ClosedEditDumps() - wholeBeforeTheEnd, editsSent);
    QCOMPARE(session.refusedByInstrument(), QStringList());
    QVERIFY(project.contains("Edited"));
    QStringList said;
    for (const ShownMessage& notice : boxes.notices)
        said << notice.text;
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1String("; "))));
}

// ---------------------------------------------------------------------------------------------
// Store and Compare point at the voice the person opened, also after a restart

// Each row opens voice 2 of its kind's bank, brings it into a state and ends the session as the
// host ends it (the project saved from a host thread). The next session gets the project before
// it connects (as the host program loads it) or while it runs with the library window open (as
// other hosts load one). There Store points at the opened voice (the store dialog shows its bank
// with its row chosen) and COMPARE sends it; an edit buffer whose voice was written over points
// nowhere (no row chosen, Store waiting for one; COMPARE says there is nothing to compare with).
// The library keeps the mark the project holds.
void TestKeepingTheEdit::storeAndComparePointAtTheOpenedVoiceAfterARestart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("running");         // loaded into the running session
    QTest::addColumn<bool>("libraryModified"); // the mark the project holds
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("stored");          // Store and Compare point at the opened voice

    for (const char* kind : {"normal", "drum", "board"}) {
        QTest::addRow("%s voice, stored, loaded before connecting", kind)
            << kind << "stored" << false << false << "Source" << true;
        QTest::addRow("%s voice, unstored, loaded before connecting", kind)
            << kind << "unstored" << false << false << "Edited" << true;
        // The project holds the edit; the next session starts with compare mode off.
        QTest::addRow("%s voice, comparing, loaded before connecting", kind)
            << kind << "comparing" << false << false << "Edited" << true;
        QTest::addRow("%s voice, its place written over, loaded before connecting", kind)
            << kind << "written over" << false << false << "Edited" << false;
        QTest::addRow("%s voice, unstored, loaded into the running session", kind)
            << kind << "unstored" << true << false << "Edited" << true;
    }
    QTest::addRow("normal voice, its place written over, loaded into the running session")
        << "normal" << "written over" << true << false << "Edited" << false;
    QTest::addRow("normal voice, unstored, a modified library loaded into the running session")
        << "normal" << "unstored" << true << true << "Edited" << true;
    QTest::addRow("normal voice, unstored, a modified library loaded before connecting")
        << "normal" << "unstored" << false << true << "Edited" << true;
    // An edit buffer nothing was received or opened into (a new project, also after its File >
    // New): the voice the window shows, kept with its edits as any other.
    const std::pair<const char*, const char*> unopened[] = {
        {"first session", "an edit in a first session"},
        {"File > New", "an edit after a first session's File > New"}};
    for (const auto& [state, edit] : unopened) {
        for (const bool running : {false, true})
            QTest::addRow("%s, loaded %s", edit,
                          running ? "into the running session" : "before connecting")
                << "normal" << state << running << false << "Edited" << false;
    }
}

void TestKeepingTheEdit::storeAndComparePointAtTheOpenedVoiceAfterARestart()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(bool, running);
    QFETCH(bool, libraryModified);
    QFETCH(QString, window);
    QFETCH(bool, stored);
    const short bank = bankOf(kind);
    QByteArray project;
    {
        EditorSession ended;
        QVERIFY(ended.start(addOnFiles()));
        const bool writtenOver = state == QLatin1String("written over");
        if (state == QLatin1String("File > New")) {
            FakeDialogs boxes;
            QVERIFY(runPath(ended, state, bank, boxes));
            QVERIFY(boxes.messages.isEmpty());
            QVERIFY(ended.prepare(bank, QStringLiteral("first session")));
        } else {
            QVERIFY(ended.prepare(bank, writtenOver ? QStringLiteral("unstored") : state));
        }
        if (writtenOver) {
            QVERIFY(ended.data().copyToClipboard(bank, kOther, kOther, nullptr));
            QVERIFY(ended.data().pasteFromClipboard(bank, kSource));
        }
        UiRig::flush();
        ended.data().setVoiceLibraryDirty(libraryModified);
        project = ended.saveProject();
        QVERIFY(!project.isEmpty());
    }

    EditorSession session;
    QVERIFY(session.start(addOnFiles(), running ? QByteArray() : project));
    if (running) {
        QVERIFY(session.loadProject(project));
        session.selectPorts(true);
    }
    QWidget* library = session.libraryWindow();
    QVERIFY(library);
    QTRY_COMPARE(session.windowVoice(), window);
    QVERIFY(!session.data().compareMode());
    QCOMPARE(session.data().isEditBufferDirty(), state != QLatin1String("stored"));
    QCOMPARE(session.data().isVoiceLibraryDirty(), libraryModified);
    // The window's title follows through its posted refresh (before, a send at the start ran an
    // event loop that handled it earlier).
    QTRY_COMPARE(library->windowTitle(),
                 libraryModified ? QStringLiteral("Voice Library*") : QStringLiteral("Voice Library"));
    QCOMPARE(session.storePoints(), stored ? place(bank, kSource) : QStringLiteral("none"));

    // The store dialog, as the tool bar's Store opens it: what it chose, then cancelled.
    QString bankShown;
    QStringList rowsChosen;
    bool storeEnabled = true;
    {
        ModalWatch watch([&](QDialog& dialog) {
            if (dialog.objectName() != QLatin1String("StoreDialog"))
                return;
            bankShown = dialog.findChild<QComboBox*>(QStringLiteral("MemBankComboBox"))->currentText();
            for (QTreeWidgetItem* row :
                 dialog.findChild<QTreeWidget*>(QStringLiteral("cVoiceList"))->selectedItems())
                rowsChosen << row->text(0).trimmed();
            storeEnabled = dialog.findChild<QPushButton*>(QStringLiteral("StoreButton"))->isEnabled();
            dialog.reject();
        });
        session.toolButton("StoreButton")->click();
        UiRig::flush();
        QCOMPARE(watch.seen, QStringList{QStringLiteral("StoreDialog")});
    }
    if (stored) {
        QCOMPARE(bankShown, session.data().bankName(bank));
        QCOMPARE(rowsChosen, QStringList{QString::number(kSource + 1)});
        QVERIFY(storeEnabled);
    } else {
        QCOMPARE(rowsChosen, QStringList{});
        QVERIFY(!storeEnabled);
    }

    // COMPARE: the opened voice goes to the instrument and shows in the window.
    FakeDialogs boxes;
    session.toolButton("CompareButton")->click();
    UiRig::flush();
    QCOMPARE(session.data().compareMode(), stored);
    if (stored) {
        QVERIFY2(session.instrumentGets(QStringLiteral("Source")),
                 qPrintable(session.instrumentVoice()));
        QCOMPARE(session.windowVoice(), QStringLiteral("Source"));
        QCOMPARE(boxes.notices.size(), 0);
    } else {
        QCOMPARE(boxes.notices.size(), 1);
        QCOMPARE(boxes.notices.first().text,
                 QStringLiteral("Nothing to compare with: this voice is not stored in the library."));
    }
}

// ---------------------------------------------------------------------------------------------
// A host's project: one moment, and nothing a person sees changes

void TestKeepingTheEdit::aProjectSaveChangesNothingItShows_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("edits"); // the edit buffer's voice in the project

    for (const char* kind : {"normal", "drum", "board"}) {
        QTest::addRow("stored %s voice", kind) << "stored" << kind << "Source";
        QTest::addRow("unstored %s voice", kind) << "unstored" << kind << "Edited";
        // The edits, read where they wait; compare mode and the boards' selection stay.
        QTest::addRow("comparing a %s voice", kind) << "comparing" << kind << "Edited";
    }
    QTest::addRow("auditioning") << "auditioning" << "normal" << "Edited";
    // Nothing received or opened: the edit buffer the window shows.
    QTest::addRow("first session") << "first session" << "normal" << "Edited";
}

void TestKeepingTheEdit::aProjectSaveChangesNothingItShows()
{
    QFETCH(QString, state);
    QFETCH(QString, kind);
    QFETCH(QString, edits);
    const short bank = bankOf(kind);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(bank, state));
    session.data().setCurrentFileName(session.libraryFile());
    session.data().selectPluginBoard(0, true);
    FakeDialogs boxes;
    const QString before = session.seen();

    QByteArray body;
    bool done = false;
    onHostThread([&] { done = session.saveBody(body); });
    UiRig::flush();
    QVERIFY(done);
    QCOMPARE(session.seen(), before);
    QVERIFY(boxes.messages.isEmpty() && boxes.notices.isEmpty());
    const CapturedProject project = capturedProject(body, bank);
    QVERIFY(project.read);
    QCOMPARE(project.editBuffer, edits);
    QCOMPARE(project.editBufferModified, state != QLatin1String("stored"));
    QCOMPARE(project.libraryModified, false);
    QCOMPARE(project.fileName, session.libraryFile());
}

void TestKeepingTheEdit::aProjectLoadReplacesTheEditWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("saveBeforeShown"); // a host save before the GUI thread ran again
    for (const char* kind : {"normal", "drum", "board"})
        QTest::addRow("loaded while comparing a %s voice", kind) << kind << false;
    QTest::addRow("saved between the load and its state shown") << "normal" << true;
}

// A project ("Loaded", modified, its own file name) loaded from a host thread while the person
// compares other edits: compare mode is left first, so that the next COMPARE off does not put
// the earlier edits over the loaded voice, and the instrument, still on the compared voice, gets
// the loaded voice before the next parameter change. A host save right after the load, before
// the GUI thread has run, holds the project's file name and marks with its voices.
void TestKeepingTheEdit::aProjectLoadReplacesTheEditWhole()
{
    QFETCH(QString, kind);
    QFETCH(bool, saveBeforeShown);
    const short bank = bankOf(kind);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(bank, QStringLiteral("stored")));
    IQuarnVoiceData& voices = session.data();
    int type = 0;
    QString typeName;
    voices.getEditVoiceType(type, typeName);
    const QString projectFile = session.files.filePath(QStringLiteral("project.vxa"));
    voices.setCurrentFileName(projectFile);
    voices.setEditVoiceName(QStringLiteral("Loaded"), type);
    QVERIFY(session.instrumentGets("Loaded"));
    QByteArray project;
    onHostThread([&] { QVERIFY(session.saveBody(project)); });

    voices.setCurrentFileName(session.files.filePath(QStringLiteral("other.vxa")));
    voices.setEditVoiceName(QStringLiteral("Edited"), type);
    QVERIFY(session.instrumentGets("Edited"));
    voices.setEditBufferDirty(false);
    session.toolButton("CompareButton")->click();
    QVERIFY(voices.compareMode() && session.instrumentGets("Source"));

    FakeDialogs boxes;
    QByteArray savedAfter;
    if (saveBeforeShown) {
        // Until both are done the GUI thread runs only the shell's calls the host thread waits
        // for (the window layout), nothing the load posted to the document.
        QVERIFY(onHostThreadAlone([&] {
            if (session.loadBody(project))
                session.saveBody(savedAfter);
        }));
        const CapturedProject after = capturedProject(savedAfter, bank);
        QVERIFY(after.read);
        QCOMPARE(after.fileName, projectFile);
        QCOMPARE(after.editBuffer, QStringLiteral("Loaded"));
        QVERIFY(after.editBufferModified);
    } else {
        bool loaded = false;
        onHostThread([&] { loaded = session.loadBody(project); });
        QVERIFY(loaded);
    }
    UiRig::flush();
    // The project's preferences name none of this test's ports.
    session.selectPorts(true);
    QVERIFY(!voices.compareMode());
    QCOMPARE(session.windowVoice(), QStringLiteral("Loaded"));
    QCOMPARE(voices.getCurrentFileName(), projectFile);
    QVERIFY(voices.isEditBufferDirty());
    // The person's next COMPARE off finds compare mode off: nothing to bring back.
    voices.setCompareMode(false);
    UiRig::flush();
    QCOMPARE(session.windowVoice(), QStringLiteral("Loaded"));
    QCOMPARE(session.instrumentVoice(), QStringLiteral("Source"));
    // A parameter change: the loaded voice goes first.
    QVERIFY(session.changeVolume());
    QVERIFY2(session.instrumentGets("Loaded"), qPrintable(session.instrumentVoice()));
    QVERIFY(boxes.messages.isEmpty() && boxes.notices.isEmpty());
}

void TestKeepingTheEdit::aProjectSavedDuringACommandHoldsOneMoment_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("libraryBefore");      // the library modified before the path
    QTest::addColumn<bool>("libraryWindow");      // open while the path runs
    QTest::addColumn<QList<int>>("answers");      // the message boxes' answers, in order
    QTest::addColumn<bool>("libraryModified");    // the marks and the file afterwards
    QTest::addColumn<bool>("editBufferModified");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("received"); // the instrument's voice a recall brings in

    using B = QMessageBox;
    const QString before = QStringLiteral("before.vxa");
    // A command of the person's: the document before it or after it, nothing between.
    QTest::addRow("File > New, a stored voice")
        << "File > New" << "stored" << false << true << QList<int>{} << false << false << QString()
        << QString();
    QTest::addRow("File > New, an unstored voice, No")
        << "File > New" << "unstored" << false << true << QList<int>{B::No} << false << false
        << QString() << QString();
    QTest::addRow("File > Open, a stored voice")
        << "File > Open" << "stored" << false << true << QList<int>{} << false << false
        << "library.vxa" << QString();
    QTest::addRow("File > Open, comparing, No")
        << "File > Open" << "comparing" << false << true << QList<int>{B::No} << false << false
        << "library.vxa" << QString();
    QTest::addRow("File > Save As, the library modified")
        << "File > Save As" << "unstored" << true << true << QList<int>{} << false << true
        << "saved.vxa" << QString();
    // A receive: the voices come dump by dump, each with the marks of what came; from its
    // report on, the project holds all of it. A recall of the edit buffer while comparing
    // ends compare mode: once the instrument's voice is in, no project holds the edits.
    QTest::addRow("host's total recall of Current, comparing")
        << "host's total recall of Current" << "comparing" << false << true << QList<int>{}
        << false << true << before << "Instrument";
    QTest::addRow("host's total recall of Current, a stored voice")
        << "host's total recall of Current" << "stored" << false << true << QList<int>{}
        << false << true << before << "Instrument";
    // The bank holds the edit's stored voice: written over, it leaves the edit the only copy.
    QTest::addRow("host's total recall of Normal User 1, a stored voice")
        << "host's total recall of Normal User 1" << "stored" << false << true << QList<int>{}
        << true << true << before << QString();
    for (const bool window : {true, false}) {
        QTest::addRow("tool bar's Receive, the library window %s", window ? "open" : "closed")
            << "tool bar's Receive" << "stored" << false << window << QList<int>{} << true
            << true << before << QString();
    }
    // The library's own edits: the library's mark with the voices, in the first hold of the
    // lock that changes one when the step takes it once per voice (Initialize, an import). An
    // edit written over the edit's stored voice marks the edit in the same hold: it is that
    // voice's only copy now (a move takes the stored voice along, a rename changes another).
    struct LibraryEdit {
        const char* path;
        QList<int> answers;
        bool overTheEditsVoice;
    };
    const LibraryEdit libraryEdits[] = {
        {"Paste, from the context menu", {}, true},
        {"Initialize of two voices, from the context menu", {B::Yes}, true},
        {"a move in the bank", {}, false},
        {"a copy from another bank", {}, true},
        {"an import", {}, true},
        {"a rename", {}, false},
    };
    for (const LibraryEdit& edit : libraryEdits) {
        QTest::addRow("%s", edit.path) << edit.path << "stored" << false << true << edit.answers
                                       << true << edit.overTheEditsVoice << before << QString();
    }
}

// Host saves made between the steps of a command hold the document of one moment: before the
// command, after it, or voices partly changed (a receive's, a library edit's of several holds of
// the lock) with the marks of what came. A project saved in between would otherwise carry new
// voices under the old file name or a clean mark (after a restart, Save writes them over the old
// file, or New or Open replaces them unasked), or the edits a recall replaced.
void TestKeepingTheEdit::aProjectSavedDuringACommandHoldsOneMoment()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(bool, libraryBefore);
    QFETCH(bool, libraryWindow);
    QFETCH(QList<int>, answers);
    QFETCH(bool, libraryModified);
    QFETCH(bool, editBufferModified);
    QFETCH(QString, file);
    QFETCH(QString, received);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, state));
    if (!received.isEmpty()) {
        // The instrument's voice gets a name of its own (a normal voice's name block).
        const QByteArray name = QByteArray::fromHex("407000");
        QByteArray block = session.instrument().EditBlock(0, name);
        block.replace(0, 10, received.toLatin1().leftJustified(10, ' '));
        QVERIFY(session.instrument().SetEditBlock(0, name, block));
    }
    IQuarnVoiceData& voices = session.data();
    voices.setCurrentFileName(session.files.filePath(QStringLiteral("before.vxa")));
    voices.setVoiceLibraryDirty(libraryBefore);
    if (!libraryWindow) {
        // As a person closes it: its frame.
        QWidget* frame = session.libraryWindow()->parentWidget();
        QVERIFY(frame && frame->close());
        QTRY_VERIFY(!session.libraryWindow() || !session.libraryWindow()->isVisible());
    }
    FakeDialogs boxes;
    for (const int answer : answers)
        boxes.answers << QMessageBox::StandardButton(answer);
    const auto saved = [&session] {
        QByteArray body;
        onHostThread([&] { QVERIFY(session.saveBody(body)); });
        return capturedProject(body, kFirst);
    };
    const CapturedProject first = saved();
    QVERIFY(first.read);

    MidwaySaves midway(session, kFirst);
    QVERIFY(runPath(session, path, kFirst, boxes));
    UiRig::flush();
    midway.stop();
    const CapturedProject last = saved();
    QVERIFY(last.read);
    QCOMPARE(last.libraryModified, libraryModified);
    QCOMPARE(last.editBufferModified, editBufferModified);
    QCOMPARE(QFileInfo(last.fileName).fileName(), file);
    QVERIFY(!midway.captures.isEmpty());

    const bool stepwise = !path.startsWith(QLatin1String("File"));
    QStringList faults = midway.faults;
    bool reached = false;
    for (const MidwaySaves::Capture& capture : midway.captures) {
        const CapturedProject& project = capture.project;
        // A bank comes voice by voice: the edit's stored voice, and with it the edit's mark and
        // where Store points, change when that voice's dump comes, not with the first.
        const bool editAsBefore = project.editBuffer == first.editBuffer
            && project.editBufferModified == first.editBufferModified
            && project.storePoints == first.storePoints;
        const bool partly = stepwise && !capture.afterReport
            && project.libraryModified == last.libraryModified
            && (project.editBufferModified == last.editBufferModified || editAsBefore)
            && project.fileName == last.fileName && project.fileKnown == last.fileKnown;
        if (capture.window == received && project.editBuffer != received)
            faults << QStringLiteral("at %1, %2 in: %3").arg(capture.at, received, project.line());
        else if (project.line() == last.line())
            reached = true;
        else if (!project.read || reached || capture.afterReport
                 || (project.line() != first.line() && !partly))
            faults << QStringLiteral("at %1: %2").arg(capture.at, project.line());
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("before: %1; after: %2; between: %3")
                                              .arg(first.line(), last.line(),
                                                   faults.join(QLatin1String("; ")))));
}

void TestKeepingTheEdit::aCommandAfterAProjectLoadKeepsItsOwnFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("answers");
    // "question": while the command's first question is up, the load's state left waiting;
    // "question, shown": the same, and the question's event loop shows the load's state;
    // "start": just before the command runs, its state still on its way to the GUI thread;
    // "decided": once the Save action has handed its file name to the console.
    QTest::addColumn<QString>("loadAt");
    QTest::addColumn<bool>("beforeExists"); // the file named before the load is on disk
    QTest::addColumn<QString>("file");      // the document's file afterwards

    const int no = QMessageBox::No;
    QTest::addRow("File > New") << "File > New" << QList<int>{no, no} << "question" << false
                                << QString();
    QTest::addRow("File > Open") << "File > Open" << QList<int>{no, no} << "question" << false
                                 << "library.vxa";
    // Save writes the loaded voices where they belong, never under the name before the load.
    QTest::addRow("File > Save, the load on its way")
        << "File > Save" << QList<int>{} << "start" << false << "project.vxa";
    QTest::addRow("File > Save, the load during the Overwrite question")
        << "File > Save" << QList<int>{QMessageBox::Yes} << "question, shown" << true
        << "project.vxa";
    // The Save action has read the file name and hands it to the console, which has not yet
    // taken the lock it writes under.
    QTest::addRow("File > Save, the load after its decision")
        << "File > Save" << QList<int>{} << "decided" << false << "project.vxa";
}

// Runs `run` once, when a file action hands its file name to the console's Save: the action has
// decided, the console's slot not yet begun. An action runs from a timer: at every timer's event
// the actions there are watched, before the timer runs one, so this connection comes before the
// console's.
class SaveHandedOver : public QObject {
    Q_OBJECT
public:
    SaveHandedOver(QObject* page, std::function<void()> run) : m_page(page), m_run(std::move(run))
    {
        qApp->installEventFilter(this);
    }
    ~SaveHandedOver() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Timer || QThread::currentThread() != thread())
            return false;
        for (QObject* action : m_page->findChildren<QObject*>()) {
            if (action->inherits("FileIEditorExtensions") && !action->property("watched").toBool()) {
                action->setProperty("watched", true);
                connect(action, SIGNAL(fileSave(QString)), this, SLOT(handedOver()));
            }
        }
        return false;
    }

private Q_SLOTS:
    void handedOver()
    {
        if (const std::function<void()> run = std::exchange(m_run, nullptr))
            run();
    }

private:
    QObject* m_page;
    std::function<void()> m_run;
};

// Holds back the document's notices of a restored project state, as if the GUI thread had not
// come to them yet; posts them again when it goes.
class HeldBackNotices : public QObject {
public:
    explicit HeldBackNotices(QObject* document) : m_document(document)
    {
        m_document->installEventFilter(this);
    }
    ~HeldBackNotices() override
    {
        m_document->removeEventFilter(this);
        for (int notice = 0; notice < m_held; ++notice)
            QCoreApplication::postEvent(m_document, new ProjectStateRestored);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Type(ProjectStateRestored::kType))
            return false;
        ++m_held;
        return true;
    }

private:
    QObject* m_document;
    int m_held = 0;
};

// The host loads a project while the person's command waits on its question, or just before
// the command runs; the GUI thread takes the project's file name only when it next runs its
// events. New and Open keep the file of the document they make: the project's name coming over
// it afterwards would make Save write the new voices over the project's file. Save writes the
// loaded voices under the project's file: under the name before the load it would write them
// over another file and call the library saved.
void TestKeepingTheEdit::aCommandAfterAProjectLoadKeepsItsOwnFile()
{
    QFETCH(QString, path);
    QFETCH(QList<int>, answers);
    QFETCH(QString, loadAt);
    QFETCH(bool, beforeExists);
    QFETCH(QString, file);
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, QStringLiteral("unstored")));
    IQuarnVoiceData& voices = session.data();
    QObject* document = session.console()->MAPI_qself();
    const QString projectFile = session.files.filePath(QStringLiteral("project.vxa"));
    voices.setCurrentFileName(projectFile);
    // Save is there to choose with a modified library only.
    const bool save = path == QLatin1String("File > Save");
    if (save)
        voices.setVoiceLibraryDirty(true);
    QByteArray project;
    onHostThread([&] { QVERIFY(session.saveBody(project)); });
    const QString beforeFile = session.files.filePath(QStringLiteral("before.vxa"));
    const QByteArray beforeContent("a file of the person's, not the loaded voices");
    if (beforeExists) {
        QFile before(beforeFile);
        QVERIFY(before.open(QIODevice::WriteOnly) && before.write(beforeContent) > 0);
    }
    voices.setCurrentFileName(beforeFile);

    FakeDialogs boxes;
    for (const int answer : answers)
        boxes.answers << QMessageBox::StandardButton(answer);
    bool loaded = false;
    QString nameWhileParked;
    const auto load = [&] {
        auto done = std::make_shared<std::atomic<bool>>(false);
        QVERIFY(onHostThreadAlone([&session, project, done] { *done = session.loadBody(project); }));
        loaded = *done;
        nameWhileParked = QFileInfo(voices.getCurrentFileName()).fileName();
    };
    std::optional<HeldBackNotices> held;
    std::optional<SaveHandedOver> handedOver;
    if (loadAt == QLatin1String("start")) {
        held.emplace(document);
        load();
    } else if (loadAt == QLatin1String("decided")) {
        handedOver.emplace(session.rig.page, load);
    } else {
        boxes.whileShown = [&] {
            // At the first question only.
            if (boxes.messages.size() > 1)
                return;
            load();
            if (loadAt == QLatin1String("question, shown"))
                QCoreApplication::sendPostedEvents(document, ProjectStateRestored::kType);
        };
    }
    QVERIFY(runPath(session, path, kFirst, boxes));
    held.reset();
    handedOver.reset();
    UiRig::flush();
    QVERIFY(loaded);
    // The load's name was still waiting for the GUI thread when the command went on.
    QCOMPARE(nameWhileParked, QStringLiteral("before.vxa"));

    QCOMPARE(QFileInfo(voices.getCurrentFileName()).fileName(), file);
    QByteArray body;
    onHostThread([&] { QVERIFY(session.saveBody(body)); });
    const CapturedProject after = capturedProject(body, kFirst);
    QVERIFY(after.read);
    QCOMPARE(QFileInfo(after.fileName).fileName(), file);
    QVERIFY(!after.libraryModified);
    // The file named before the load is as it was; only a Save wrote the project's file.
    QFile before(beforeFile);
    QCOMPARE(before.exists(), beforeExists);
    if (beforeExists) {
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), beforeContent);
    }
    QCOMPARE(QFile::exists(projectFile), save);
}

// A host thread saves (and now and then loads) projects while the person, on the GUI thread,
// edits, compares and stores, both at once. Every project holds one moment: a stored edit with
// the library's mark, a loaded project's voices with its file name, the edits and never the
// compared voice. Run under ThreadSanitizer too.
void TestKeepingTheEdit::hostSavesAndLoadsWhileTheWindowStoresAndCompares()
{
    EditorSession session;
    QVERIFY(session.start(addOnFiles()));
    QVERIFY(session.prepare(kFirst, QStringLiteral("stored")));
    IQuarnVoiceData& voices = session.data();
    int type = 0;
    QString typeName;
    voices.getEditVoiceType(type, typeName);
    // The voice compared with; the edits are named "Stored" and a round number.
    const QString compared = QStringLiteral("Compared");
    voices.setVoiceName(kFirst, kSource, compared);
    voices.setEditVoiceName(QStringLiteral("Project"), type);
    // Two projects told apart by voice Other, each with its own file name.
    const QString names[2] = {QStringLiteral("One"), QStringLiteral("Two")};
    QByteArray projects[2];
    QString files[2];
    for (int i = 0; i < 2; ++i) {
        voices.setVoiceName(kFirst, kOther, names[i]);
        files[i] = session.files.filePath(names[i] + QStringLiteral(".vxa"));
        voices.setCurrentFileName(files[i]);
        onHostThread([&] { QVERIFY(session.saveBody(projects[i])); });
    }
    voices.setVoiceName(kFirst, kOther, QStringLiteral("Other"));
    voices.setCurrentFileName(session.files.filePath(QStringLiteral("before.vxa")));

    FakeDialogs boxes;
    std::atomic<bool> stop{false};
    QStringList faults; // the host thread's, read after it ended
    int captures = 0;
    HostThread host([&] {
        for (int i = 0; !stop; ++i) {
            if (i % 8 == 7 && !session.loadBody(projects[(i / 8) % 2]))
                faults << QStringLiteral("a load failed");
            QByteArray body;
            if (!session.saveBody(body)) {
                faults << QStringLiteral("a save failed");
                continue;
            }
            ++captures;
            const CapturedProject project = capturedProject(body, kFirst);
            if (!project.read) {
                faults << QStringLiteral("a project not read");
                continue;
            }
            if (project.editBuffer == compared && project.editBufferModified)
                faults << QStringLiteral("the compared voice for the edits");
            if (project.source.startsWith(QLatin1String("Stored")) && !project.libraryModified)
                faults << QStringLiteral("a stored voice without the library's mark");
            for (int p = 0; p < 2; ++p) {
                if (project.other == names[p] && project.fileName != files[p])
                    faults << QStringLiteral("%1's voices with %2")
                                  .arg(names[p], QFileInfo(project.fileName).fileName());
            }
        }
    });
    for (int round = 0; round < 40; ++round) {
        // The library as if just saved, then an edit, compared and stored.
        voices.setVoiceName(kFirst, kSource, compared);
        voices.setVoiceLibraryDirty(false);
        short bank = 0, voice = 0;
        bool notStored = true;
        voices.getEditBufferVoice(bank, voice, notStored);
        if (notStored || bank != kFirst || voice != kSource)
            voices.loadToEditBuffer(kFirst, kSource, false);
        voices.setEditVoiceName(QStringLiteral("Stored%1").arg(round), type);
        voices.setCompareMode(true);
        QCoreApplication::processEvents();
        voices.setCompareMode(false);
        voices.storeEditBuffer(kFirst, kSource);
        QCoreApplication::processEvents();
    }
    stop = true;
    QVERIFY(host.end());
    UiRig::flush();
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
    QVERIFY(captures > 0);
}

QTEST_MAIN(TestKeepingTheEdit)
#include "tst_keepingtheedit.moc"
