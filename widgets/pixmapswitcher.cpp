/*
 * Cuts a strip pixmap into equal rows and shows the one at m_current, either painted directly or
 * installed as the palette's background brush. Changes of frame go through setCurrentImage, which
 * stores the index, refreshes the look and then emits indexChanged. The setters for frames and
 * categories may run in any order, since the size is worked out only when the geometry is usable
 * and again on polish.
 */
#include "pixmapswitcher.h"

#include "controlutilities.h"
#include "pixmaps.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

CPixmapSwitcher::CPixmapSwitcher(QWidget* parent, const char* name) : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setScaledContents(false);
}

int CPixmapSwitcher::tabFrameAt(const QRect& area, int frames, const QPoint& point)
{
    if (frames < 1 || !area.contains(point, true))
        return -1;
    // Slots are fractional, so a width that does not divide evenly still spreads over the frames:
    // with width 100 and 3 frames a slot is 33.3 wide, and x = 70 from the left gives frame 2.
    const double slotWidth = std::max(double(area.width()) / frames, 0.1);
    return int(std::floor((point.x() - area.left()) / slotWidth));
}

bool CPixmapSwitcher::hasFrameGeometry() const
{
    return m_frames >= 1 && m_categories >= 1 && m_image.width() > 0;
}

bool CPixmapSwitcher::hasCurrentFrame() const
{
    // The frame count may have shrunk below the current frame since it was chosen.
    return hasFrameGeometry() && m_current < m_frames && frameHeight() >= 1;
}

void CPixmapSwitcher::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    NS_Utilities::geometry_change(this);
}

void CPixmapSwitcher::setnSubImages(int frames)
{
    if (frames == m_frames)
        return;
    m_frames = frames;
    updateDimensions();
}

void CPixmapSwitcher::setnImageCategories(int categories)
{
    if (categories == m_categories)
        return;
    m_categories = categories;
    updateDimensions();
}

void CPixmapSwitcher::setUsesPalleteBitmap(bool on)
{
    m_usesPalette = on;
    updateDimensions();
}

void CPixmapSwitcher::updateDimensions()
{
    if (!hasFrameGeometry())
        return;
    // The fixed width is one category column, although drawing uses the full strip width; the
    // widget's edge clips the other columns.
    const QSize frame(m_image.width() / m_categories, frameHeight());
    // An image smaller than its grid has no frame to show: the size stays.
    if (!frame.isEmpty())
        setFixedSize(frame);
}

int CPixmapSwitcher::setCurrentImage(int i)
{
    if (i < 0 || i >= m_frames || i == m_current)
        return -1;
    // Stored before the repaint and the signal, so a slot that asks getCurrentImageID gets the new
    // frame.
    m_current = i;
    if (m_usesPalette)
        installPaletteFrame();
    else
        update();
    emit indexChanged(i);
    return -1;
}

void CPixmapSwitcher::installPaletteFrame()
{
    if (!hasCurrentFrame())
        return;
    QPixmap frame(m_image.width(), frameHeight());
    // A new pixmap has undefined content; the fill keeps transparent parts of the strip
    // transparent.
    frame.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is used as a brush.
        QPainter painter(&frame);
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, m_current), m_image, QSize(1, m_frames),
                                        nullptr);
    }
    if (frame.isNull())
        return;
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), QBrush(frame));
    setPalette(palette);
    setAutoFillBackground(true);
}

void CPixmapSwitcher::toggleImage()
{
    // A current frame left beyond a reduced count also wraps to 0.
    setCurrentImage(m_current + 1 < m_frames ? m_current + 1 : 0);
}

void CPixmapSwitcher::toggleVisible()
{
    // isHidden looks at the widget's own flag, so the toggle also works while the parent is not on
    // screen.
    setVisible(isHidden());
}

bool CPixmapSwitcher::event(QEvent* e)
{
    const bool handled = QLabel::event(e);
    if (e->type() == QEvent::Polish)
        updateDimensions();
    return handled;
}

void CPixmapSwitcher::paintEvent(QPaintEvent* e)
{
    if (m_usesPalette) {
        QLabel::paintEvent(e);
        return;
    }
    if (!hasCurrentFrame())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_image, 0, m_current * frameHeight(), m_image.width(),
                       frameHeight());
}

void CPixmapSwitcher::mousePressEvent(QMouseEvent* e)
{
    if (m_tabbed) {
        const int frame = tabFrameAt(m_tabArea, m_frames, e->position().toPoint());
        if (frame >= 0)
            setCurrentImage(frame);
    }
    QLabel::mousePressEvent(e);
}
