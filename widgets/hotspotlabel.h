#pragma once
// A value label with a clickable rectangle: a press with one of its hot mouse buttons, or Space
// or Return while it has focus, inside the hot spot emits hotspotClicked(); a left double click
// there emits hotspotDoubleClicked(). The editor windows use it for texts that open another
// window. It never offers the value label's number entry.

#include "labeldisplay.h"

#include <QRect>

class CHotspotLabel : public CLabelDisplay {
    Q_OBJECT
    Q_PROPERTY(QRect hotSpot READ hotSpot WRITE setHotSpot)
    Q_PROPERTY(Qt::MouseButtons hotButtons READ hotButtons WRITE setHotButtons)

public:
    // The name is not given to the label: hot-spot labels carry no object name.
    CHotspotLabel(QWidget* parent = nullptr, const char* name = nullptr);

    QRect hotSpot() const { return m_hotSpot; }
    Qt::MouseButtons hotButtons() const { return m_hotButtons; }

    // A mouse event's state as the double-click signal carries it: the mouse buttons held
    // before the event (left 1, right 2, middle 4) and the keyboard modifiers in the bits that
    // NS_Utilities::modifierState() uses (Shift 0x100, Control 0x200, Alt 0x400).
    static Qt::MouseButtons buttonState(Qt::MouseButtons heldBefore,
                                        Qt::KeyboardModifiers modifiers);

public Q_SLOTS:
    void setHotSpot(const QRect& spot) { m_hotSpot = spot; }
    void setHotButtons(Qt::MouseButtons buttons) { m_hotButtons = buttons; }

Q_SIGNALS:
    void hotspotClicked();
    void hotspotDoubleClicked();
    void hotspotDoubleClicked(Qt::MouseButtons state);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool inHotSpot(const QMouseEvent* e) const;

    QRect m_hotSpot; // empty: (0, 0) to (-1, -1), nothing is clickable
    Qt::MouseButtons m_hotButtons = Qt::LeftButton;
};
