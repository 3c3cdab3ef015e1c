#pragma once
// Picture functions of the controls: grey and focus versions of a picture, one cell of a
// picture cut into a grid of frames, and a washed-out cover that freezes a widget.

#include <QImage>
#include <QPixmap>

class QColor;
class QPainter;
class QPoint;
class QSize;
class QString;
class QWidget;

namespace NS_Utilities {

QImage applyGreyTransformation(const QPixmap& pixmap);
QImage applyFocusHilite(const QColor& focus, const QPixmap& pixmap);
// cell: x column, y row; grid: columns and rows. Draws at target, or at (0, 0) when null.
void drawPartialPixmap(QPainter& painter, const QPoint& cell, const QPixmap& pixmap, const QSize& grid,
                       const QPoint* target);
void createDisabledImage(QWidget* widget, QPixmap* pixmap);
// cover: lay a washed-out picture of the widget over it; remove: delete the cover (and, when
// covering, the widget itself).
void hideShowWidgets(bool cover, QWidget* widget, bool remove);
// The widget and every widget below it; with null, every widget of the application.
int numberOfWidgets(QWidget* widget);
// From the image registry, else from the file "./images/" + name.
QPixmap loadPixmap(const QString& name);

} // namespace NS_Utilities
