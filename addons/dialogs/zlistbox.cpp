/*
 * Keeps the confirm keys out of the list: an ignored key event travels on to the parent widget,
 * while other keys get QListWidget's usual handling.
 */
#include "zlistbox.h"

#include <QKeyEvent>

ZListBox::ZListBox(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QListWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (flags)
        setWindowFlags(flags);
}

void ZListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QListWidget::keyPressEvent(event);
}
