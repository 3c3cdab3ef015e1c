/*
 * Keeps a list of points in step with console parameters and lets the mouse change them.
 * connectMemAPI() makes notifiers for the points added so far; their reports reach
 * memapiChangeEvent(), which copies values and ranges into the points and asks for a paint. The
 * paint runs UpdatePoints() for pixel positions before DrawLines(), and findPoint() later matches
 * the mouse against those same positions. A drag goes the other way: pixels become value steps,
 * are written through the point's notifiers and are read back from them. While m_silentCount is
 * nonzero, reports are ignored.
 */
#include "graphedit.h"

#include "iquarnvoicedata.h"
#include "memapilocker.h"
#include "simplenotifier.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The trace of every press; off unless enabled with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcGraphEdit, "kt.graphedit", QtWarningMsg)

const QColor kGrey(128, 128, 128);
// Reach of a handle in pixels on each axis, inclusive: a point at x = 50 is hit from 48 to 52.
constexpr int kHitDistance = 2;

// A value the console reports, as an int.
int reportedInt(double value)
{
    // NaN has to be caught first: it compares false with both bounds, so the clamp would hand it
    // on to the int conversion, which is undefined for it.
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

CGraphEdit::GraphPoint::GraphPoint(const QString& x, const QString& y, int xTableId, int yTableId)
    : xName(x), yName(y), xTable(xTableId), yTable(yTableId)
{
}

CGraphEdit::CGraphEdit(QWidget* parent, const char* name) : QWidget(parent)
{
    // QString::fromLatin1() is skipped for a null name, so the object name then stays empty.
    if (name)
        setObjectName(QString::fromLatin1(name));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 0));
    // curveColour() takes this entry for the curve and handles of an editable graph.
    colours.setColor(QPalette::WindowText, QColor(0, 255, 255));
    setPalette(colours);
    // The graph paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is down, and trackHover() would
    // not see a hovering mouse.
    setMouseTracking(true);
}

CGraphEdit::~CGraphEdit()
{
    // Comes before disconnecting because unregisterObservers() needs m_memAPI to release the
    // notifiers.
    ClearPoints();
    TMemAPILocker lock(m_memAPI);
    disconnectMemAPI();
}

// Example: offset 64, span 100, range 127 gives 6400 / 127 = 50, and offset -64 gives -50. With
// span and range both 1 it serves as a plain clamp, as in UpdatePoints().
int CGraphEdit::graphScale(qint64 offset, qint64 span, qint64 range)
{
    if (range == 0)
        return 0;
    // Offsets and spans come from ints, so the product fits in 64 bits.
    const qint64 scaled = offset * span / range;
    return int(std::clamp<qint64>(scaled, -kFarPixel, kFarPixel));
}

int CGraphEdit::graphTrunc(double coordinate)
{
    if (std::isnan(coordinate))
        return 0;
    // Infinity passes through the clamp and ends as plus or minus kFarPixel, so the conversion
    // stays defined.
    return int(std::clamp(coordinate, double(-kFarPixel), double(kFarPixel)));
}

void CGraphEdit::AddPoint(const GraphPoint& point) { m_points.push_back(point); }

void CGraphEdit::ClearPoints()
{
    if (m_points.empty())
        return;
    // The points hold raw notifier pointers and have no destructor to free them, so the notifiers
    // must go before the list does.
    unregisterObservers();
    m_points.clear();
}

// Returns the index of a point near the pixel, or -1. It compares with screenX and screenY from
// the last layout, so changed values count only after the next paint.
int CGraphEdit::findPoint(int x, int y) const
{
    int firstHit = -1;
    for (int i = 0; i < int(m_points.size()); ++i) {
        const GraphPoint& point = m_points[size_t(i)];
        if (std::abs(qint64(point.screenX) - x) > kHitDistance ||
            std::abs(qint64(point.screenY) - y) > kHitDistance)
            continue;
        // Where handles overlap, the second match in list order wins: with points 1 and 3 on the
        // same spot, 3 is returned.
        if (firstHit != -1)
            return i;
        firstHit = i;
    }
    return firstHit;
}

