// The workspace of the editor windows and the menus built from the add-ons' editor descriptions.

#include "addondescriptor.h"
#include "compihxinitialise.h"
#include "editorworkspace.h"
#include "genericeditorplugin.h"
#include "imemapi.h"
#include "resultcodes.h"
#include "shelllog.h"
#include "shellmenus.h"
#include "userinterfaceserver.h"
#include "utilities.h"

#include <QMenu>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Workspace

QMdiArea* CompIHXInitialise::currentWorkspace() const
{
    return m_workspace.data();
}

QMdiArea* CompIHXInitialise::workspace(QWidget* parent)
{
    // Widgets may be made and reparented on the main thread only, so any other caller gets the
    // present pointer, which may be null.
    if (!NS_Utilities::mainThreadRunning())
        return m_workspace.data();
    CUserInterfaceServer* server = m_userInterface.data();
    if (QMdiArea* existing = m_workspace.data()) {
        // Between two showings the workspace and its windows live on, hidden, under the step
        // parent; once the console is closing down (or gone) it becomes a hidden top-level.
        const bool closingDown = !m_console || m_console->MAPI_closingDown(false) != KtResult::Failure;
        // An explicit parent wins. Without one, the step parent is taken while the console is
        // still running; otherwise parent stays null and the workspace becomes a top-level.
        if (!parent && !closingDown && server)
            parent = server->stepParent(true);
        // Qt hides a widget whose parent changes, so showing the workspace again is left to the
        // caller.
        existing->setParent(parent);
        existing->move(0, 0);
        return existing;
    }
    // Without a console there is no one to hand the workspace to: none is made.
    if (!m_console) {
        qCInfo(lcShell) << "no workspace without a connected console";
        return nullptr;
    }
    auto* created = new CEditorWorkspace(parent);
    created->setObjectName(QStringLiteral("KT5/KT7 (Voice)"));
    created->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    created->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Stored before the console hears of it, so that a call back into workspace() from there finds
    // this one and makes no second.
    m_workspace = created;
    m_console->MAPI_setWorkspace(created);
    return created;
}

// ---------------------------------------------------------------------------------------------
// Menus

namespace {

// One editor description waiting for its menu item.
struct TInfoPair {
    TGP_Information* info;
    TAddOnDescriptor* descriptor;
    int editorId;
};

QString menuPathOf(const TGP_Information& info)
{
    return info.menuPath ? *info.menuPath : QString();
}

// Menu order, then item order, then the whole path's text by UTF-16 code units.
bool SInfoPairSorter(const TInfoPair* a, const TInfoPair* b)
{
    // std::sort needs a strict ordering: an element never comes before itself, and equal keys give
    // false both ways.
    if (!a || !b || a == b)
        return false;
    if (a->info->menuOrder != b->info->menuOrder)
        return a->info->menuOrder < b->info->menuOrder;
    if (a->info->itemOrder != b->info->itemOrder)
        return a->info->itemOrder < b->info->itemOrder;
    return QString::compare(menuPathOf(*a->info), menuPathOf(*b->info), Qt::CaseSensitive) < 0;
}

// The window-control name of a description, however its ten bytes end.
QByteArray windowControlOf(const TGP_Information& info)
{
    // A name may fill the whole field without a terminating zero, so the length is bounded by the
    // field's size.
    return QByteArray(info.windowControl, int(strnlen(info.windowControl, sizeof info.windowControl)));
}

} // namespace

// The descriptor takes the module of a description, unless another add-on holds it already.
static void learnModule(const QList<TAddOnDescriptor*>& addOns, TAddOnDescriptor* descriptor,
                        const QUuid& module)
{
    // A description without a module leaves the descriptor as it is, and a repeated module needs
    // no second search.
    if (module.isNull() || descriptor->module == module)
        return;
    for (const TAddOnDescriptor* other : addOns) {
        if (other && other != descriptor && other->module == module) {
            qCWarning(lcShell).noquote()
                << "add-on in" << descriptor->folder.path() << "claims the module"
                << module.toString() << "of the add-on in" << other->folder.path()
                << "- skipped; the editors of that module open from the first add-on";
            return;
        }
    }
    descriptor->module = module;
}

