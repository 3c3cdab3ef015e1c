/*
 * Gives the editors their windows, menus and workspace, and carries out the shell's window
 * commands. UI_assignContext() comes first: it stores the workspace and menu bar that later calls
 * use, and drops the menus of the previous context. The CS_ calls answer from the owner's modules,
 * the menu map and the map of open editors, which is keyed by window index and module. Commands
 * that close or arrange windows hold the console's lock while they run. The event filter notes the
 * geometry of closing editors and takes that lock before a deferred deletion.
 */
#include "userinterfaceserver.h"

#include "addondescriptor.h"
#include "appserver.h"
#include "compihxinitialise.h"
#include "dialogs.h"
#include "editorframes.h"
#include "editoriprefsquery.h"
#include "genericeditorplugin.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "shellmenus.h"
#include "tinputoutput.h"
#include "utilities.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUuid>

namespace {

using NS_EditorFrames::frameOf;
using NS_EditorFrames::processPendingEvents;

constexpr HRESULT kFailure = KtResult::Failure;

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

CUserInterfaceServer::CUserInterfaceServer(CompIHXInitialise* owner)
    : m_owner(owner), m_modalObserver(new TModalDialogObserver(this))
{
}

CUserInterfaceServer::~CUserInterfaceServer()
{
    // Must be set before the context is dropped: destroyHiddenWindows() deletes windows only while
    // this flag is on.
    m_destroying = true;
    // Forgets the menus and, with the console gone or closing down, deletes the hidden windows.
    UI_assignContext(nullptr, nullptr);
    delete m_layoutBuffer;
    m_layoutBuffer = nullptr;
    delete m_stepParentWidget;
    m_stepParentWidget = nullptr;
}

IMemAPI* CUserInterfaceServer::console() const
{
    return m_owner ? m_owner->console() : nullptr;
}

void CUserInterfaceServer::lockConsole(bool lock) const
{
    // Does nothing without a console. Each lock(true) needs its lock(false) on every path, so
    // return early only before locking.
    if (IMemAPI* memapi = console())
        memapi->MAPI_lock(lock);
}

IMemAPI* CUserInterfaceServer::memapi() const
{
    return console();
}

EditorIPrefsQuery* CUserInterfaceServer::prefs() const
{
    return m_owner ? m_owner->preferences() : nullptr;
}

TInputOutput* CUserInterfaceServer::transport() const
{
    // The shell's own transport is the first port pair.
    return m_owner ? m_owner->inputOutput(0) : nullptr;
}

QWidget* CUserInterfaceServer::stepParent(bool create)
{
    // Made on first demand and only on the main thread, where Qt allows widgets to be created.
    // Callers must expect null, even when asking for creation.
    if (create && !m_stepParentWidget && NS_Utilities::mainThreadRunning())
        m_stepParentWidget = new QWidget;
    return m_stepParentWidget;
}

QString CUserInterfaceServer::editorWindowKey(int windowIndex, const QUuid& module)
{
    // Window 2 of a module gives "2;{...}" with the module's id in braces. The same text keys
    // m_openEditors and m_closedGeometry, so both depend on this format.
    return QStringLiteral("%1;%2").arg(windowIndex).arg(module.toString(QUuid::WithBraces));
}

QWidget* CUserInterfaceServer::openEditor(const QString& key) const
{
    return qobject_cast<QWidget*>(m_openEditors.value(key));
}

int CUserInterfaceServer::windowIndexOf(const QObject* window) const
{
    // 0 means an unknown window. A negative value marks a window that CS_reparent() last gave a
    // parent; its magnitude is the index.
    return m_windowIndexes.value(window, 0);
}

// ---------------------------------------------------------------------------------------------
// Client services

HRESULT CUserInterfaceServer::CS_mainWidget(QWidget** out)
{
    if (!out)
        return kFailure;
    *out = m_workspace.data();
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_modulePath(IUnknown* addOn, QString& path)
{
    if (!addOn || !m_owner)
        return kFailure;
    for (TAddOnDescriptor* descriptor : m_owner->modules()) {
        // Both sides are compared as IUnknown pointers, since pointers to different bases of one
        // object can differ. `path` stays untouched when nothing matches.
        if (descriptor && descriptor->addOn
            && static_cast<IUnknown*>(descriptor->addOn) == addOn) {
            path = descriptor->folder.path();
            return KtResult::Ok;
        }
    }
    return kFailure;
}

HRESULT CUserInterfaceServer::CS_iUnk(const QUuid& module, IUnknown** out)
{
    if (!out)
        return kFailure;
    *out = nullptr;
    if (!m_owner)
        return kFailure;
    for (TAddOnDescriptor* descriptor : m_owner->modules()) {
        if (descriptor && descriptor->addOn && descriptor->module == module) {
            *out = descriptor->addOn;
            // No AddRef() is made here, so a caller that keeps the pointer must take its own
            // reference, and one that does not must not release it.
            return KtResult::Ok;
        }
    }
    return kFailure;
}

HRESULT CUserInterfaceServer::CS_isEditorOpened(const QUuid& module, int index, QWidget** out)
{
    if (!out)
        return kFailure;
    *out = nullptr;
    // Window indexes start at 1. A valid index whose editor is not open answers Ok with a null
    // window, so callers must test both.
    if (index < 1)
        return kFailure;
    *out = openEditor(editorWindowKey(index, module));
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_reparent(QWidget* window, QWidget* parent, const QPoint& position,
                                          bool show)
{
    if (!window)
        return kFailure;
    // A window of the workspace leaves its frame; the empty frame goes.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        frame && frame->widget() == window) {
        // The window is taken out first, because deleting the frame would delete a window still
        // inside it.
        frame->setWidget(nullptr);
        frame->deleteLater();
    }
    // Changing the parent hides a widget and resets its position, so the move and the optional
    // show must come after it.
    window->setParent(parent);
    window->move(position);
    if (show)
        window->show();
    // The sign records whether the window has a parent: index 3 becomes -3 under a parent and 3
    // again without one. Taking the absolute value first keeps repeated calls from flipping it.
    const int index = std::abs(m_windowIndexes.value(window, 0));
    m_windowIndexes.insert(window, parent ? -index : index);
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_reopenDefaultEditors(bool fromMemory)
{
    if (fromMemory)
        UI_loadUIState();
    else
        UI_triggerSavedUILoading(true);
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_menuObject(const QString& name, QMenu** out)
{
    // The lookup makes a missing menu, so an unknown name answers a new, empty popup instead of
    // failing. It also runs when `out` is null.
    TMenuMapInfo* entry = UI_menuObject(name);
    if (!out)
        return kFailure;
    *out = entry ? entry->popup.data() : nullptr;
    return *out ? KtResult::Ok : kFailure;
}

HRESULT CUserInterfaceServer::CS_menuObjectFromID(int menuId, QMenu** out)
{
    if (!out)
        return kFailure;
    *out = nullptr;
    // The map is keyed by name, so the id is searched for. An entry whose popup has already been
    // destroyed ends the search and gives Failure.
    for (auto it = m_menuMap.cbegin(); it != m_menuMap.cend(); ++it) {
        if (*it && (*it)->id == menuId) {
            *out = (*it)->popup.data();
            break;
        }
    }
    return *out ? KtResult::Ok : kFailure;
}

HRESULT CUserInterfaceServer::CS_activeWindow(QWidget** out)
{
    if (!out)
        return kFailure;
    *out = nullptr;
    // Having no workspace or no active window is not an error: the answer is Ok with null. A frame
    // without a widget is answered itself.
    if (m_workspace) {
        if (QMdiSubWindow* frame = m_workspace->activeSubWindow())
            *out = frame->widget() ? frame->widget() : frame;
    }
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_updatePortInformation()
{
    if (!m_owner)
        return kFailure;
    m_owner->forceUpdatePortInformationForAll();
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_closeParent()
{
    if (!m_workspace)
        return kFailure;
    // Closes the whole top-level window around the workspace. The answer is Ok even if that window
    // refuses to close.
    if (QWidget* topLevel = m_workspace->window())
        topLevel->close();
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_showHelp(const QString& name)
{
    const QString caption = QStringLiteral("KT5/KT7 (Voice)");
    // The document lies in the plug-in's own bundle, found by the identifier the shell's
    // library registered.
    NS_Utilities::ShowHelpDocumentation(caption, nullptr, QStringLiteral("%1.pdf").arg(name),
                                        &NS_Utilities::kPluginBundleIdentifier);
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_saveViaStream(QDataStream& stream)
{
    UI_saveLoadUIstate(false, stream);
    return KtResult::Ok;
}

HRESULT CUserInterfaceServer::CS_loadViaStream(QDataStream& stream)
{
    UI_saveLoadUIstate(true, stream);
    return KtResult::Ok;
}

IUnknown* CUserInterfaceServer::CS_compInitialize()
{
    return m_owner ? static_cast<IHXInitialise*>(m_owner) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Window commands

namespace {



} // namespace

// Closes one window under the console's lock, on the main thread only. Nothing is closed if
// cancelPopupWidgets() answers false. Pending events are processed after the lock is given back,
// so their handlers do not run inside this lock.
void CUserInterfaceServer::doCloseWindow(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning() || !console())
        return;
    lockConsole(true);
    if (window && NS_Utilities::cancelPopupWidgets()) {
        CAppServer::PrepareForBusyAction();
        // Through the frame, so that the frame goes (or hides) with its window.
        if (QMdiSubWindow* frame = frameOf(window))
            frame->close();
        else
            window->close();
    }
    lockConsole(false);
    processPendingEvents();
}

void CUserInterfaceServer::doCloseWindow()
{
    QWidget* window = nullptr;
    if (CS_activeWindow(&window) == KtResult::Ok && window)
        doCloseWindow(window);
}

void CUserInterfaceServer::window_close(int)
{
    doCloseWindow();
}

void CUserInterfaceServer::window_closeAll(int)
{
    doCloseAllWindows();
}

namespace {

enum class WorkspaceCommand { CloseAll, Cascade, Tile };

} // namespace

// Shared body of the three workspace commands. The console is passed in so that the lock and the
// unlock go to the same object, even if a closing window changes what the owner answers. Without a
// workspace the lock is taken and given back with nothing done.
static void runWorkspaceCommand(CUserInterfaceServer* server, IMemAPI* console,
                                WorkspaceCommand command)
{
    QMdiArea* workspace = server->workspace();
    if (!NS_Utilities::mainThreadRunning() || !console)
        return;
    console->MAPI_lock(true);
    if (workspace && NS_Utilities::cancelPopupWidgets()) {
        CAppServer::PrepareForBusyAction();
        switch (command) {
        case WorkspaceCommand::CloseAll:
            workspace->closeAllSubWindows();
            break;
        case WorkspaceCommand::Cascade:
            workspace->cascadeSubWindows();
            break;
        case WorkspaceCommand::Tile:
            workspace->tileSubWindows();
            break;
        }
    }
    console->MAPI_lock(false);
}

void CUserInterfaceServer::doCloseAllWindows()
{
    runWorkspaceCommand(this, console(), WorkspaceCommand::CloseAll);
}

void CUserInterfaceServer::doCascadeWindows()
{
    runWorkspaceCommand(this, console(), WorkspaceCommand::Cascade);
}

void CUserInterfaceServer::doTileWindows()
{
    runWorkspaceCommand(this, console(), WorkspaceCommand::Tile);
}

// ---------------------------------------------------------------------------------------------
// Menus

TMenuMapInfo::TMenuMapInfo(QMenu* popup, bool inserted, int id)
    : popup(popup), id(id), inserted(inserted)
{
}

TMenuMapInfo::~TMenuMapInfo()
{
    // A popup made without a workspace has no other owner; one in a menu bar leaves it.
    if (popup && !popup->parent())
        delete popup.data();
}

TMenuMapInfo* CUserInterfaceServer::UI_menuObjectFromID(const QString& name, int id)
{
    // A reference into the map: a missing name gets a null entry here, and the assignment below
    // fills it in place.
    TMenuMapInfo*& entry = m_menuMap[name];
    if (!entry) {
        auto* menu = new QMenu(m_workspace.data());
        NS_Utilities::tieToHostWindow(menu);
        entry = new TMenuMapInfo(menu, false, id);
    }
    // Set on every lookup and not just on creation, so the id from the latest call is the one
    // CS_menuObjectFromID() matches. UI_menuObject() passes -1.
    entry->id = id;
    return entry;
}

TMenuMapInfo* CUserInterfaceServer::UI_menuObject(const QString& name)
{
    return UI_menuObjectFromID(name, -1);
}

void CUserInterfaceServer::UI_assignContext(QWidget* menuBar, QMdiArea* workspace)
{
    // The workspace is forgotten as its destruction starts: the editor windows it deletes then
    // report their end to this server, and by that time it is no longer a QMdiArea.
    disconnect(m_workspaceGone);
    // The old workspace must stop naming this server, or code that reads the property would still
    // reach it after the change.
    if (m_workspace && m_workspace != workspace)
        m_workspace->setProperty(kClientServicesProperty, QVariant());
    m_workspace = workspace;
    if (workspace) {
        m_workspaceGone =
            connect(workspace, &QObject::destroyed, this, [this] { m_workspace.clear(); });
        workspace->setProperty(kClientServicesProperty, QVariant::fromValue<QObject*>(this));
        workspace->setProperty(kSavedLayoutAppliedProperty, false);
    }
    m_menuData = menuBar;
    // Pointers to TMenuMapInfo obtained earlier end here. Popups that have a parent are left to
    // that parent by the entry's destructor.
    qDeleteAll(m_menuMap);
    m_menuMap.clear();
    if (NS_Utilities::mainThreadRunning()) {
        IMemAPI* memapi = console();
        // An Ok answer means the console is closing down. Outside this server's destruction the
        // call deletes no windows itself and just lets pending events run under its guard.
        if (!memapi || memapi->MAPI_closingDown(false) == KtResult::Ok)
            destroyHiddenWindows();
    }
}

namespace {

const char* const kWindowsMenuContext = "@MacOSX";
const char* const kWindowsMenuTitle = "&Windows";
constexpr int kWindowsMenuId = 80;
constexpr int kCloseAllItemId = 81;
constexpr int kCloseItemId = 82;

} // namespace

void CUserInterfaceServer::UI_setupDefaultMenus()
{
    const QString title = QCoreApplication::translate(kWindowsMenuContext, kWindowsMenuTitle);
    // The translated title is the map key, so windowsMenuAboutToShow() must build it in the same
    // way to reach this popup.
    TMenuMapInfo* entry = UI_menuObjectFromID(title, kWindowsMenuId);
    QMenu* popup = entry ? entry->popup.data() : nullptr;
    if (!popup)
        return;
    // Everything goes in at index 0, so the order is reversed: separator, Close All, then Close
    // give a menu reading Close, Close All, separator, followed by whatever was there before.
    NS_ShellMenus::insertSeparator(popup, 0);
    m_closeAllItemId = NS_ShellMenus::insertItem(
        popup, 0, QCoreApplication::translate("CUserInterfaceServer", "Close All"),
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), kCloseAllItemId, this,
        [this] { doCloseAllWindows(); });
    m_closeItemId = NS_ShellMenus::insertItem(
        popup, 0, QCoreApplication::translate("CUserInterfaceServer", "Close"),
        QKeySequence(Qt::CTRL | Qt::Key_W), kCloseItemId, this, [this] { doCloseWindow(); });
    // Enabling is worked out just before the menu opens, which saves tracking every window that is
    // shown or hidden.
    connect(popup, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow);
}

void CUserInterfaceServer::windowsMenuAboutToShow()
{
    const QString title = QCoreApplication::translate(kWindowsMenuContext, kWindowsMenuTitle);
    TMenuMapInfo* entry = UI_menuObjectFromID(title, kWindowsMenuId);
    QMenu* popup = entry ? entry->popup.data() : nullptr;
    if (!m_workspace || !popup)
        return;
    bool anyShown = false;
    for (QMdiSubWindow* frame : m_workspace->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* window = frame->widget() ? frame->widget() : frame;
        // Frame and content can be hidden separately, so a window counts only when neither is. One
        // such window is enough to enable both items.
        if (!frame->isHidden() && !window->isHidden()) {
            anyShown = true;
            break;
        }
    }
    NS_ShellMenus::setItemEnabled(popup, m_closeAllItemId, anyShown);
    NS_ShellMenus::setItemEnabled(popup, m_closeItemId, anyShown);
}

void CUserInterfaceServer::layerMenuAboutToShow() {}

// ---------------------------------------------------------------------------------------------
// Watching the editor windows

bool CUserInterfaceServer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (auto* window = qobject_cast<QWidget*>(watched)) {
            // A reverse lookup by value; windows that are not open editors give a null key and are
            // ignored.
            const QString key = m_openEditors.key(window);
            if (!key.isNull()) {
                const QWidget* frame = window->parentWidget();
                const QPoint position = frame ? frame->pos() : QPoint(0, 0);
                // The position comes from the frame and the size from the window inside it. The
                // filter runs before the window handles the event, so the geometry is noted even
                // if the close is then refused.
                m_closedGeometry.insert(key, QRect(position, window->size()));
            }
        }
        break;
    case QEvent::DeferredDelete:
        // Held until the window's destroyed notification: its deletion runs under the lock.
        if (IMemAPI* memapi = console()) {
            memapi->MAPI_lock(true);
            // The lock is still held when this function returns. The count per object records how
            // many locks are owed for it, as a second such event would lock again.
            ++m_deferredDeleteLocks[watched];
        }
        break;
    default:
        break;
    }
    // Nothing is filtered out; the window still receives its close or deletion.
    return false;
}

void CUserInterfaceServer::destroyHiddenWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Processing events can run code that deletes this server, so a guarded pointer is tested
    // before any member is used again.
    QPointer<CUserInterfaceServer> self(this);
    processPendingEvents();
    if (!self)
        return;
    IMemAPI* memapi = console();
    if (memapi)
        memapi->MAPI_lock(true);
    bool deleted = true;
    // `self` is tested before m_destroying because deleting a window may also end this server.
    // Each deletion restarts the walk, and the loop stops after a walk that finds no hidden
    // window. The unlock below uses the local pointer, which needs no member.
    while (deleted && self && m_destroying && memapi) {
        deleted = false;
        for (auto it = m_openEditors.cbegin(); it != m_openEditors.cend(); ++it) {
            auto* window = qobject_cast<QWidget*>(*it);
            if (window && window->isHidden()) {
                // The frame goes with its window; the walk starts again, since the destroyed
                // handler has changed the map.
                if (QMdiSubWindow* frame = frameOf(window))
                    delete frame;
                else
                    delete window;
                deleted = true;
                break;
            }
        }
    }
    if (memapi)
        memapi->MAPI_lock(false);
}

// ---------------------------------------------------------------------------------------------
// Free helpers

void enlargeOwnFonts(QWidget* widget)
{
    if (!widget)
        return;
    // Children come first: a child that sets only, say, bold takes its size from its parent, and a
    // parent enlarged earlier would make that child grow twice.
    for (QObject* child : widget->children())
        if (auto* childWidget = qobject_cast<QWidget*>(child))
            enlargeOwnFonts(childWidget);
    // Widgets without a font of their own are skipped, since they follow their parent's. Sizes are
    // rounded to the nearest whole number: 8 points give 10, and 10 pixels give 12.5, stored as
    // 13.
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        // A font given in pixels has no point size (-1): its pixel size grows instead.
        if (font.pixelSize() > 0)
            font.setPixelSize(int(float(font.pixelSize()) * 1.25f + 0.5f));
        else
            font.setPointSize(int(float(font.pointSizeF()) * 1.25f + 0.5f));
        widget->setFont(font);
    }
}

void applyEditorFonts(QWidget* window)
{
    if (!window)
        return;
    // Setting the font makes it the window's own, so the next call enlarges it from 8 to 10
    // points, and widgets without their own font inherit that. Calling this twice would enlarge
    // the children's own fonts again, while the window starts from 8 each time.
    window->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    enlargeOwnFonts(window);
}

namespace THack {
void makeItToolWindow(QWidget* widget, bool staysOnTop)
{
    if (!widget)
        return;
    Qt::WindowFlags flags = widget->windowFlags() | Qt::Tool;
    if (staysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Qt hides a widget when its window flags change, so a visible one must be shown again by the
    // caller.
    widget->setWindowFlags(flags);
}
} // namespace THack

QWidget* getParentWindowWidget(IClientServices* services)
{
    QWidget* workspace = nullptr;
    // CS_mainWidget() can answer Ok with a null workspace, so the pointer is tested as well as the
    // result.
    if (!services || services->CS_mainWidget(&workspace) != KtResult::Ok || !workspace)
        return nullptr;
    // The direct parent, which need not be the top-level window, and null when the workspace has
    // none.
    return workspace->parentWidget();
}