// An axis whose range is a single value cannot move. An axis without a parameter keeps its initial
// 0 to 0 range and so counts as fixed too; a point with both axes fixed yields DragVertical.
int CGraphEdit::GetAllowedDragModes(GraphPoint& point, int, int) const
{
    if (point.xMax == point.xMin)
        return DragVertical;
    if (point.yMax == point.yMin)
        return DragHorizontal;
    return DragBoth;
}

bool CGraphEdit::isEditable() const
{
    if (!isEnabled())
        return false;
    // Without a console the points can still be dragged; the new values then stay in the points.
    if (!m_memAPI)
        return true;
    IQuarnVoiceData* voiceData = voiceDataOf(m_memAPI);
    if (!voiceData || voiceData->compareMode())
        return false;
    for (const GraphPoint& point : m_points) {
        for (const CSimpleNotifier* notifier : {point.xNotifier, point.yNotifier}) {
            if (!notifier)
                continue;
            // Both flags start as true, and just the enabled one counts. One disabled axis locks
            // the whole graph, not merely its own point.
            bool shown = true;
            bool enabled = true;
            m_memAPI->MAPI_getIndParamEditState(notifier->element, notifier->param,
                                                notifier->channel, shown, enabled);
            if (!enabled)
                return false;
        }
    }
    return true;
}

// Holds a position inside the frame: 4 to 95 for a width of 100. Below a width of 9 the bounds
// cross and the outer max makes 4 win, a case std::clamp does not allow.
int CGraphEdit::AdjustX(int x) const { return std::max(4, std::min(x, width() - 5)); }
int CGraphEdit::AdjustY(int y) const { return std::max(4, std::min(y, height() - 5)); }

void CGraphEdit::UpdatePoints(PointList& points)
{
    for (GraphPoint& point : points) {
        point.screenX = graphScale(point.xValue, 1, 1);
        // Screen y grows downwards, so the value is taken from the height: value 30 in a height of
        // 100 lands at y = 70.
        point.screenY = graphScale(height() - qint64(point.yValue), 1, 1);
    }
}

void CGraphEdit::DrawLines(QPainter&, PointList&) {}

// ---- binding ----------------------------------------------------------------------------

void CGraphEdit::applyConnection(int serverChannel)
{
    if (serverChannel == m_channel)
        return;
    // Stored even while there are no points, so that a later connectMemAPI() registers them on
    // this channel.
    m_channel = serverChannel;
    if (!m_points.empty())
        connectMemAPI();
}

void CGraphEdit::connectMemAPI()
{
    if (!m_memAPI)
        return;
    // Reports that arrive while the notifiers are being exchanged are dropped; the single refresh
    // after the decrement covers them. Old notifiers go first, since registering overwrites the
    // pointers.
    ++m_silentCount;
    unregisterObservers();
    registerObservers();
    --m_silentCount;
    memapiChangeEvent(0);
}

void CGraphEdit::registerObservers()
{
    if (!m_memAPI)
        return;
    for (GraphPoint& point : m_points) {
        if (!point.xName.isEmpty()) {
            auto* notifier = new CSimpleNotifier(this, nullptr);
            // The leading 1 is the code that Qt's SLOT() macro puts before a slot's signature; the
            // rest must match the slot's name and argument type.
            point.xNotifier = CSimpleNotifier::Create(*m_memAPI, this, point.xName, m_channel,
                                                      "1memapiChangeEvent(int)", notifier);
        }
        if (!point.yName.isEmpty()) {
            auto* notifier = new CSimpleNotifier(this, nullptr);
            notifier->setAlwaysUpdate(true);
            point.yNotifier = CSimpleNotifier::Create(*m_memAPI, this, point.yName, m_channel,
                                                      "1memapiChangeEvent(int)", notifier);
        }
    }
}

