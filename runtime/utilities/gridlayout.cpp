/*
 * Places cells one after another in a new frame, wrapping after each full line, then sizes the
 * frame from the positions reached. The long form stores its settings and calls the short one,
 * which can be repeated for another group alike.
 */
#include "gridlayout.h"

#include <QFrame>

namespace NS_Utilities {

CGridLayout::CGridLayout(QObject* parent) : QObject(parent) {}

QFrame* CGridLayout::createGroup(QWidget* parent, const QPoint& position, int kind, int count, int perRow,
                                 int hGap, int vGap, bool rowWise, const QPoint& first)
{
    m_position = position;
    m_kind = kind;
    m_count = count;
    m_perRow = perRow;
    m_hGap = hGap;
    m_vGap = vGap;
    m_rowWise = rowWise;
    m_first = first;
    return createGroup(parent);
}

QFrame* CGridLayout::createGroup(QWidget* parent)
{
    if (!parent)
        parent = qobject_cast<QWidget*>(this->parent());
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    QPoint p = m_first;
    int lastWidth = 0;
    int lastHeight = 0;
    bool rowDone = false;
    int farEdge = 0;
    for (int i = 1; i <= m_count; ++i) {
        QWidget* widget = createCell(frame, p, i, m_kind);
        // Skipped cells are announced too, so receivers of the signal must expect null.
        Q_EMIT widgetCreated(widget);
        if (!widget)
            continue;
        lastWidth = widget->width();
        lastHeight = widget->height();
        // Without a row length no row is ever completed (and nothing is divided by zero).
        const bool endOfRow = m_perRow > 0 && i % m_perRow == 0;
        if (!endOfRow) {
            if (m_rowWise)
                p.rx() += lastWidth + m_hGap;
            else
                p.ry() += lastHeight + m_vGap;
            continue;
        }
        // The first full line fixes the frame's extent: three cells 20 wide with gaps of 5 start
        // at 0, 25 and 50, so the edge is 70.
        if (!rowDone) {
            farEdge = m_rowWise ? p.x() + lastWidth : p.y() + lastHeight;
            rowDone = true;
        }
        // Moving on after the last cell would add an empty line to the frame: six cells, three per
        // row, 10 high, gap 5, end at 15 + 10 = 25.
        if (i != m_count) {
            if (m_rowWise) {
                p.ry() += lastHeight + m_vGap;
                p.setX(m_first.x());
            } else {
                p.setY(m_first.y());
                p.rx() += lastWidth + m_hGap;
            }
        }
    }
    const int along = rowDone ? farEdge : (m_rowWise ? p.x() + lastWidth : p.y() + lastHeight);
    const int across = m_rowWise ? p.y() + lastHeight : p.x() + lastWidth;
    frame->setGeometry(m_position.x(), m_position.y(), m_rowWise ? along : across, m_rowWise ? across : along);
    return frame;
}

} // namespace NS_Utilities
