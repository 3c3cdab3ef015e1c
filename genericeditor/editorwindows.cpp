// Opening and closing editor windows: every opening (menu item, CS_openEditor, the saved layout,
// the default-open pass) ends in the one worker editor_helper.

#include "addondescriptor.h"
#include "appserver.h"
#include "compihxinitialise.h"
#include "dialogs.h"
#include "editorframes.h"
#include "editorworkspace.h"
#include "genericeditorplugin.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "shelllog.h"
#include "userinterfaceserver.h"
#include "utilities.h"
#include "windowplacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QRecursiveMutex>

namespace {

using NS_EditorFrames::frameOf;
using NS_EditorFrames::processPendingEvents;

constexpr unsigned kRawInformationFlag = 0x200;

TGP_Information* describe(IGenericEditorPluginInterface* addOn, int id, unsigned flags)
{
    return (flags & kRawInformationFlag) ? addOn->GP_rawInformation(id, nullptr)
                                         : addOn->GP_inforamtion(id, nullptr);
}

// The window index of a description: its own when above 0, else the editor id's low 14 bits.
int windowIndexOfDescription(const TGP_Information& info, unsigned editorId)
{
    return info.windowIndex > 0 ? info.windowIndex : int(editorId & 0x3FFF);
}

// Gives a window in a workspace frame a new size; the frame keeps its decoration around it.
void resizeInFrame(QMdiSubWindow* frame, QWidget* window, const QSize& size)
{
    const QSize decoration = frame->size() - frame->contentsRect().size();
    window->resize(size);
    frame->resize(size + decoration);
}

// A workspace frame's own menu gives its Close the platform's Close key (Ctrl+W), which the
// Windows menu's Close has too: Qt then runs neither and warns of an ambiguous shortcut. One
// action per key: the Windows menu's, which closes the active window through its frame.
void leaveCloseKeysToTheWindowsMenu(QMdiSubWindow* frame)
{
    if (QMenu* menu = frame->systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
}

// Places a window that came into the workspace at a saved rectangle: the window at the size, its
// frame at the corner as the workspace's one rule for frames keeps it (a frame the rule leaves
// where it is comes back exactly there); a rectangle at (0, 0) exactly filling the workspace
// maximizes it.
void placeWindow(const QMdiArea* workspace, QWidget* window, const QRect& saved)
{
    const QSize size = saved.size().expandedTo(QSize(1, 1));
    QMdiSubWindow* frame = frameOf(window);
    if (!frame || !workspace) {
        window->resize(size);
        return;
    }
    const QSize decoration = frame->size() - window->size();
    if (saved.topLeft() == QPoint(0, 0)
        && CEditorWorkspace::placementArea(workspace) == decoration + size) {
        frame->move(0, 0);
        frame->showMaximized();
        return;
    }
    resizeInFrame(frame, window, size);
    const QPoint corner = CEditorWorkspace::keptPlace(workspace, QRect(saved.topLeft(), frame->size()));
    if (corner != saved.topLeft())
        qCInfo(lcShell) << "saved window rectangle" << saved << "lies outside the workspace; placed at"
                        << corner;
    frame->move(corner);
}

// Places a window that opens without a saved rectangle: a window larger than the workspace that
// can shrink is fitted into it (no part of it outside, no scroll bars), and the frame goes where
// it covers none of the opener's buttons if it can and the other windows least.
void placeNewWindow(QMdiArea* workspace, QMdiSubWindow* frame, QWidget* window,
                    QMdiSubWindow* opener)
{
    QWidget* area = workspace->viewport();
    const QSize decoration = frame->size() - window->size();
    const QSize room = area->size() - decoration;
    const QSize fitted = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != window->size())
        resizeInFrame(frame, window, fitted);
    QList<QRect> windows;
    for (QMdiSubWindow* other : workspace->subWindowList())
        if (other != frame && other->isVisible() && !other->isMinimized())
            windows << other->geometry();
    QList<QRect> keepFree;
    if (opener && opener != frame && opener->widget()) {
        for (QAbstractButton* button : opener->widget()->findChildren<QAbstractButton*>())
            if (button->isVisible())
                keepFree << QRect(button->mapTo(area, QPoint(0, 0)), button->size());
    }
    frame->move(NS_WindowPlacement::placeFrame(area->size(), frame->size(), windows, keepFree));
}

// Gives the keyboard to a window brought up, as a switch of windows (Ctrl+Tab) gives it: to the
// control of the window that had it last, else to its first control that takes it. The window
// itself takes no keys: the arrow keys and the typing that follow would do nothing.
void giveControlTheKeyboard(QWidget* window)
{
    const auto takesKeys = [window](const QWidget* control) {
        return control && control != window && window->isAncestorOf(control)
            && control->isVisible() && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus);
    };
    if (takesKeys(QApplication::focusWidget()))
        return;
    QWidget* control = window->focusWidget();
    for (QWidget* next = window->nextInFocusChain(); !takesKeys(control) && next != window;
         next = next->nextInFocusChain())
        control = next;
    (takesKeys(control) ? control : window)->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The worker

void CUserInterfaceServer::editor_helper(bool show, unsigned editorId, TAddOnDescriptor* descriptor,
                                         QWidget** out, const QRect* rect, unsigned flags)
{
    if (out)
        *out = nullptr;
    IMemAPI* memapi = console();
    if (!descriptor || !descriptor->addOn || !memapi)
        return;

    QList<unsigned> ids;
    if (editorId == 0) {
        const int count = descriptor->addOn->GP_editorCount(nullptr);
        for (int id = 1; id <= count; ++id)
            ids.append(unsigned(id));
    } else {
        ids.append(editorId);
    }

    for (const unsigned id : ids) {
        TGP_Information* info = describe(descriptor->addOn, int(id), flags);
        if (!info)
            continue;
        IGenericEditorPluginInterface* creator = info->creator ? info->creator : descriptor->addOn;
        if (editorId == 0 && !(info->flags & TGP_Information::infoOpenByDefault)) {
            creator->GP_releaseInformation(info);
            continue;
        }
        const uint8_t infoFlags = info->flags;
        const uint8_t infoFlags2 = info->flags2;
        const int windowIndex = windowIndexOfDescription(*info, id);
        const int subId = info->subId != 0 ? info->subId : int(id & 0x3FFF);
        const QString key = editorWindowKey(windowIndex, info->module);
        const bool execute = infoFlags & TGP_Information::infoExecute;
        const bool noLock = infoFlags & TGP_Information::infoNoLock;

        if (!noLock)
            memapi->MAPI_lock(true);

        if (infoFlags2 & TGP_Information::infoExclusive) {
            const int count = creator->GP_editorCount(nullptr);
            for (int other = 1; other <= count; ++other) {
                if (unsigned(other) == editorId)
                    continue;
                TGP_Information* otherInfo = describe(creator, other, flags);
                if (!otherInfo)
                    continue;
                QWidget* open = nullptr;
                if (CS_isEditorOpened(otherInfo->module, other, &open) == KtResult::Ok && open)
                    CS_closeEditor(open);
                creator->GP_releaseInformation(otherInfo);
            }
        }
        creator->GP_releaseInformation(info);
        info = nullptr;

        QPointer<QWidget> existing = openEditor(key);
        // The window whose control asked for this one, whose buttons the new window leaves free.
        const QPointer<QMdiSubWindow> opener =
            m_workspace ? m_workspace->currentSubWindow() : nullptr;
        if (!execute && !noLock)
            CAppServer::PrepareForBusyAction();

        QWidget* window = nullptr;
        bool created = false;
        if (!(infoFlags & TGP_Information::infoSingleInstance) || !existing) {
            QWidget* made = m_workspace ? creator->GP_create(windowIndex, nullptr) : nullptr;
            if (made) {
                if (!execute && (infoFlags & TGP_Information::infoToolWindow))
                    THack::makeItToolWindow(made, true);
                applyEditorFonts(made);
                if (!m_openEditors.contains(key)) {
                    if (infoFlags2 & TGP_Information::infoKeepAlive)
                        made->setAttribute(Qt::WA_DeleteOnClose, false);
                    m_openEditors.insert(key, made);
                }
                m_windowIndexes.insert(made, windowIndex);
                window = made;
                created = true;
                connect(made, &QObject::destroyed, this,
                        &CUserInterfaceServer::createdEditorsDestroyedHandler);
                made->installEventFilter(this);
            }
        } else {
            window = existing;
        }

        if (created) {
            IEditorExtensions* extensions = creator->GP_extension(window, nullptr);
            if (extensions)
                extensions->EX_postInitialize(memapi);
            if (!execute) {
                if (!window->parentWidget() && m_workspace) {
                    auto* frame = new QMdiSubWindow;
                    leaveCloseKeysToTheWindowsMenu(frame);
                    frame->setAttribute(Qt::WA_DeleteOnClose,
                                        window->testAttribute(Qt::WA_DeleteOnClose));
                    Qt::WindowFlags frameFlags = frame->windowFlags();
                    if (window->maximumSize() == window->minimumSize())
                        frameFlags = (frameFlags | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                      | Qt::WindowCloseButtonHint)
                            & ~Qt::WindowMaximizeButtonHint;
                    // The tool style of a tool window goes to its frame in the workspace.
                    if (window->windowFlags() & Qt::WindowStaysOnTopHint)
                        frameFlags |= Qt::WindowStaysOnTopHint;
                    frame->setWindowFlags(frameFlags);
                    // A window keeps the size its add-on gave it; the frame grows around it.
                    const bool sized = window->testAttribute(Qt::WA_Resized);
                    const QSize size = window->size();
                    frame->setWidget(window);
                    m_workspace->addSubWindow(frame);
                    frame->show();
                    window->show();
                    if (sized)
                        resizeInFrame(frame, window, size);
                    if (rect)
                        placeWindow(m_workspace, window, *rect);
                    else
                        placeNewWindow(m_workspace, frame, window, opener);
                }
            } else if (!((infoFlags & TGP_Information::infoReturnWidget) && out)) {
                if (!noLock)
                    memapi->MAPI_lock(false);
                NS_Utilities::tieToHostWindow(window);
                NS_Utilities::giveKeyboardBackOnClose(window);
                // A modal dialog's loop runs inside: the page may go meanwhile (the session
                // ends), and the dialog with it.
                const QPointer<QWidget> executed(window);
                if (extensions)
                    extensions->EX_execute();
                if (executed)
                    executed->deleteLater();
                return;
            }
        }

        if (!noLock)
            memapi->MAPI_lock(false);

        if (window) {
            if (out)
                *out = window;
            creator->GP_selectSubId(window, subId);
            if (show) {
                QMdiSubWindow* frame = frameOf(window);
                const QRect closed = m_closedGeometry.value(key);
                if (window->isHidden() && !closed.isNull()) {
                    if (frame) {
                        resizeInFrame(frame, window, closed.size());
                        frame->move(closed.topLeft());
                    } else {
                        window->resize(closed.size());
                    }
                }
                if (frame)
                    frame->show();
                window->show();
                if (m_workspace && frame) {
                    m_workspace->setActiveSubWindow(frame);
                    giveControlTheKeyboard(window);
                }
            }
        }
    }
}

void CUserInterfaceServer::editor_helper(quint32 editorId, TAddOnDescriptor* descriptor,
                                         quint32 modifierFlags)
{
    editor_helper(true, editorId, descriptor, nullptr, nullptr, modifierFlags);
}

HRESULT CUserInterfaceServer::CS_openEditor(const QUuid& module, int id, QWidget** out,
                                            const QRect* rect, bool show)
{
    if (!out || !m_owner)
        return KtResult::Failure;
    *out = nullptr;
    m_owner->createEditorByCLSID(0, show, module, id, out, this, rect);
    return *out ? KtResult::Ok : KtResult::Failure;
}

QWidget* CUserInterfaceServer::open_any_editor(const QString& key, const QRect* rect, unsigned flags)
{
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || !m_owner)
        return nullptr;
    bool number = false;
    int editorId = parts.at(0).toInt(&number);
    if (!number)
        editorId = 0;
    const QUuid module(parts.at(1));
    QWidget* opened = nullptr;
    m_owner->createEditorByCLSID(flags, true, module, editorId, &opened, this, rect);
    QPointer<QWidget> window(opened);
    if (QCoreApplication::instance()) {
        lockConsole(false);
        processPendingEvents();
        lockConsole(true);
    }
    return window.data();
}

