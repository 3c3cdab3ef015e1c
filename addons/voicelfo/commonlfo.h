#pragma once
// The envelope of a normal voice's common LFO: how long the LFO waits after a key (delay), how
// long it takes to reach full depth (fade-in), how long it stays there (hold) and how long it
// takes to die away (fade-out). Each time is a point that the user drags sideways; the points
// follow one another from the left margin, so a longer time moves every later point.
//
// Pixels: each time takes at most seg = width / 4 - 2 pixels; a point's segment is
// (value - minimum) x seg / (maximum - minimum). The band drawn between the points is 40 pixels
// high, centred on the graph's middle line.

#include "graphedit.h"

class CCommonLFO : public CGraphEdit {
    Q_OBJECT
public:
    // The four times, in point order.
    enum TimePoint { Delay = 0, FadeIn, Hold, FadeOut };
    // Half the band's height at full depth.
    static constexpr int kHalfBand = 20;

    CCommonLFO(QWidget* parent = nullptr, const char* name = nullptr);

    // Pixels a time at its maximum takes for a graph of this width.
    static int segmentSpan(int width);
    // Pixels of one time: 0 for a range of zero width.
    static int segmentLength(const GraphPoint& point, int span);

    void UpdatePoints(PointList& points) override;
    void DrawLines(QPainter& painter, PointList& points) override;

private:
    void InitGraph();
};
