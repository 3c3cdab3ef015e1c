/*
 * Two helpers without state of their own: one hands a widget a made-up left-button release, the
 * other lets the widget's own style draw its focus frame with the caller's open painter.
 */
#include "popupsupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace NS_PopupSupport {

void endOwnerPress(QWidget* owner)
{
    if (!owner)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0),
                        QPointF(owner->mapToGlobal(QPoint(0, 0))), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(owner, &release);
}

void drawFocusFrame(QPainter& painter, QWidget* control)
{
    QStyleOptionFocusRect option;
    option.initFrom(control);
    option.backgroundColor = control->palette().color(control->foregroundRole());
    control->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, control);
}

} // namespace NS_PopupSupport
