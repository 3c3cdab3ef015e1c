/*
 * Works out top-left corners with plain integer geometry and keeps no state between calls. For a
 * new frame, placeFrame takes a short list of positions per axis from candidates, rates every pair
 * with coveredArea and keeps the cheapest. keptInArea searches nothing: it returns the corner
 * unchanged or clamps it.
 */
#include "windowplacement.h"

#include <algorithm>
#include <tuple>

namespace NS_WindowPlacement {

namespace {

// Where two of the rectangles overlap, the shared part counts once for each. The products are
// 64-bit because they can exceed an int.
qint64 coveredArea(const QRect& frame, const QList<QRect>& rects)
{
    qint64 covered = 0;
    for (const QRect& rect : rects) {
        const QRect shared = frame.intersected(rect);
        if (!shared.isEmpty())
            covered += qint64(shared.width()) * shared.height();
    }
    return covered;
}

// The positions worth trying on one axis: the area's two ends and the places just beside every
// rectangle's edges, each held inside the area.
QList<int> candidates(int area, int frame, const QList<QRect>& rects, bool horizontal)
{
    // With area 800, frame 300 and a window from 100 up to 400, last is 500; the window offers 400
    // and -200, and after clamping the result is {0, 400, 500}.
    const int last = std::max(0, area - frame);
    QList<int> positions{0, last};
    for (const QRect& rect : rects) {
        const int low = horizontal ? rect.left() : rect.top();
        const int high = horizontal ? rect.right() + 1 : rect.bottom() + 1;
        positions << high << low - frame;
    }
    for (int& position : positions)
        position = std::clamp(position, 0, last);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace

QPoint placeFrame(const QSize& area, const QSize& frame, const QList<QRect>& windows,
                  const QList<QRect>& keepFree)
{
    const QList<QRect> edges = windows + keepFree;
    const QList<int> xs = candidates(area.width(), frame.width(), edges, true);
    const QList<int> ys = candidates(area.height(), frame.height(), edges, false);
    QPoint best(xs.constFirst(), ys.constFirst());
    auto bestCost = std::make_tuple(qint64(-1), qint64(0), 0, 0);
    for (const int y : ys) {
        for (const int x : xs) {
            const QRect placed(QPoint(x, y), frame);
            const auto cost = std::make_tuple(coveredArea(placed, keepFree),
                                              coveredArea(placed, windows), y, x);
            // A negative first element means nothing is chosen yet. Tuples compare from left to
            // right, so y, then x, settle equal coverage.
            if (std::get<0>(bestCost) < 0 || cost < bestCost) {
                bestCost = cost;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}

QPoint keptInArea(const QRect& frame, const QSize& area)
{
    const int margin = kReachableMargin;
    if (area.width() < margin || area.height() < margin)
        return frame.topLeft();
    const int left = frame.left();
    const int top = frame.top();
    const bool reachable = top >= 0 && top <= area.height() - margin
        && left <= area.width() - margin && left + frame.width() >= margin;
    // A frame 300 wide at left -296 shows 4 pixels, one too few, and moves to 0.
    if (reachable)
        return frame.topLeft();
    return QPoint(std::clamp(left, 0, std::max(0, area.width() - frame.width())),
                  std::clamp(top, 0, std::max(0, area.height() - frame.height())));
}

} // namespace NS_WindowPlacement
