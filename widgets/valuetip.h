#pragma once
// The small yellow label under a knob or fader that shows its value text while the pointer is
// over the control. A sibling of the control (a child of its parent), so that it may stick out
// of the control's own rectangle.

#include <QLabel>

class CValueTip : public QLabel {
public:
    explicit CValueTip(QWidget* control);

    // Sizes the tip to the text (its width plus 2 by the font height plus 2) and sets it.
    void setTipText(const QString& text);
    // For the control's enter and leave events: placed at the control's left edge with its top
    // on the control's bottom row, shown and raised; or hidden.
    void showOver(bool pointerInside);

private:
    QWidget* m_control;
};

using CDialTip = CValueTip;
using CFaderTip = CValueTip;
