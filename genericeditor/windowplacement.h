#pragma once
// Where an editor window's frame may lie in the workspace, and where a new one opens when no saved
// rectangle places it: inside the workspace, off the buttons of the window that opened it, and
// where it covers the other windows least. Pure geometry, in the workspace area's coordinates.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace NS_WindowPlacement {

// The top-left corner for a frame of the given size in an area of the given size. keepFree are
// the rectangles the frame should not cover (the opener's buttons): covering less of them comes
// first, covering less of the windows second, then the corner nearest the top and the left. A
// frame larger than the area goes to the area's corner on that axis.
QPoint placeFrame(const QSize& area, const QSize& frame, const QList<QRect>& windows,
                  const QList<QRect>& keepFree);

// How far a frame's top row stays inside the area: the margin the workspace keeps when a person
// drags a frame towards its edges.
constexpr int kReachableMargin = 5;

// The one rule for a frame's place, used wherever a frame is placed or moved and when a saved
// window is restored, so that a window comes back exactly where it was. A frame whose top lies
// inside the area, at most kReachableMargin above its bottom, and whose top row has
// kReachableMargin pixels inside the area horizontally stays where it is, also partly outside;
// any other frame is brought wholly inside (its top-left corner at the area's when it is larger).
// An area smaller than the margin places nothing.
QPoint keptInArea(const QRect& frame, const QSize& area);

} // namespace NS_WindowPlacement
