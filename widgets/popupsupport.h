#pragma once
// What the grid pop-up and the pull-down menu label share besides their value list: the end of
// the press that opened a pop-up window, and the focus frame of a control.

class QPainter;
class QWidget;

namespace NS_PopupSupport {

// Sends the owner a synthetic, non-spontaneous left-button release at (0, 0): the pop-up window
// it opened has gone, so its press ends.
void endOwnerPress(QWidget* owner);
// The style's focus frame over the whole control, on the palette's foreground colour.
void drawFocusFrame(QPainter& painter, QWidget* control);

} // namespace NS_PopupSupport
