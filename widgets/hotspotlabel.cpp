#include "hotspotlabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

CHotspotLabel::CHotspotLabel(QWidget* parent, const char*) : CLabelDisplay(parent, nullptr) {}

Qt::MouseButtons CHotspotLabel::buttonState(Qt::MouseButtons heldBefore,
                                            Qt::KeyboardModifiers modifiers)
{
    int state = heldBefore.toInt() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton);
    if (modifiers & Qt::ShiftModifier)
        state |= 0x100;
    if (modifiers & Qt::ControlModifier)
        state |= 0x200;
    if (modifiers & Qt::AltModifier)
        state |= 0x400;
    return Qt::MouseButtons::fromInt(state);
}

bool CHotspotLabel::inHotSpot(const QMouseEvent* e) const
{
    // Points on the border do not count.
    return m_hotSpot.contains(e->position().toPoint(), true);
}

void CHotspotLabel::mousePressEvent(QMouseEvent* e)
{
    if ((m_hotButtons & e->button()) && inHotSpot(e))
        emit hotspotClicked();
}

void CHotspotLabel::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && inHotSpot(e)) {
        // The editor the first opens may run a modal loop in which the label goes.
        const QPointer<CHotspotLabel> self(this);
        emit hotspotDoubleClicked();
        if (self)
            emit hotspotDoubleClicked(buttonState(e->buttons() & ~e->button(), e->modifiers()));
    }
}

void CHotspotLabel::keyPressEvent(QKeyEvent* e)
{
    if (!focusColor().isValid() || !hasFocus()) {
        // Neither handled nor handed to the parent.
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return)
        emit hotspotClicked();
    else
        e->ignore(); // goes on to the parent
}
