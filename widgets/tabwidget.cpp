/*
 * Builds a tab widget, applying the name and window flags when given.
 */
#include "tabwidget.h"

CTabWidget::CTabWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QTabWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (flags)
        setWindowFlags(flags);
}
