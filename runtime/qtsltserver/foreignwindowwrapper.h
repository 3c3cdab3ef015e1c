#pragma once
// The frameless main window that lives inside the host's native window: an inner top-level
// window is built around the host window's handle and the wrapper sits in it as a child.
// GUI thread only.

#include "eventloop.h"

#include <QMainWindow>
#include <QRecursiveMutex>

class QKeyEvent;

class CForeignWindowWrapper : public QMainWindow {
    Q_OBJECT
public:
    // position and size may be null: (0, 0) and 0 x 0.
    CForeignWindowWrapper(WindowRef hostWindow, const QPoint* position, const QSize* size);
    ~CForeignWindowWrapper() override;

    // Attaches to the host window, or detaches when the handle is 0. A handle of a Qt widget
    // puts the wrapper into that widget instead. The flag is not used.
    void mySetParent(WindowRef hostWindow, const QPoint* position, const QSize* size, bool flag);

    // Resizes the inner window as well, keeping its top-left corner. QWidget::resize is not
    // virtual in Qt 6: only calls through this class reach these.
    void resize(int width, int height);
    void resize(const QSize& size);

    // hide() lands here: announces aboutToHide() while the wrapper is still visible.
    void setVisible(bool visible) override;

    WindowRef hostWindow() const { return m_hostWindow; }
    QMainWindow* innerWindow() const { return m_innerWindow; }

Q_SIGNALS:
    void aboutToHide();

protected:
    // Ignored, so that Qt hands them on to the parent.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void reparent(QWidget* parent, bool show);

    WindowRef m_hostWindow = 0; // 0 when detached and while sitting in a Qt widget
    QMainWindow* m_innerWindow = nullptr;
    QRecursiveMutex m_lock;
    bool m_reparenting = false;
};
