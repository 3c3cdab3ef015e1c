/*
 * Recolours pictures pixel by pixel, cuts frames out of them and covers a widget with a faded
 * picture of itself. The grey, focus and disabled looks share eachPixel(), each passing its own
 * colour rule. hideShowWidgets() gets its picture from createDisabledImage() and finds the cover
 * again by object name, so the widget's children are the only record of whether it is covered.
 */
#include "pixmaps.h"

#include "imageregistry.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace NS_Utilities {

namespace {

const QString kCoverName = QStringLiteral("1976_disabled_widget_name_1965");

// Applies change to every pixel of a 32-bit copy; the result is opaque.
template <typename Change>
QImage eachPixel(const QPixmap& pixmap, Change change)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.sizeInBytes() % 4 != 0)
        return image;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = change(line[x]) | 0xFF000000u;
    }
    return image;
}

// A rectangle outline covering w x h pixels from (x, y).
void drawOutline(QPainter& painter, int x, int y, int w, int h)
{
    painter.drawRect(x, y, w - 1, h - 1);
}

} // namespace

QImage applyGreyTransformation(const QPixmap& pixmap)
{
    return eachPixel(pixmap, [](QRgb pixel) {
        // The weights add up to 100, so white stays 255; pure red gives 56 * 255 / 100 = 142, and
        // black is lifted to 50.
        const int grey = std::max(50, (56 * qRed(pixel) + 33 * qGreen(pixel) + 11 * qBlue(pixel)) / 100);
        return qRgb(grey, grey, grey);
    });
}

QImage applyFocusHilite(const QColor& focus, const QPixmap& pixmap)
{
    if (focus.red() == 0 && focus.green() == 0 && focus.blue() == 0) {
        QPixmap copy = pixmap;
        {
            // The inner block ends the painter before the copy is read back as an image.
            QPainter painter(&copy);
            drawOutline(painter, 0, 0, copy.width() - 1, copy.height() - 1);
            painter.setPen(QPen(QColor(60, 60, 60), 0, Qt::SolidLine));
            drawOutline(painter, 1, 1, copy.width() - 2, copy.height() - 2);
        }
        return copy.toImage();
    }
    const int hue = focus.hsvHue();
    const int saturation = focus.hsvSaturation();
    // Keeps each pixel's brightness, takes the focus hue and moves the saturation between the
    // focus colour's and 255: with 100 for the focus and 51 for the pixel, 100 + 155 * 51 / 255 =
    // 131.
    return eachPixel(pixmap, [hue, saturation](QRgb pixel) {
        const QColor own(pixel);
        return QColor::fromHsv(hue, saturation + (255 - saturation) * own.hsvSaturation() / 255, own.value()).rgb();
    });
}

void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap, const QSize& grid,
                       const QPoint* target)
{
    // A grid without columns has no cells (and would divide by zero).
    if (cell.y() < 0 || cell.y() >= grid.height() || pixmap.width() == 0 || grid.width() <= 0)
        return;
    // The row check above also guarantees at least one row, so this cannot divide by zero.
    const int cellHeight = pixmap.height() / grid.height();
    // Rounds down: 100 pixels over 3 columns give cells of 33, and the last pixel column belongs
    // to none.
    const int cellWidth = pixmap.width() / grid.width();
    painter.drawPixmap(target ? *target : QPoint(0, 0), pixmap,
                       QRect(cell.x() * cellWidth, cell.y() * cellHeight, cellWidth, cellHeight));
}

void createDisabledImage(QWidget* widget, QPixmap* pixmap)
{
    if (!widget || !pixmap)
        return;
    const QImage washed = eachPixel(widget->grab(), [](QRgb pixel) {
        int h, s, v;
        QColor(pixel).getHsv(&h, &s, &v);
        // Keeps about 15% of the saturation and closes 65% of the gap to full brightness: s 200
        // becomes 30, v 100 becomes 200.
        s = std::clamp(s - int(s * 0.85), 0, 255);
        v = std::clamp(v + int((255 - v) * 0.65), 0, 255);
        return QColor::fromHsv(h, s, v).rgb();
    });
    *pixmap = QPixmap::fromImage(washed);
}

void hideShowWidgets(bool cover, QWidget* widget, bool remove)
{
    if (!widget)
        return;
    QWidget* shield = widget->findChild<QWidget*>(kCoverName);
    if (remove && shield) {
        delete shield;
        shield = nullptr;
    }
    // Listed after the deletion above, so the list cannot hold a dangling pointer to the old
    // cover.
    const QList<QWidget*> others = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (cover && remove) {
        widget->deleteLater();
    } else if (cover) {
        if (!shield) {
            shield = new QWidget(widget);
            shield->setObjectName(kCoverName);
        }
        // A cover already showing keeps its picture, as a new grab would photograph the cover. The
        // grab must also come before the children are hidden, or they would be missing from it.
        if (!shield->isVisible()) {
            QPixmap picture;
            createDisabledImage(widget, &picture);
            QPalette palette = shield->palette();
            palette.setBrush(QPalette::Window, picture);
            shield->setPalette(palette);
            shield->setAutoFillBackground(true);
            shield->setGeometry(widget->rect());
            shield->show();
            for (QWidget* child : others)
                if (child != shield)
                    child->hide();
        }
    } else if (remove) {
        widget->show();
    } else {
        if (shield)
            shield->hide();
        // Shows every other direct child, even one that was hidden before the cover was laid.
        for (QWidget* child : others)
            if (child != shield)
                child->show();
    }
}

int numberOfWidgets(QWidget* widget)
{
    if (!widget)
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? int(QApplication::allWidgets().size()) : 0;
    return 1 + int(widget->findChildren<QWidget*>().size());
}

QPixmap loadPixmap(const QString& name)
{
    const QPixmap registered = CImageRegistry::pixmap(name);
    if (!registered.isNull())
        return registered;
    // The path is relative to the process's working directory; an unreadable file gives a null
    // pixmap.
    return QPixmap(QStringLiteral("./images/") + name);
}

} // namespace NS_Utilities
