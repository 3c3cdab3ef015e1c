// The saved window layout: groups of four variants (window key, rectangle, the window's private
// state, window state), bottom window first, ended by a group of four null variants. It goes
// to a buffer when the page removes its user interface and into the host project; reopening
// turns it back into windows through the opening worker.
//
// Every capture (the project's save, the page's removal) follows one rule: the windows of the
// workspace count once its showing has reopened the layout kept for it. Before that (the page
// activated but not shown yet, or its reopening half done, where the start was cut short) the
// capture is the kept layout whole, as it was read.

#include "addondescriptor.h"
#include "appserver.h"
#include "compihxinitialise.h"
#include "editorframes.h"
#include "editoriprefsquery.h"
#include "genericeditorplugin.h"
#include "imemapi.h"
#include "marshallevent.h"
#include "resultcodes.h"
#include "shelllog.h"
#include "tinputoutput.h"
#include "userinterfaceserver.h"
#include "utilities.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QMdiSubWindow>
#include <QScrollArea>

#include <utility>

namespace {

using NS_EditorFrames::frameOf;
using NS_EditorFrames::processPendingEvents;

void writeTerminator(QDataStream& stream)
{
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
}

// The groups up to the terminating one (read and dropped), in reading order.
QList<QVariant> readGroups(QDataStream& stream)
{
    QList<QVariant> layout;
    for (;;) {
        QVariant group[4];
        for (QVariant& value : group)
            stream >> value;
        if (group[0].isNull())
            return layout;
        layout.append({group[0], group[1], group[2], group[3]});
    }
}


// A window's editor extensions: the window's own, or those of the first child of a scroll
// area's viewport.
IEditorExtensions* extensionsOf(QWidget* window)
{
    if (auto* own = dynamic_cast<IEditorExtensions*>(window))
        return own;
    if (auto* scroll = qobject_cast<QScrollArea*>(window)) {
        const QObjectList children = scroll->viewport()->children();
        if (!children.isEmpty())
            return dynamic_cast<IEditorExtensions*>(children.first());
    }
    return nullptr;
}

} // namespace

QByteArray CUserInterfaceServer::emptyLayout(const QDataStream& like)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(like.version());
    out.setByteOrder(like.byteOrder());
    writeTerminator(out);
    return bytes;
}

QList<QVariant> CUserInterfaceServer::savedLayout() const
{
    return m_savedLayout;
}

long CUserInterfaceServer::UI_saveLoadUIstate(bool load, QDataStream& stream)
{
    if (load) {
        if (m_reopening)
            return 0;
        const QList<QVariant> layout = readGroups(stream);
        if (m_owner) {
            if (TInputOutput* proxy = m_owner->inputOutput(0)) {
                if (EditorIPrefsQuery* preferences = m_owner->preferences()) {
                    const QUuid ports[2] = {preferences->getGUID(false), preferences->getGUID(true)};
                    proxy->selectPorts(ports, 0);
                }
            }
        }
        lockConsole(true);
        m_savedLayout = layout;
        lockConsole(false);
        return 0;
    }

    lockConsole(true);
    if (m_reopening) {
        for (const QVariant& value : m_reopenedLayout)
            stream << value;
    } else if (m_workspace && layoutShownOnWorkspace()) {
        for (QMdiSubWindow* frame : m_workspace->subWindowList(QMdiArea::StackingOrder)) {
            QWidget* window = frame->widget();
            IEditorExtensions* extensions = window ? extensionsOf(window) : nullptr;
            if (!extensions || window->isHidden() || frame->isHidden())
                continue;
            IGenericEditorPluginInterface* addOn = nullptr;
            if (extensions->EX_module(&addOn) != KtResult::Ok || !addOn)
                continue;
            const int windowIndex = std::abs(m_windowIndexes.value(window, 0));
            TGP_Information* info = addOn->GP_inforamtion(windowIndex, nullptr);
            if (!info)
                continue;
            if ((info->flags & TGP_Information::infoExecute) || windowIndex == 0) {
                addOn->GP_releaseInformation(info);
                continue;
            }
            TGP_Information* raw = addOn->GP_rawInformation(windowIndex, nullptr);
            if (!raw) {
                addOn->GP_releaseInformation(info);
                continue;
            }
            const QString key = editorWindowKey(windowIndex, raw->module);
            addOn->GP_releaseInformation(raw);
            const QRect rect(frame->pos(), window->size());
            QVariant privateState;
            extensions->ppd_save(&privateState);
            stream << QVariant(key) << QVariant(rect) << privateState
                   << QVariant(uint(frame->windowState().toInt()));
            addOn->GP_releaseInformation(info);
        }
    } else {
        // Without a workspace the page has gone (or was never shown): the host saves its
        // project after that, and the windows the user left open are the ones kept in memory.
        // A workspace whose showing has not reopened them yet keeps them the same way.
        for (const QVariant& value : keptLayout())
            stream << value;
    }
    lockConsole(false);
    writeTerminator(stream);
    return 0;
}

bool CUserInterfaceServer::layoutShownOnWorkspace() const
{
    const bool waiting =
        !m_savedLayout.isEmpty() || (m_layoutBuffer && !m_layoutBuffer->data().isEmpty());
    return !waiting || m_workspace->property(kSavedLayoutAppliedProperty).toBool();
}

