#pragma once
// The menu of the pull-down menu label: a QMenu whose entries are found by a menu id, as the
// forms and the label address them, through a registry from id to action (the id is also the
// action's data). It opens under its owner without blocking, and a mouse release outside it
// (the end of the press that opened it) neither chooses nor closes.

#include <QMap>
#include <QMenu>
#include <QPointer>

class CMenuObject : public QMenu {
    Q_OBJECT
public:
    explicit CMenuObject(QWidget* parent = nullptr);

    // Appends a checkable entry with the id; an existing entry of that id is replaced.
    QAction* insertItem(const QString& text, int id);
    void clear();
    QAction* actionForId(int id) const { return m_actions.value(id); }
    int idOf(const QAction* action) const;
    QList<int> ids() const { return m_actions.keys(); }
    void setItemChecked(int id, bool checked);
    bool isItemChecked(int id) const;
    void setItemEnabled(int id, bool enabled);

    // Opens under the owner's bottom-left corner; without an owner, where it is, with focus.
    void popup(QWidget* owner);
    QWidget* owner() const { return m_owner; }

Q_SIGNALS:
    void activated(int id);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Every way the menu goes (a choice, Escape, a click outside) ends with its owner's press.
    void hideEvent(QHideEvent* e) override;

private:
    QMap<int, QAction*> m_actions;
    QPointer<QWidget> m_owner;
};
