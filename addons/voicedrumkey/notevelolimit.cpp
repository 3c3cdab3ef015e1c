/*
 * Places the two limit corners on a note by velocity plane and paints their cross lines and the
 * filled ranges. UpdatePoints turns the parameter values into pixels and also splits them into the
 * cached note, octave and velocity members. filledSectors decides from those members which parts
 * of the grid are filled, and GetSector cuts the parts from the pixel positions, so both depend on
 * UpdatePoints having run. DrawLines draws the lines first and the fill after them.
 */
#include "notevelolimit.h"

#include <QPainter>

const QString CNoteVeloLimit::m_aNotesList[12] = {
    QStringLiteral("C"),  QStringLiteral("C#"), QStringLiteral("D"),  QStringLiteral("D#"),
    QStringLiteral("E"),  QStringLiteral("F"),  QStringLiteral("F#"), QStringLiteral("G"),
    QStringLiteral("G#"), QStringLiteral("A"),  QStringLiteral("A#"), QStringLiteral("B")};

namespace {

// The note name of a value: a negative value (outside the limits) counts down from C.
const QString& noteName(int note)
{
    // C++ keeps the sign of the left operand in %, so -1 % 12 is -1; adding 12 and reducing again
    // gives 11, which is B.
    return CNoteVeloLimit::m_aNotesList[((note % 12) + 12) % 12];
}

} // namespace

CNoteVeloLimit::CNoteVeloLimit(QWidget* parent, const char* name) : CGraphEdit(parent, name)
{
    // The order of the two calls is fixed: index 0 is the low corner and index 1 the high one in
    // UpdatePoints, GetSector and paintEvent.
    AddPoint(GraphPoint(QStringLiteral("FEkNormalElement/kNrmElmNoteLimitLow"),
                        QStringLiteral("FEkNormalElement/kNrmElmVeloLimitLow"), 0, 0));
    AddPoint(GraphPoint(QStringLiteral("FEkNormalElement/kNrmElmNoteLimitHigh"),
                        QStringLiteral("FEkNormalElement/kNrmElmVeloLimitHigh"), 0, 0));
    connectMemAPI();
}

void CNoteVeloLimit::UpdatePoints(PointList& points)
{
    const int bottom = height() - 5;
    for (GraphPoint& point : points) {
        // The subtractions are done in 64 bits so that extreme values cannot overflow an int. With
        // limits 0 to 127 and a width of 136, note 60 lands at 4 + 60 = 64.
        point.screenX = 4 + graphScale(qint64(point.xValue) - point.xMin, width() - 9,
                                       qint64(point.xMax) - point.xMin);
        // The span is negative because y grows downwards: the minimum velocity sits at bottom and
        // the maximum at y 4.
        point.screenY = bottom + graphScale(qint64(point.yValue) - point.yMin, 4 - bottom,
                                            qint64(point.yMax) - point.yMin);
    }
    // The pixels are already updated here, but the cached limits keep their former values.
    if (points.size() < 2)
        return;
    // Limits are 0 .. 127; the members are 16 bits wide.
    m_lowNote = qint16(points[0].xValue % 12);
    // Note 60 gives 60 / 12 - 2 = 3 and 60 % 12 = 0, so it reads C in octave 3; note 0 is C in
    // octave -2.
    m_lowOctave = qint16(points[0].xValue / 12 - 2);
    m_lowVelocity = qint16(points[0].yValue);
    m_highNote = qint16(points[1].xValue % 12);
    m_highOctave = qint16(points[1].xValue / 12 - 2);
    m_highVelocity = qint16(points[1].yValue);
}

