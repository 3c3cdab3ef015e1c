#include "commonlfo.h"

#include <QPainter>

namespace {

// The time parameters of the points, in point order.
const char* const kTimeAddresses[] = {
    "FEkNormalCommonLFO/kNrmComLFODelayTime",
    "FEkNormalCommonLFO/kNrmComLFOFadeInTime",
    "FEkNormalCommonLFO/kNrmComLFOHoldTime",
    "FEkNormalCommonLFO/kNrmComLFOFadeOutTime",
};

constexpr int kLeftMargin = 4;

} // namespace

CCommonLFO::CCommonLFO(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    m_centreLine = true;
    InitGraph();
}

// The graph's own address is the delay's: its edit state shows or hides the whole graph.
void CCommonLFO::InitGraph()
{
    for (const char* address : kTimeAddresses)
        AddPoint(GraphPoint(QString::fromLatin1(address), QString(), 0, 0));
    setNamedAddress(QString::fromLatin1(kTimeAddresses[Delay]));
    connectMemAPI();
}

int CCommonLFO::segmentSpan(int width) { return width / 4 - 2; }

int CCommonLFO::segmentLength(const GraphPoint& point, int span)
{
    return graphScale(qint64(point.xValue) - point.xMin, span, qint64(point.xMax) - point.xMin);
}

void CCommonLFO::UpdatePoints(PointList& points)
{
    const int cy = height() / 2;
    const int span = segmentSpan(width());
    // Each point starts where the one before it ends; the delay starts at the left margin.
    // Segments are held within kFarPixel, so the sum of four stays far inside an int.
    int x = kLeftMargin;
    for (int i = 0; i < int(points.size()); ++i) {
        GraphPoint& point = points[size_t(i)];
        x += segmentLength(point, span);
        point.screenX = x;
        point.screenY = (i == FadeIn || i == Hold) ? cy - kHalfBand : cy;
    }
}

// Nothing during the delay, the band opening over the fade-in, full during the hold and
// closing over the fade-out: the upper outline through the points, the lower one mirrored.
void CCommonLFO::DrawLines(QPainter& painter, PointList& points)
{
    if (points.size() < 4)
        return;
    const int cy = height() / 2;
    const QPoint p0(points[Delay].screenX, points[Delay].screenY);
    const QPoint p1(points[FadeIn].screenX, points[FadeIn].screenY);
    const QPoint p2(points[Hold].screenX, points[Hold].screenY);
    const QPoint p3(points[FadeOut].screenX, points[FadeOut].screenY);
    const QPoint lower1(p1.x(), cy + kHalfBand);
    const QPoint lower2(p2.x(), cy + kHalfBand);
    painter.drawLine(QPoint(kLeftMargin, cy), p0);
    painter.drawLine(p0, p1);
    painter.drawLine(p1, p2);
    painter.drawLine(p2, p3);
    painter.drawLine(p0, lower1);
    painter.drawLine(lower1, lower2);
    painter.drawLine(lower2, p3);
}
