/*
 * Builds items, separators and submenus on Qt popups, and finds or enables items again by number.
 * The id goes into the action's data on insertion; itemById() and setItemEnabled() leave the
 * lookup to NS_MenuItems.
 */
#include "shellmenus.h"

#include "menuitems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace NS_ShellMenus {

namespace {

QAction* actionAt(const QMenu* popup, int index)
{
    // Null is a usable answer here: QMenu's insert calls append when the action to insert before
    // is null, so an index past the end, or a negative one, adds at the end.
    const QList<QAction*> actions = popup->actions();
    return index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
}

} // namespace

QAction* itemById(const QMenu* popup, int id) { return NS_MenuItems::itemById(popup, id); }

void setItemEnabled(QMenu* popup, int id, bool enabled)
{
    NS_MenuItems::setItemEnabled(popup, id, enabled);
}

int insertItem(QMenu* popup, int index, const QString& text, const QKeySequence& accelerator,
               int id, QObject* context, std::function<void()> triggered)
{
    auto* action = new QAction(text, popup);
    action->setShortcut(accelerator);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, context, std::move(triggered));
    popup->insertAction(actionAt(popup, index), action);
    return id;
}

void insertSeparator(QMenu* popup, int index)
{
    popup->insertSeparator(actionAt(popup, index));
}

QAction* insertPopup(QWidget* parentMenu, QMenu* popup, const QString& text, int id)
{
    popup->setTitle(text);
    QAction* action = nullptr;
    // A parent that is neither a menu bar nor a menu gives null; the popup then has its new title
    // but is attached nowhere.
    if (auto* bar = qobject_cast<QMenuBar*>(parentMenu))
        action = bar->addMenu(popup);
    else if (auto* menu = qobject_cast<QMenu*>(parentMenu))
        action = menu->addMenu(popup);
    if (action)
        action->setData(id);
    return action;
}

int itemCount(const QMenu* popup)
{
    return popup ? int(popup->actions().size()) : 0;
}

} // namespace NS_ShellMenus
