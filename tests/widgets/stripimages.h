#pragma once
// Strip images for tests of the image controls: frames of one colour each, stacked top to
// bottom, and the colour a control shows at its centre.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

// Frame colours by row; further columns are the same rows a little bluer, so that a column
// can be told apart.
inline QPixmap colouredStrip(const QSize& frame, const QList<QColor>& rows, int columns = 1)
{
    QPixmap strip(frame.width() * columns, frame.height() * int(rows.size()));
    QPainter painter(&strip);
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows.size(); ++row) {
            const QColor c = rows.at(row);
            painter.fillRect(QRect(QPoint(column * frame.width(), row * frame.height()), frame),
                             QColor(c.red(), c.green(), std::min(255, c.blue() + 40 * column)));
        }
    }
    return strip;
}

inline QColor centreColour(const QPixmap& picture)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// What the widget shows at its centre, as a person would see it.
inline QColor shownColour(QWidget* widget) { return centreColour(widget->grab()); }
