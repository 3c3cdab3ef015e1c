#pragma once
// Widget helpers that the add-ons compile in.

#include <QList>
#include <QString>
#include <QWidget>

class IMemAPI;

namespace QuarnUtils {

// Enables or disables every widget below `root`, at any depth, whose class is or inherits
// `className` (the root itself is left alone). Nothing happens without a console: the window is
// not connected to one yet. Objects of the class that are no widgets are passed over.
inline void EnableWidgets(QWidget* root, IMemAPI* memapi, const QString& className, bool enable)
{
    if (!memapi || !root)
        return;
    const QByteArray name = className.toLatin1();
    // The whole list first, then the changes in its order.
    QList<QWidget*> matching;
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* widget : descendants)
        if (widget->inherits(name.constData()))
            matching.append(widget);
    for (QWidget* widget : std::as_const(matching))
        widget->setEnabled(enable);
}

} // namespace QuarnUtils
