#pragma once
// Items of the application popups found by the numeric ids the add-ons give them: the shell
// keeps an item's id in its action's data, so the shell and the add-ons find, enable and check
// the items by id.

#include <QAction>
#include <QMenu>

namespace NS_MenuItems {

// The item of a popup with an id, or null.
inline QAction* itemById(const QMenu* popup, int id)
{
    if (!popup)
        return nullptr;
    for (QAction* action : popup->actions())
        if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == id)
            return action;
    return nullptr;
}

inline void setItemEnabled(QMenu* popup, int id, bool enabled)
{
    if (QAction* action = itemById(popup, id))
        action->setEnabled(enabled);
}

} // namespace NS_MenuItems
