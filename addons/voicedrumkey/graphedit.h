#pragma once
// The base of the interactive parameter graphs of the element and LFO editors. A graph shows a
// curve drawn from a few parameters and a handful of draggable points; each point axis is bound
// to one parameter through a notifier of its own. Dragging a point writes its parameters through
// the console; changes made elsewhere move the points and redraw the curve.
//
// A subclass supplies the points (when its kind or type is set, ending with connectMemAPI()),
// the layout that turns values into pixels (UpdatePoints) and the curve (DrawLines). The graph
// is itself a parameter proxy: its own named address decides whether it is enabled and shown.
//
// Pixels: the drawing area is the inner frame from (4, 4) to (W-5, H-5), corners included.
// Layout arithmetic goes through graphScale(), which never divides by zero and never overflows.

#include "memproxy.h"

#include <QCursor>
#include <QString>
#include <QWidget>

#include <vector>

class CSimpleNotifier;
class QPainter;

class CGraphEdit : public QWidget, public TMemProxy {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    // One draggable point: the parameter of each axis, its range and value as the console
    // reports them, and its position from the last layout. Copies share the notifiers; the
    // graph's list owns them.
    struct GraphPoint {
        GraphPoint(const QString& xName = QString(), const QString& yName = QString(),
                   int xTable = 0, int yTable = 0);

        QString xName; // empty: the point has no x axis
        QString yName; // empty: no y axis
        int xTable = 0;
        int yTable = 0;
        CSimpleNotifier* xNotifier = nullptr;
        CSimpleNotifier* yNotifier = nullptr;
        int xMin = 0, xMax = 0;
        int yMin = 0, yMax = 0;
        int screenX = 0, screenY = 0;
        int xValue = 0, yValue = 0;
        int xScale = 1; // -1: dragging to the right lowers the value
    };
    using PointList = std::vector<GraphPoint>;

    // Drag modes of a point.
    enum { DragBoth = 1, DragHorizontal = 2, DragVertical = 3 };

    // Positions further off the widget than this are held here, so that sums of positions and
    // widths stay far inside the int range.
    static constexpr int kFarPixel = 1 << 20;

    CGraphEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~CGraphEdit() override;

    // offset x span / range, truncated towards zero and computed in 64 bits; 0 when the range is
    // 0; held within +-kFarPixel.
    static int graphScale(qint64 offset, qint64 span, qint64 range);
    // A single-precision coordinate truncated towards zero, held within +-kFarPixel (infinity
    // and NaN cannot reach an int conversion).
    static int graphTrunc(double coordinate);

    void AddPoint(const GraphPoint& point);
    void ClearPoints();
    const PointList& points() const { return m_points; }
    int findPoint(int x, int y) const;
    virtual int GetAllowedDragModes(GraphPoint& point, int x, int y) const;
    bool isEditable() const;
    int AdjustX(int x) const;
    int AdjustY(int y) const;
    int graphWidth() const { return width() - 9; }
    bool centreLine() const { return m_centreLine; }
    int dragIndex() const { return m_dragIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    int serverChannel() const { return m_channel; }
    const QString& labelText() const { return m_labelText; }
    // The label's text and rectangle for the point, as the paint draws them; an empty text when
    // the point shows no label.
    QString valueLabelText(const GraphPoint& point) const;
    QRect valueLabelRect(const GraphPoint& point, const QString& text) const;

    // Layout and curve; the base puts each point at (xValue, H - yValue) and draws no curve.
    virtual void UpdatePoints(PointList& points);
    virtual void DrawLines(QPainter& painter, PointList& points);

    void connectMemAPI() override;
    void applyConnection(int serverChannel) override;
    const QString& namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

public Q_SLOTS:
    void process(const quint8* rawData, int operation, quint32 extra) override;
    void setNamedAddress(const QString& text) override;
    void reloadMemoryAPIValues() {}
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    virtual void memapiChangeEvent(int value);

protected:
    void registerObservers();
    void unregisterObservers();
    // Reads value and range of every bound axis from the console.
    void readPointValues();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // The colour of the curve and the points: the foreground when editable, else grey.
    QColor curveColour() const;

    PointList m_points;
    int m_dragIndex = -1;
    int m_hoverIndex = -1;
    int m_lastY = 0;
    int m_lastX = 0;
    bool m_dragging = false;
    QString m_labelText;
    QCursor m_cursor;
    bool m_centreLine = false;
    int m_channel = -1;

private:
    void setCursorShapeForDragMode(int mode);
    void trackHover(int x, int y);
};