HRESULT CUserInterfaceServer::CS_closeEditor(QWidget* window)
{
    if (!NS_Utilities::mainThreadRunning())
        return KtResult::Failure;
    QPointer<CUserInterfaceServer> self(this);
    if (window) {
        doCloseWindow(window);
    } else {
        doCloseAllWindows();
        processPendingEvents();
        if (self)
            destroyHiddenWindows();
    }
    return KtResult::Ok;
}

void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject* object)
{
    IMemAPI* memapi = console();
    if (memapi)
        memapi->MAPI_suspendNotifications(true);
    for (auto it = m_openEditors.begin(); it != m_openEditors.end(); ++it) {
        if (*it == object) {
            m_openEditors.erase(it);
            break;
        }
    }
    // The entry goes with the window: a later object at the same address is another window.
    m_windowIndexes.remove(object);
    qDeleteAll(object->children());
    const int locks = m_deferredDeleteLocks.take(object);
    if (memapi) {
        for (int i = 0; i < locks; ++i)
            memapi->MAPI_lock(false);
        memapi->MAPI_suspendNotifications(false);
    }
    if (m_workspace) {
        // A frame whose window went on its own goes too.
        for (QMdiSubWindow* frame : m_workspace->subWindowList())
            if (!frame->widget())
                frame->deleteLater();
        if (!m_workspace->activeSubWindow())
            m_workspace->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// The main component's side

void CompIHXInitialise::createEditorByCLSID(unsigned flags, bool show, const QUuid& module,
                                            int editorId, QWidget** out,
                                            CUserInterfaceServer* server, const QRect* rect)
{
    const unsigned id = module.isNull() ? 0 : unsigned(editorId);
    QPointer<CUserInterfaceServer> guard(server);
    bool matched = false;
    // A copy: an editor's opening may not change which add-ons there are, but it runs add-on code.
    const QList<TAddOnDescriptor*> addOns = modules();
    for (TAddOnDescriptor* descriptor : addOns) {
        if (!descriptor || !(module.isNull() || module == descriptor->module))
            continue;
        matched = true;
        server->editor_helper(show, id, descriptor, out, rect, flags);
        if (!guard)
            return;
    }
    if (!matched && !module.isNull())
        qCInfo(lcShell) << "no add-on has the module" << module.toString()
                        << "(editor" << editorId << "not opened)";
}

void CompIHXInitialise::doNotifyAboutUIEvent(unsigned code)
{
    QMutexLocker lock(m_lock);
    for (TAddOnDescriptor* descriptor : modules())
        if (descriptor && descriptor->addOn)
            descriptor->addOn->GP_uiEvent(code);
    if (m_console)
        m_console->MAPI_uiEvent(code);
}

// ---------------------------------------------------------------------------------------------
// Menu item routers

TSlotRouter::TSlotRouter(unsigned editorId, TAddOnDescriptor* descriptor,
                         CUserInterfaceServer* server)
    : QObject(server), m_descriptor(descriptor), m_editorId(editorId)
{
    if (server)
        connect(this, SIGNAL(trigger_editor_helper(quint32, TAddOnDescriptor*, quint32)), server,
                SLOT(editor_helper(quint32, TAddOnDescriptor*, quint32)));
}

void TSlotRouter::menuActionRouter()
{
    Q_EMIT trigger_editor_helper(m_editorId, m_descriptor, quint32(NS_Utilities::modifierState()));
}