// Works in two passes under the lock. The first asks each add-on for its descriptions, registers
// window controls and keeps those with a menu path; the second goes through the kept ones in menu
// order, makes their items and hands the descriptions back to the add-on. Between the passes the
// pairs hold plain pointers to descriptions that are not yet released.
void CompIHXInitialise::createUIElements(CUserInterfaceServer* server)
{
    QMutexLocker lock(m_lock);
    if (!server)
        return;
    initializeAddOnModules(server);

    const QList<TAddOnDescriptor*> addOns = modules();
    std::vector<TInfoPair*> pairs;
    for (TAddOnDescriptor* descriptor : addOns) {
        if (!descriptor || !descriptor->addOn)
            continue;
        const int count = descriptor->addOn->GP_editorCount(nullptr);
        // A count outside 0 to 16383 is taken as nonsense, and the add-on is left out as a whole.
        if (count < 0 || count > 0x3FFF) {
            qCWarning(lcShell).noquote() << "add-on in" << descriptor->folder.path()
                                         << "reports" << count << "editors - none used";
            continue;
        }
        // Editor ids start at 1. The add-on pointer is tested again on each round because the body
        // calls through it.
        for (int id = 1; id <= count && descriptor->addOn; ++id) {
            TGP_Information* info = descriptor->addOn->GP_rawInformation(id, nullptr);
            if (!info)
                continue;
            const QByteArray control = windowControlOf(*info);
            // Done before the menu path is looked at, so editors without a menu item get their
            // window control registered too.
            if (!control.isEmpty() && m_console)
                m_console->MAPI_registerWindowControl(control.constData(), info->module,
                                                      info->windowControlArg);
            // Without a path there is nothing to sort or insert, so the description is finished
            // here. Its module is read before the release, after which info must not be touched.
            // These modules are learned ahead of those in the second pass, and the first add-on to
            // hold a module keeps it.
            if (!info->menuPath) {
                learnModule(addOns, descriptor, info->module);
                descriptor->addOn->GP_releaseInformation(info);
                continue;
            }
            pairs.push_back(new TInfoPair{info, descriptor, id});
        }
    }
    // Sorting over all add-ons at once lets their items mix within a menu. Descriptions equal in
    // all three keys come out in no fixed order.
    std::sort(pairs.begin(), pairs.end(), SInfoPairSorter);

    for (TInfoPair* pair : pairs) {
        const TGP_Information& info = *pair->info;
        // "A[/]B[/]C" gives the popups A and B and the item C; empty parts vanish, so a leading
        // "[/]" changes nothing.
        const QStringList components =
            menuPathOf(info).split(QStringLiteral("[/]"), Qt::SkipEmptyParts);
        if (!components.isEmpty()) {
            QWidget* parentMenu = server->menuData();
            QMenu* popup = nullptr;
            // Walks down all parts but the last. The inserted flag belongs to the shared entry, so
            // a popup used by several editors enters its parent once.
            for (int i = 0; i + 1 < components.size(); ++i) {
                TMenuMapInfo* entry = server->UI_menuObjectFromID(components.at(i), info.menuId);
                popup = entry->popup.data();
                if (parentMenu && !entry->inserted && popup) {
                    entry->inserted = true;
                    NS_ShellMenus::insertPopup(parentMenu, popup, components.at(i), entry->id);
                }
                parentMenu = popup;
            }
            // A path of a single part names no popup, so it yields no item; its module is still
            // learned below.
            if (popup) {
                // The count test keeps a separator from becoming the first thing in a popup.
                if ((info.flags & TGP_Information::infoSeparatorBefore)
                    && NS_ShellMenus::itemCount(popup) > 0)
                    popup->addSeparator();
                // The item's callback holds the router by plain pointer, so the router has to live
                // as long as the item can be triggered.
                auto* router = new TSlotRouter(unsigned(pair->editorId), pair->descriptor, server);
                NS_ShellMenus::insertItem(popup, NS_ShellMenus::itemCount(popup),
                                          components.last(),
                                          info.accelerator ? *info.accelerator : QKeySequence(),
                                          info.itemId, router,
                                          [router] { router->menuActionRouter(); });
            }
        }
        // info refers into the description, so the module must be read before the release below.
        learnModule(addOns, pair->descriptor, info.module);
        if (pair->descriptor->addOn)
            pair->descriptor->addOn->GP_releaseInformation(pair->info);
        delete pair;
    }

    server->UI_setupDefaultMenus();
    doNotifyAboutUIEvent(0);
}
