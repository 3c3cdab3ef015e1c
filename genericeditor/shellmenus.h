#pragma once
// Menu items found by the numeric ids the add-ons give them: the id is kept in the action's
// data, so a popup's items can be looked up, enabled and disabled by id as the editors expect.

#include <QKeySequence>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace NS_ShellMenus {

// The item of a popup with an id, or null.
QAction* itemById(const QMenu* popup, int id);
void setItemEnabled(QMenu* popup, int id, bool enabled);

// Inserts before the item at `index` (appends past the end). Returns the item's id.
int insertItem(QMenu* popup, int index, const QString& text, const QKeySequence& accelerator,
               int id, QObject* context, std::function<void()> triggered);
void insertSeparator(QMenu* popup, int index);

// Puts a popup at the end of a parent menu (a menu bar or another popup) under a title.
QAction* insertPopup(QWidget* parentMenu, QMenu* popup, const QString& text, int id);

// The number of items of a popup, separators included.
int itemCount(const QMenu* popup);

} // namespace NS_ShellMenus
