#pragma once
// The workspace of the editor windows. Every move of a window's frame in it, by a person, a
// caller or a restored layout, follows one rule (NS_WindowPlacement::keptInArea) over the area
// the workspace has without its scroll bars, so that a window is kept where it was put and comes
// back exactly there. Scrolling moves every frame with the view; those moves are left alone.

#include <QMdiArea>

class QMdiSubWindow;

class CEditorWorkspace : public QMdiArea {
    Q_OBJECT
public:
    explicit CEditorWorkspace(QWidget* parent = nullptr);

    // The area frames are placed in: the workspace's inside, whether scroll bars show or not.
    static QSize placementArea(const QAbstractScrollArea* workspace);
    // Where the rule keeps a frame of that geometry in the workspace.
    static QPoint keptPlace(const QAbstractScrollArea* workspace, const QRect& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void keep(QMdiSubWindow* frame) const;

    bool m_scrolling = false;
};
