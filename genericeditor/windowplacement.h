#pragma once
// Where a new editor window opens in the workspace when no saved rectangle places it: inside the
// workspace, off the buttons of the window that opened it, and where it covers the other windows
// least. Pure geometry, in the workspace area's coordinates.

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

} // namespace NS_WindowPlacement
