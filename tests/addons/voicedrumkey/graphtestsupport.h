#pragma once
// What the graph tests share: laying a graph's points out from given values and ranges, the
// positions as a flat list, and mouse events sent to a graph.

#include "graphedit.h"

#include <QCoreApplication>
#include <QLine>
#include <QList>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace NS_GraphTests {

// Per point: x value, x minimum, x maximum, y value, y minimum, y maximum.
constexpr int kFieldsPerPoint = 6;

// The graph's points (unbound copies) with the given values and ranges, laid out by the graph.
inline CGraphEdit::PointList layOut(CGraphEdit& graph, const QList<int>& values)
{
    CGraphEdit::PointList points = graph.points();
    for (size_t i = 0; i < points.size() && int(i + 1) * kFieldsPerPoint <= values.size(); ++i) {
        const int* v = values.constData() + i * kFieldsPerPoint;
        points[i].xValue = v[0];
        points[i].xMin = v[1];
        points[i].xMax = v[2];
        points[i].yValue = v[3];
        points[i].yMin = v[4];
        points[i].yMax = v[5];
    }
    graph.UpdatePoints(points);
    return points;
}

// x, y of every point in order.
inline QList<int> positions(const CGraphEdit::PointList& points)
{
    QList<int> flat;
    for (const CGraphEdit::GraphPoint& point : points)
        flat << point.screenX << point.screenY;
    return flat;
}

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses on from, moves to each position with the button held, and releases at the last.
inline void drag(QWidget* widget, QPoint from, const QList<QPoint>& moves)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& to : moves)
        sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, moves.isEmpty() ? from : moves.last(),
              Qt::LeftButton, Qt::NoButton);
}

// The point's position as the last paint laid it out.
inline QPoint at(const CGraphEdit& graph, int index)
{
    const CGraphEdit::GraphPoint& point = graph.points()[size_t(index)];
    return {point.screenX, point.screenY};
}

// A paint device that records the lines drawn on it, so that a curve can be compared as numbers.
class TLineRecorder : public QPaintDevice {
public:
    QList<QLine> lines;
    QList<QRect> rects;

    TLineRecorder(int width, int height) : m_engine(this), m_size(width, height) {}
    ~TLineRecorder() override
    {
        // A painter left open would call back into the engine after it has gone.
        Q_ASSERT(!paintingActive());
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 1000;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TLineRecorder* device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->lines.append(lines[i].toLine());
        }
        void drawLines(const QLine* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->lines.append(lines[i]);
        }
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->rects.append(rects[i].toRect());
        }
        void drawRects(const QRect* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->rects.append(rects[i]);
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        Type type() const override { return User; }

    private:
        TLineRecorder* m_device;
    };

    mutable Engine m_engine;
    QSize m_size;
};

// The lines a graph's curve draws for the given points.
inline QList<QLine> curveLines(CGraphEdit& graph, CGraphEdit::PointList& points)
{
    TLineRecorder recorder(graph.width(), graph.height());
    {
        QPainter painter(&recorder);
        graph.DrawLines(painter, points);
    }
    return recorder.lines;
}

// The rectangles the note/velocity graph fills for the given points.
template <class Graph>
QList<QRect> filledRects(Graph& graph, CGraphEdit::PointList& points)
{
    TLineRecorder recorder(graph.width(), graph.height());
    {
        QPainter painter(&recorder);
        graph.FillNoteVelocityContainingRects(painter, points);
    }
    return recorder.rects;
}

} // namespace NS_GraphTests
