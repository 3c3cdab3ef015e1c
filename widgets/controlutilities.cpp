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

} // namespace NS_Utilities