QList<QVariant> CUserInterfaceServer::keptLayout() const
{
    if (!m_layoutBuffer || m_layoutBuffer->data().isEmpty())
        return m_savedLayout;
    QByteArray bytes = m_layoutBuffer->data();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    return readGroups(stream);
}

long CUserInterfaceServer::UI_saveUIState()
{
    if (!QCoreApplication::instance() || !console()) {
        delete std::exchange(m_layoutBuffer, nullptr);
        return 0;
    }
    lockConsole(true);
    // Captured before the buffer goes: a workspace not shown yet keeps what the buffer holds.
    QBuffer* buffer = nullptr;
    if (m_workspace) {
        buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        QDataStream stream(buffer);
        UI_saveLoadUIstate(false, stream);
        buffer->close();
    }
    delete std::exchange(m_layoutBuffer, buffer);
    lockConsole(false);
    return 0;
}

long CUserInterfaceServer::UI_loadUIState()
{
    // Off the GUI thread the buffered layout is dropped unread.
    if (NS_Utilities::mainThreadRunning()) {
        if (m_layoutBuffer && !m_layoutBuffer->data().isEmpty()) {
            m_layoutBuffer->open(QIODevice::ReadOnly);
            QDataStream stream(m_layoutBuffer);
            UI_saveLoadUIstate(true, stream);
            m_layoutBuffer->close();
        }
        delete m_layoutBuffer;
        m_layoutBuffer = nullptr;
        UI_triggerSavedUILoading(false);
        // On this thread the reopening has run to its end.
        if (m_workspace)
            m_workspace->setProperty(kSavedLayoutAppliedProperty, true);
    }
    delete m_layoutBuffer;
    m_layoutBuffer = nullptr;
    return 0;
}

bool CUserInterfaceServer::UI_triggerSavedUILoading(bool force)
{
    const bool counts = force || (m_owner && m_owner->firstShowing());
    // Host threads ask too: the layout is looked at under the lock that guards its replacement.
    lockConsole(true);
    const bool hasLayout = !m_savedLayout.isEmpty();
    lockConsole(false);
    if (!hasLayout && !counts)
        return false;
    const int32_t previous = InterlockedExchangeAdd(&m_pendingReopen, 1);
    const bool onGuiThread = NS_Utilities::mainThreadRunning();
    if (previous != 0 && !onGuiThread)
        return hasLayout;
    if (onGuiThread)
        reopenSavedEditorsCallback(this);
    else
        QCoreApplication::postEvent(CAppServer::MS(),
                                    new TMarshallEvent(this, &reopenSavedEditorsCallback));
    return hasLayout;
}

void reopenSavedEditorsCallback(QObject* object)
{
    if (auto* server = qobject_cast<CUserInterfaceServer*>(object))
        server->UI_reopenSavedEditorWindows();
}

bool CUserInterfaceServer::UI_reopenSavedEditorWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return false;
    const bool nested = std::exchange(m_reopening, true);
    QPointer<CUserInterfaceServer> self(this);
    bool answer = false;
    // The console is held for the whole run; a destroyed server must still release it.
    IMemAPI* memapi = console();
    int held = 0;
    const auto take = [&] {
        if (memapi) {
            memapi->MAPI_lock(true);
            ++held;
        }
    };
    const auto release = [&] {
        if (memapi && held > 0) {
            memapi->MAPI_lock(false);
            --held;
        }
    };

    if (m_workspace && memapi) {
        CAppServer::PrepareForBusyAction();
        m_owner->setFirstShowing(false);
        const bool hadLayout = !m_savedLayout.isEmpty();
        take();
        if (!nested)
            m_reopenedLayout = m_savedLayout;
        while (self && !m_savedLayout.isEmpty() && m_savedLayout.size() >= 4) {
            const QString key = m_savedLayout.takeFirst().toString();
            QRect rect = m_savedLayout.takeFirst().toRect();
            const QVariant privateState = m_savedLayout.takeFirst();
            m_savedLayout.takeFirst(); // the window state is not used
            if (rect.top() == rect.bottom())
                rect.setHeight(100);
            if (QCoreApplication::instance()) {
                release();
                processPendingEvents();
                if (self)
                    take();
            }
            if (!self)
                break;
            QPointer<QWidget> window = open_any_editor(key, &rect, 0x200);
            if (!self)
                break;
            if (window) {
                if (IEditorExtensions* extensions = extensionsOf(window))
                    extensions->ppd_load(&privateState);
                if (window && QCoreApplication::instance()) {
                    release();
                    processPendingEvents();
                    if (self)
                        take();
                }
            } else {
                qCInfo(lcShell).noquote() << "saved window" << key
                                          << "names no editor of the add-ons; not reopened";
            }
            answer = true;
        }
        if (self && !m_savedLayout.isEmpty() && m_savedLayout.size() < 4)
            m_savedLayout.clear();
        if (!hadLayout && self)
            open_any_editor(QStringLiteral("0;%1").arg(QUuid().toString()), nullptr, 0);
        // The walk lets Qt deliver posted host calls, which take the component lock: the
        // memory-API lock, which comes after it, is given back first.
        while (held > 0)
            release();
        if (self)
            destroyHiddenWindows();
    }
    while (held > 0)
        release();
    if (self) {
        m_reopening = false;
        m_reopenedLayout.clear();
        InterlockedExchangeAdd(&m_pendingReopen, -InterlockedExchangeAdd(&m_pendingReopen, 0));
        if (m_owner)
            m_owner->doNotifyAboutUIEvent(2);
    }
    return answer;
}
