#include "userinterfaceserver.h"

#include "compihxinitialise.h"
#include "editoriprefsquery.h"
#include "imemapi.h"
#include "tinputoutput.h"
#include "utilities.h"

#include <QDataStream>
#include <QIODevice>
#include <QUuid>
#include <QMenu>
#include <QMdiArea>
#include "resultcodes.h"

namespace {

void writeTerminator(QDataStream& stream)
{
    for (int i = 0; i < 4; ++i)
        stream << QVariant();
}

} // namespace

CUserInterfaceServer::CUserInterfaceServer(CompIHXInitialise* owner)
    : m_owner(owner), m_modalObserver(new TModalDialogObserver(this))
{
}

CUserInterfaceServer::~CUserInterfaceServer() = default;

HRESULT CUserInterfaceServer::CS_saveViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(false, stream);
}

HRESULT CUserInterfaceServer::CS_loadViaStream(QDataStream& stream)
{
    return UI_saveLoadUIstate(true, stream);
}

long CUserInterfaceServer::UI_saveLoadUIstate(bool load, QDataStream& stream)
{
    if (!load) {
        // No workspace holds editor windows yet: the layout is the terminating group alone.
        writeTerminator(stream);
        return 0;
    }
    if (m_reopening)
        return 0;
    QList<QVariant> layout;
    for (;;) {
        QVariant group[4];
        for (QVariant& value : group)
            stream >> value;
        if (group[0].isNull())
            break;
        layout.append({group[0], group[1], group[2], group[3]});
    }
    if (m_owner) {
        if (TInputOutput* proxy = m_owner->inputOutput(0)) {
            if (EditorIPrefsQuery* prefs = m_owner->preferences()) {
                const QUuid ports[2] = {prefs->getGUID(false), prefs->getGUID(true)};
                proxy->selectPorts(ports, 0);
            }
        }
    }
    IMemAPI* console = m_owner ? m_owner->console() : nullptr;
    if (console)
        console->MAPI_lock(true);
    m_savedLayout = layout;
    if (console)
        console->MAPI_lock(false);
    return 0;
}

QByteArray CUserInterfaceServer::emptyLayout(const QDataStream& like)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(like.version());
    out.setByteOrder(like.byteOrder());
    writeTerminator(out);
    return bytes;
}

// ---- not built yet: placeholders so that the library links ----
HRESULT CUserInterfaceServer::CS_mainWidget(QWidget**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_modulePath(IUnknown*, QString&) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_iUnk(const QUuid&, IUnknown**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_isEditorOpened(const QUuid&, int, QWidget**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_reparent(QWidget*, QWidget*, const QPoint&, bool) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_openEditor(const QUuid&, int, QWidget**, const QRect*, bool) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_closeEditor(QWidget*) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_reopenDefaultEditors(bool) { return KtResult::Ok; }
HRESULT CUserInterfaceServer::CS_menuObject(const QString&, QMenu**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_menuObjectFromID(int, QMenu**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_activeWindow(QWidget**) { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_updatePortInformation() { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_closeParent() { return KtResult::Failure; }
HRESULT CUserInterfaceServer::CS_showHelp(const QString&) { return KtResult::Ok; }
IUnknown* CUserInterfaceServer::CS_compInitialize() { return nullptr; }
long CUserInterfaceServer::UI_saveUIState() { return 0; }
long CUserInterfaceServer::UI_loadUIState() { return 0; }
bool CUserInterfaceServer::UI_triggerSavedUILoading(bool) { return false; }
void CUserInterfaceServer::UI_assignContext(QWidget*, QMdiArea*) {}
void CUserInterfaceServer::UI_setupDefaultMenus() {}
TMenuMapInfo* CUserInterfaceServer::UI_menuObject(const QString&) { return nullptr; }
TMenuMapInfo* CUserInterfaceServer::UI_menuObjectFromID(const QString&, int) { return nullptr; }
void CUserInterfaceServer::editor_helper(bool, unsigned, TAddOnDescriptor*, QWidget**, const QRect*, unsigned) {}
QWidget* CUserInterfaceServer::open_any_editor(const QString&, const QRect*, unsigned) { return nullptr; }
void CUserInterfaceServer::doCloseWindow(QWidget*) {}
QWidget* CUserInterfaceServer::stepParent(bool) { return nullptr; }
IMemAPI* CUserInterfaceServer::memapi() const { return nullptr; }
EditorIPrefsQuery* CUserInterfaceServer::prefs() const { return nullptr; }
TInputOutput* CUserInterfaceServer::transport() const { return nullptr; }
QList<QVariant> CUserInterfaceServer::savedLayout() const { return m_savedLayout; }
QWidget* CUserInterfaceServer::openEditor(const QString&) const { return nullptr; }
int CUserInterfaceServer::windowIndexOf(const QObject*) const { return 0; }
QString CUserInterfaceServer::editorWindowKey(int windowIndex, const QUuid& module) { return QStringLiteral("%1;%2").arg(windowIndex).arg(module.toString()); }
bool CUserInterfaceServer::eventFilter(QObject*, QEvent*) { return false; }
void CUserInterfaceServer::editor_helper(quint32, TAddOnDescriptor*, quint32) {}
void CUserInterfaceServer::doCloseWindow() {}
void CUserInterfaceServer::window_close(int) {}
void CUserInterfaceServer::doCloseAllWindows() {}
void CUserInterfaceServer::window_closeAll(int) {}
void CUserInterfaceServer::layerMenuAboutToShow() {}
void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject*) {}
void CUserInterfaceServer::doCascadeWindows() {}
void CUserInterfaceServer::doTileWindows() {}
bool CUserInterfaceServer::UI_reopenSavedEditorWindows() { return false; }
void CUserInterfaceServer::windowsMenuAboutToShow() {}
void CUserInterfaceServer::destroyHiddenWindows() {}
TMenuMapInfo::TMenuMapInfo(QMenu* popup, bool inserted, int id) : popup(popup), id(id), inserted(inserted) {}
TSlotRouter::TSlotRouter(unsigned editorId, TAddOnDescriptor* descriptor, CUserInterfaceServer* server) : QObject(server), m_descriptor(descriptor), m_editorId(editorId) {}
void TSlotRouter::menuActionRouter() {}
void reopenSavedEditorsCallback(QObject*) {}
void enlargeOwnFonts(QWidget*) {}
namespace THack { void makeItToolWindow(QWidget*, bool) {} }
QWidget* getParentWindowWidget(IClientServices*) { return nullptr; }
