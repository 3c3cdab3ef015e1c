/*
 * Puts the window frames of an MDI workspace where the placement rule wants them. The event filter
 * sits on the viewport to learn of new frames, then on each frame to see its moves, and passes a
 * move to keep(), which shifts the frame if the rule gives another place. m_scrolling is set while
 * the view scrolls, so that keep() ignores the moves this causes.
 */
#include "editorworkspace.h"

#include "windowplacement.h"

#include <QChildEvent>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

CEditorWorkspace::CEditorWorkspace(QWidget* parent) : QMdiArea(parent)
{
    // Frames come into the viewport: each is watched from then on.
    viewport()->installEventFilter(this);
}

QSize CEditorWorkspace::placementArea(const QAbstractScrollArea* workspace)
{
    // The workspace shows its windows side by side (no tabs), so no viewport margin takes room.
    return workspace->contentsRect().size();
}

QPoint CEditorWorkspace::keptPlace(const QAbstractScrollArea* workspace, const QRect& frame)
{
    return NS_WindowPlacement::keptInArea(frame, placementArea(workspace));
}

bool CEditorWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport()) {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                frame->installEventFilter(this);
        }
    } else if (event->type() == QEvent::Move) {
        // A frame taken out of the viewport still carries the filter; the parent check leaves its
        // moves alone.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(watched); frame && frame->parent() == viewport())
            keep(frame);
    }
    return QMdiArea::eventFilter(watched, event);
}

void CEditorWorkspace::scrollContentsBy(int dx, int dy)
{
    const QScopedValueRollback<bool> scrolling(m_scrolling, true);
    QMdiArea::scrollContentsBy(dx, dy);
}

void CEditorWorkspace::keep(QMdiSubWindow* frame) const
{
    if (m_scrolling || frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    const QPoint kept = keptPlace(this, frame->geometry());
    // move() raises another Move event, which comes back here; the comparison ends the round once
    // the frame stands at its kept place.
    if (kept != frame->pos())
        frame->move(kept);
}
