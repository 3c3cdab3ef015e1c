#pragma once
// Helpers the controls share: repainting after a change of geometry data, finding the editor
// window of a control, deleting a private record, and the strip-image look (one frame of a
// strip, grey when disabled, tinted when focused).

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace NS_Utilities {

// Repaints a visible control whose image, frame count or column count changed. Answers whether
// it repainted.
template <class Control>
bool geometry_change(Control* control)
{
    if (!control || !control->isVisible())
        return false;
    control->update();
    return true;
}

// Deletes the object and clears the pointer.
template <class T>
void safe_delete1(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

// The rectangle of one frame of a strip image: frames of equal height stacked from the top,
// repeated in columns side by side. Null when the cell is outside the grid or the strip is
// empty.
QRect stripFrameRect(const QSize& stripSize, int frames, int columns, int column, int frame);
// A copy of that frame, null when there is none.
QPixmap stripFrame(const QPixmap& strip, int frames, int columns, int column, int frame);

// How a control shows its current frame: grey when disabled; tinted with the focus colour when
// it has keyboard focus and the colour is valid (black draws a dark frame instead); else as is.
QPixmap controlLook(const QPixmap& frame, bool enabled, bool focused, const QColor& focusColor);

// A value text in a box too narrow for it, as a panel shows it: the font shrinks (down to a few
// pixels) until the text fits the width, and what still does not fit is elided, not cut at both
// edges.
QFont fittedFont(QFont font, const QString& text, int width);
void drawFittedText(QPainter& painter, const QRect& box, int alignment, const QString& text);

// Keeps a label's text whole in the label's width: now and whenever its font or size changes
// (the shell enlarges the fonts a window sets itself), the font shrinks as fittedFont does until
// the text fits. For labels whose rectangle the form fixes.
void keepTextFitted(QLabel* label);
// The font the form gives such a label, the largest it shows; the label's own font for a label
// that is not kept fitted.
QFont formFontOf(const QLabel* label);

// WCAG relative luminance of a colour (0 black to 1 white), and the contrast ratio of two
// colours (1 to 21).
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& first, const QColor& second);

// A panel of the given colour whose disabled texts stay readable: the background role takes the
// colour (filled), and the disabled text roles a grey that stands out from it by at least 3.5:1,
// still apart from the enabled text's colour. The children inherit both.
void setPanelColour(QWidget* panel, const QColor& colour);

// A button that opens a window (DETAIL, an element or key button) looks the same after its click
// as before: the click opens, it switches nothing. Only the pressed look shows while it is down.
void keepOpenerLook(QAbstractButton* button);

} // namespace NS_Utilities

// The widget itself or its nearest parent widget that is an Interface (an editor window for
// IEditorExtensions), or null.
template <class Interface>
QWidget* rootObjectOfClass(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<Interface*>(w))
            return w;
    }
    return nullptr;
}

// The line and page keys of a stepping control: Up and Down step a line, PageUp and PageDown a
// page. Answers false, doing nothing, for any other key.
template <class SteppingControl>
bool applyLineAndPageKey(SteppingControl& control, int key)
{
    switch (key) {
    case Qt::Key_Up:
        control.addLine();
        return true;
    case Qt::Key_Down:
        control.subtractLine();
        return true;
    case Qt::Key_PageUp:
        control.addPage();
        return true;
    case Qt::Key_PageDown:
        control.subtractPage();
        return true;
    default:
        return false;
    }
}