// Under the memory-API lock, so that no alert is inside a notifier while it goes.
void CGraphEdit::unregisterObservers()
{
    TMemAPILocker lock(m_memAPI);
    for (GraphPoint& point : m_points) {
        // Goes over the addresses of the two pointers, so that the reset to null reaches the point
        // itself.
        for (CSimpleNotifier** notifier : {&point.xNotifier, &point.yNotifier}) {
            if (!*notifier || !m_memAPI)
                continue;
            // The key is read from the notifier, so unregistering has to precede the delete.
            m_memAPI->MAPI_unregisterObserver(*notifier, (*notifier)->observerKey());
            delete *notifier;
            *notifier = nullptr;
        }
    }
    m_connected = false;
}

void CGraphEdit::readPointValues()
{
    for (GraphPoint& point : m_points) {
        double value = 0, minimum = 0, maximum = 0;
        bool ok = false;
        // When the read fails, the axis keeps its former value and range.
        if (point.xNotifier && point.xNotifier->getInformation(value, minimum, maximum, ok)) {
            point.xValue = reportedInt(value);
            point.xMin = reportedInt(minimum);
            point.xMax = reportedInt(maximum);
        }
        if (point.yNotifier && point.yNotifier->getInformation(value, minimum, maximum, ok)) {
            point.yValue = reportedInt(value);
            point.yMin = reportedInt(minimum);
            point.yMax = reportedInt(maximum);
        }
    }
}

// Every watched axis reports here, a y axis also when its value stayed: a window's refresh
// brings a dozen reports per graph, so the paint is asked for, not made, and Qt paints the graph
// once for all of them.
void CGraphEdit::memapiChangeEvent(int)
{
    if (m_silentCount != 0)
        return;
    readPointValues();
    update();
}

// The edit state of the graph's own address shows or hides it. A window's server assignment
// refreshes the graph silently, so the point values are read here as well.
void CGraphEdit::process(const quint8*, int, quint32)
{
    setWidgetShowState(this);
    // Called directly because memapiChangeEvent() returns early while m_silentCount is nonzero.
    readPointValues();
    update();
}

const QString& CGraphEdit::namedAddress() const { return TMemProxy::namedAddress(); }
bool CGraphEdit::isUndoEnable() const { return TMemProxy::isUndoEnable(); }
int CGraphEdit::numDefaultKind() const { return TMemProxy::numDefaultKind(); }
// A graph names its own address when its points are built, which for the envelope happens inside
// the window's server assignment, after the console has resolved the graph's (then empty)
// address; an address set while the graph is bound is therefore resolved for its channel here.
void CGraphEdit::setNamedAddress(const QString& text)
{
    if (text == namedAddress())
        return;
    TMemProxy::setNamedAddress(text);
    // m_channel is -1 until applyConnection() runs; before that the address is just stored.
    if (m_memAPI && m_channel >= 0)
        m_memAPI->MAPI_assignServerChannel(this, m_channel);
}
void CGraphEdit::setUndoEnable(bool enable) { TMemProxy::setUndoEnable(enable); }
void CGraphEdit::setNumDefaultKind(int kind) { TMemProxy::setNumDefaultKind(kind); }

// ---- mouse ------------------------------------------------------------------------------

void CGraphEdit::setCursorShapeForDragMode(int mode)
{
    switch (mode) {
    case DragBoth:
        m_cursor.setShape(Qt::SizeAllCursor);
        break;
    case DragHorizontal:
        m_cursor.setShape(Qt::SizeHorCursor);
        break;
    case DragVertical:
        m_cursor.setShape(Qt::SizeVerCursor);
        break;
    default:
        break;
    }
}

