#include "foreignwindowwrapper.h"

#include "qtlayer.h"

#include <QKeyEvent>

namespace {

// A frameless top-level window; the wrapper's flags whenever it has no parent.
constexpr Qt::WindowFlags kTopLevelFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::FramelessWindowHint;

} // namespace

CForeignWindowWrapper::CForeignWindowWrapper(WindowRef hostWindow, const QPoint* position,
                                             const QSize* size)
    : QMainWindow(nullptr, kTopLevelFlags)
{
    QMutexLocker locker(&m_lock);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StaticContents);
    setAttribute(Qt::WA_NoSystemBackground);
    // No tool-bar and dock menu on the context menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    mySetParent(hostWindow, position, size, true);
    setAcceptDrops(false);
    setAcceptDrops(true);
}

// The inner window stays: a detach with handle 0 deletes it.
CForeignWindowWrapper::~CForeignWindowWrapper() = default;

void CForeignWindowWrapper::reparent(QWidget* parent, bool show)
{
    m_reparenting = true;
    if (parent)
        setParent(parent);
    else
        setParent(nullptr, kTopLevelFlags);
    move(0, 0);
    // Explicitly: a child that is merely not shown would appear with its parent.
    QMainWindow::setVisible(show);
    m_reparenting = false;
}

void CForeignWindowWrapper::mySetParent(WindowRef hostWindow, const QPoint* position,
                                        const QSize* size, bool)
{
    QMutexLocker locker(&m_lock);
    const QPoint origin = position ? *position : QPoint(0, 0);
    const QSize extent = size ? *size : QSize(0, 0);

    if (hostWindow == m_hostWindow)
        return;

    if (hostWindow != 0) {
        QWidget* owner = QWidget::find(WId(hostWindow));
        if (owner && owner != this) {
            m_hostWindow = 0;
            reparent(owner, false);
            // The widget flag the original cleared on owner here has no Qt 6 meaning.
            return;
        }
    }

    m_hostWindow = hostWindow;
    if (hostWindow != 0) {
        if (m_innerWindow) {
            // Deleting a window deletes its children: step out of the old one first.
            if (parentWidget() == m_innerWindow)
                reparent(nullptr, false);
            delete m_innerWindow;
        }
        m_innerWindow =
            KtPlatform::createForeignMainWindow(nullptr, nullptr, Qt::Window, hostWindow);
        // The inner window keeps its place (in the coordinates it is placed in) and takes the
        // given size. The widget flag the original cleared on the wrapper has no Qt 6 meaning.
        m_innerWindow->setGeometry(QRect(m_innerWindow->geometry().topLeft(), extent));
        reparent(m_innerWindow, true);
        setGeometry(QRect(origin, extent));
        raise();
    } else if (m_innerWindow) {
        reparent(nullptr, false);
        delete m_innerWindow;
        m_innerWindow = nullptr;
    }
}

void CForeignWindowWrapper::resize(int width, int height)
{
    if (m_innerWindow) {
        Rect bounds;
        if (GetWindowBounds(WindowRef(m_innerWindow->winId()), kWindowContentRgn, &bounds)
            == noErr)
            m_innerWindow->setGeometry(bounds.left, bounds.top, width, height);
    }
    QMainWindow::resize(width, height);
}

void CForeignWindowWrapper::resize(const QSize& size)
{
    resize(size.width(), size.height());
}

void CForeignWindowWrapper::setVisible(bool visible)
{
    // Qt hides a widget while moving it to another parent; that is no hide() of ours.
    if (!visible && !m_reparenting)
        Q_EMIT aboutToHide();
    QMainWindow::setVisible(visible);
}

void CForeignWindowWrapper::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void CForeignWindowWrapper::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
}
