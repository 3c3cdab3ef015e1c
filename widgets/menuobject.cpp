/*
 * Gives QMenu items integer ids: a table maps each id to its action, the action carries the id as
 * data, and a triggered item is reported by that id.
 */
#include "menuobject.h"

#include "popupsupport.h"

#include <QHideEvent>
#include <QMouseEvent>

CMenuObject::CMenuObject(QWidget* parent) : QMenu(parent)
{
    setMouseTracking(true);
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        const int id = idOf(action);
        // An action added without an id yields 0 from its empty data; comparing it with the table
        // entry keeps it from being reported as item 0.
        if (actionForId(id) == action)
            Q_EMIT activated(id);
    });
}

QAction* CMenuObject::insertItem(const QString& text, int id)
{
    // Reusing an id deletes the earlier item, and the new one goes to the end of the menu.
    delete m_actions.take(id);
    auto* action = addAction(text);
    action->setCheckable(true);
    action->setData(id);
    m_actions.insert(id, action);
    return action;
}

void CMenuObject::clear()
{
    // The table is emptied too, since QMenu::clear() deletes the actions it points to.
    m_actions.clear();
    QMenu::clear();
}

int CMenuObject::idOf(const QAction* action) const
{
    return action ? action->data().toInt() : -1;
}

void CMenuObject::setItemChecked(int id, bool checked)
{
    if (QAction* action = actionForId(id))
        action->setChecked(checked);
}

bool CMenuObject::isItemChecked(int id) const
{
    const QAction* action = actionForId(id);
    return action && action->isChecked();
}

void CMenuObject::setItemEnabled(int id, bool enabled)
{
    if (QAction* action = actionForId(id))
        action->setEnabled(enabled);
}

void CMenuObject::popup(QWidget* owner)
{
    m_owner = owner;
    if (owner) {
        QMenu::popup(owner->mapToGlobal(QPoint(0, owner->height())));
        return;
    }
    show();
    setFocus();
}

void CMenuObject::mouseReleaseEvent(QMouseEvent* e)
{
    // Releases outside the menu are dropped.
    if (rect().contains(e->position().toPoint()))
        QMenu::mouseReleaseEvent(e);
}

void CMenuObject::hideEvent(QHideEvent* e)
{
    QMenu::hideEvent(e);
    NS_PopupSupport::endOwnerPress(m_owner);
}