QRect CNoteVeloLimit::GetSector(int n, const PointList& points) const
{
    if (points.size() < 2 || n < 1 || n > 9)
        return QRect(QPoint(4, 4), QPoint(3, 3));
    const GraphPoint& low = points[0];
    const GraphPoint& high = points[1];
    // The bands suit the case that picks them. The outer columns run from the left edge to the
    // high corner and from the low corner to the right edge, which is the wrapped range; the
    // middle one runs from low to high, the normal range. The rows work likewise.
    const int lefts[3] = {4, low.screenX, low.screenX};
    const int rights[3] = {high.screenX - 1, high.screenX - 1, width() - 6};
    const int tops[3] = {4, high.screenY, high.screenY};
    const int bottoms[3] = {low.screenY - 1, low.screenY - 1, height() - 6};
    // Sectors count left to right, then down: 8 gives column 1 and row 2, the bottom middle.
    const int column = (n - 1) % 3;
    const int row = (n - 1) / 3;
    return QRect(QPoint(lefts[column], tops[row]), QPoint(rights[column], bottoms[row]));
}

QList<int> CNoteVeloLimit::filledSectors() const
{
    // The -2 of the octave is left in, so note 60 comes back as 36. Both sides are shifted by the
    // same 24, which leaves the comparisons right.
    const int lowNote = m_lowNote + 12 * m_lowOctave;
    const int highNote = m_highNote + 12 * m_highOctave;
    if (lowNote == highNote || m_lowVelocity == m_highVelocity)
        return {};
    // One wrapped range leaves two sectors, on opposite sides of the middle; two wrapped ranges
    // leave the four corners.
    if (lowNote < highNote)
        return m_lowVelocity < m_highVelocity ? QList<int>{5} : QList<int>{2, 8};
    return m_lowVelocity < m_highVelocity ? QList<int>{4, 6} : QList<int>{1, 3, 7, 9};
}

void CNoteVeloLimit::FillNoteVelocityContainingRects(QPainter& painter, PointList& points)
{
    const QColor colour = isEditable() ? palette().color(QPalette::WindowText).darker(200)
                                       : QColor(128, 128, 128);
    const QPen pen = painter.pen();
    painter.setPen(Qt::NoPen);
    for (int n : filledSectors()) {
        // right() and bottom() are inclusive: a sector from x 10 to 20 is filled from 11 to 20.
        const QRect sector = GetSector(n, points);
        // One pixel narrower and lower, then one pixel in from the lines.
        const int w = sector.right() - sector.left();
        const int h = sector.bottom() - sector.top();
        if (w > 1 && h > 1)
            painter.fillRect(sector.left() + 1, sector.top() + 1, w, h, colour);
    }
    painter.setPen(pen);
}

void CNoteVeloLimit::DrawLines(QPainter& painter, PointList& points)
{
    const int bottom = height() - 5;
    const int right = width() - 5;
    painter.setPen(isEditable() ? palette().color(QPalette::WindowText) : QColor(128, 128, 128));
    for (size_t i = 0; i < points.size() && i < 2; ++i) {
        const QPoint corner(points[i].screenX, points[i].screenY);
        painter.drawLine(corner, QPoint(corner.x(), 4));
        painter.drawLine(corner, QPoint(corner.x(), bottom));
        painter.drawLine(corner, QPoint(4, corner.y()));
        painter.drawLine(corner, QPoint(right, corner.y()));
    }
    // Runs last because it uses the positions and limits of the same layout; it puts back the pen
    // set above.
    FillNoteVelocityContainingRects(painter, points);
}

// The label of a dragged corner comes from the previous layout; a hovered corner shows the
// console's display texts.
void CNoteVeloLimit::paintEvent(QPaintEvent* event)
{
    const auto label = [](qint16 note, qint16 octave, qint16 velocity) {
        return noteName(note) + QStringLiteral("  ") + QString::number(octave) +
               QStringLiteral(", ") + QString::number(velocity);
    };
    if (m_dragIndex == 0)
        m_labelText = label(m_lowNote, m_lowOctave, m_lowVelocity);
    else if (m_dragIndex == 1)
        m_labelText = label(m_highNote, m_highOctave, m_highVelocity);
    else
        m_labelText.clear();
    // The label must be set before the base class paints.
    CGraphEdit::paintEvent(event);
}