void CGraphEdit::mousePressEvent(QMouseEvent* event)
{
    qCDebug(lcGraphEdit, " ~~~ Mouse PRESS Event ");
    if (!isEditable())
        return;
    const QPoint position = event->position().toPoint();
    m_dragIndex = findPoint(position.x(), position.y());
    if (m_dragIndex != -1) {
        m_lastY = position.y();
        m_lastX = position.x();
        m_dragging = true;
        // GetAllowedDragModes() takes a non-const reference; with a copy, nothing an override
        // writes there reaches the list.
        GraphPoint point = m_points[size_t(m_dragIndex)];
        setCursorShapeForDragMode(GetAllowedDragModes(point, position.x(), position.y()));
    }
    setCursor(m_cursor);
}

namespace {

// value moved by step and held within minimum .. maximum (the minimum wins when they cross).
int steppedValue(int value, qint64 step, int minimum, int maximum)
{
    // The sum is formed in 64 bits, so it cannot overflow before it is limited. Value 120 with
    // step 10 in 0 to 127 gives 127.
    const qint64 moved = std::min<qint64>(qint64(value) + step, maximum);
    return int(std::max<qint64>(moved, minimum));
}

} // namespace

void CGraphEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The index is checked against the list because the points may have been rebuilt since the
    // press; trackHover() then also ends the drag.
    if (!m_dragging || m_dragIndex < 0 || m_dragIndex >= int(m_points.size())) {
        trackHover(position.x(), position.y());
        return;
    }
    const int mode = GetAllowedDragModes(m_points[size_t(m_dragIndex)], position.x(), position.y());
    setCursorShapeForDragMode(mode);
    if (mode < DragBoth || mode > DragVertical)
        return;

    // Both new values are taken before either is written: the x write reports back and the
    // refresh reads every point from the console, which would drop the y step of this move.
    GraphPoint& dragged = m_points[size_t(m_dragIndex)];
    // One pixel is one value step. With xScale -1, three pixels to the right lower the value by 3.
    // A fixed axis stays put because its minimum equals its maximum, whatever the mode.
    const int newX = steppedValue(dragged.xValue, qint64(position.x() - m_lastX) * dragged.xScale,
                                  dragged.xMin, dragged.xMax);
    // The difference is reversed against x so that moving up raises the value: from y = 50 to 47
    // adds 3.
    const int newY =
        steppedValue(dragged.yValue, qint64(m_lastY) - position.y(), dragged.yMin, dragged.yMax);
    // Taken before the writes, as the refresh they trigger can replace the ranges.
    const bool xWritable = dragged.xMin <= dragged.xMax;
    const bool yWritable = dragged.yMin <= dragged.yMax;
    dragged.xValue = newX;
    dragged.yValue = newY;
    // Advances even when the value was held at a limit, so a drag past the end reacts at once on
    // turning back: at 127, ten pixels further up and one down gives 126.
    m_lastY = position.y();
    m_lastX = position.x();
    if (m_memAPI) {
        // Each write reports back and asks for a paint; the point then holds what the console
        // holds. A range whose maximum lies below its minimum has no value to write.
        const size_t index = size_t(m_dragIndex);
        // From here the point is reached by index, because the reference taken above does not
        // survive a rebuilt list.
        if (CSimpleNotifier* xNotifier = m_points[index].xNotifier; xNotifier && xWritable) {
            xNotifier->setValue(newX);
            m_points[index].xValue = xNotifier->getValue();
        }
        // The write may have rebuilt the points.
        if (index >= m_points.size())
            return;
        if (CSimpleNotifier* yNotifier = m_points[index].yNotifier; yNotifier && yWritable) {
            yNotifier->setValue(newY);
            m_points[index].yValue = yNotifier->getValue();
        }
    }
    // The label stays visible through m_dragIndex. Clearing the hover index makes trackHover() see
    // a new hit on release and bring back the pointing hand.
    m_hoverIndex = -1;
    update();
    setCursor(m_cursor);
}

void CGraphEdit::trackHover(int x, int y)
{
    m_dragging = false;
    const int hit = findPoint(x, y);
    if (hit == -1) {
        m_cursor.setShape(Qt::ArrowCursor);
        if (m_hoverIndex != -1) {
            m_hoverIndex = -1;
            update();
        }
    } else if (hit != m_hoverIndex) {
        m_hoverIndex = hit;
        m_cursor.setShape(Qt::PointingHandCursor);
        update();
    }
    setCursor(m_cursor);
    update();
}

void CGraphEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        // Reset before trackHover(), so the label afterwards follows the hovered point alone.
        m_dragIndex = -1;
        const QPoint position = event->position().toPoint();
        trackHover(position.x(), position.y());
    }
    update();
}

// ---- painting ---------------------------------------------------------------------------

QColor CGraphEdit::curveColour() const
{
    return isEditable() ? palette().color(QPalette::WindowText) : kGrey;
}

QString CGraphEdit::valueLabelText(const GraphPoint& point) const
{
    // A text set by a subclass replaces the console's display strings for all points.
    if (!m_labelText.isEmpty())
        return m_labelText;
    if (!m_memAPI)
        return QString();
    const auto displayText = [this](const CSimpleNotifier* notifier, int table, int value) {
        QString text;
        QPixmap pixmap;
        m_memAPI->MAPI_getDisplayStringForValue(notifier->channel, table, &text, &pixmap, value,
                                                0, notifier->element, notifier->param);
        return text;
    };
    // A movable x gives the x text, followed by a comma and the y text if y can move too. With x
    // fixed or unbound, the y text stands alone, even when y's range is a single value.
    if (point.xMin != point.xMax && point.xNotifier) {
        QString text = displayText(point.xNotifier, point.xTable, point.xValue);
        if (point.yMin != point.yMax && point.yNotifier)
            text += QLatin1Char(',') + displayText(point.yNotifier, point.yTable, point.yValue);
        return text;
    }
    if (point.yNotifier)
        return displayText(point.yNotifier, point.yTable, point.yValue);
    return QString();
}

QRect CGraphEdit::valueLabelRect(const GraphPoint& point, const QString& text) const
{
    QRect rect = fontMetrics().boundingRect(text);
    rect.setSize(rect.size() + QSize(1, 1));
    // The label goes towards the middle of the graph: in a width of 200, a point at 50 has its
    // label start at 55, and one at 150 has it end at 145. The vertical side is chosen likewise.
    if (point.screenX <= width() / 2)
        rect.moveLeft(point.screenX + 5);
    else
        rect.moveRight(point.screenX - 5);
    if (point.screenY <= height() / 2)
        rect.moveTop(point.screenY + 5);
    else
        rect.moveBottom(point.screenY - 5);
    return rect;
}

void CGraphEdit::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPixmap buffer(w, h);
    buffer.fill(palette().color(QPalette::Window));
    QPainter painter(&buffer);
    painter.setFont(font());

    // Has to precede the drawing, since the curve, handles and labels all use the positions set
    // here.
    UpdatePoints(m_points);

    painter.setPen(kGrey);
    // A one-pixel outline covers one pixel more than the given size, so a width of 100 gives
    // columns 4 to 95, the limits AdjustX() keeps.
    painter.drawRect(4, 4, w - 9, h - 9);
    if (m_centreLine)
        painter.drawLine(4, h / 2, w - 5, h / 2);

    // A disabled graph shows no curve, handles or labels, just the frame and, if set, the centre
    // line.
    if (isEnabled()) {
        const QColor colour = curveColour();
        painter.setPen(colour);
        DrawLines(painter, m_points);

        // Set after DrawLines(), which may leave another pen behind; it colours the labels, while
        // the handles are filled with the curve's colour.
        painter.setPen(QColor(255, 255, 0));
        for (int i = 0; i < int(m_points.size()); ++i) {
            const GraphPoint& point = m_points[size_t(i)];
            painter.fillRect(point.screenX - 2, point.screenY - 2, 6, 6, colour);
            if (i != m_hoverIndex && i != m_dragIndex)
                continue;
            const QString text = valueLabelText(point);
            painter.drawText(valueLabelRect(point, text), 0, text);
        }
    }
    // The painter must let go of the pixmap before the pixmap is drawn onto the widget.
    painter.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}
