#include "controlutilities.h"

#include "pixmaps.h"

namespace NS_Utilities {

QRect stripFrameRect(const QSize& stripSize, int frames, int columns, int column, int frame)
{
    if (frames < 1 || columns < 1 || column < 0 || column >= columns || frame < 0 ||
        frame >= frames)
        return {};
    const int width = stripSize.width() / columns;
    const int height = stripSize.height() / frames;
    if (width < 1 || height < 1)
        return {};
    return {column * width, frame * height, width, height};
}

QPixmap stripFrame(const QPixmap& strip, int frames, int columns, int column, int frame)
{
    const QRect cell = stripFrameRect(strip.size(), frames, columns, column, frame);
    return cell.isNull() ? QPixmap() : strip.copy(cell);
}

QPixmap controlLook(const QPixmap& frame, bool enabled, bool focused, const QColor& focusColor)
{
    if (frame.isNull())
        return frame;
    if (!enabled)
        return QPixmap::fromImage(applyGreyTransformation(frame));
    if (focused && focusColor.isValid())
        return QPixmap::fromImage(applyFocusHilite(focusColor, frame));
    return frame;
}

QFont fittedFont(QFont font, const QString& text, int width)
{
    constexpr int kSmallestPixels = 7;
    if (QFontMetrics(font).horizontalAdvance(text) <= width)
        return font;
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixels) {
        font.setPixelSize(--pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

void drawFittedText(QPainter& painter, const QRect& box, int alignment, const QString& text)
{
    const int width = box.width() - 2;
    const QFont font = fittedFont(painter.font(), text, width);
    painter.save();
    painter.setFont(font);
    painter.drawText(box, alignment, QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    painter.restore();
}

} // namespace NS_Utilities
