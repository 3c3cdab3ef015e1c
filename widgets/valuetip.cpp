/*
 * Keeps a label hidden and without size until setTipText() sizes it and showOver() places and
 * shows it. Its position comes straight from the control's geometry, which works because both
 * share one parent and so one coordinate system.
 */
#include "valuetip.h"

#include <QFontMetrics>

CValueTip::CValueTip(QWidget* control)
    : QLabel(control ? control->parentWidget() : nullptr), m_control(control)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 60));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    resize(0, 0);
    hide();
    if (m_control)
        move(m_control->x(), m_control->geometry().bottom());
}

void CValueTip::setTipText(const QString& text)
{
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text) + 2, metrics.height() + 2);
    setText(text);
}

void CValueTip::showOver(bool pointerInside)
{
    if (!pointerInside) {
        hide();
        return;
    }
    // The control may have moved since the tip was made.
    if (m_control)
        move(m_control->x(), m_control->geometry().bottom());
    show();
    // Siblings stacked higher would otherwise cover the tip.
    raise();
}
