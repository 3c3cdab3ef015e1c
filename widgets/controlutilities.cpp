#include "controlutilities.h"

#include "pixmaps.h"

#include <QEvent>

namespace NS_Utilities {
namespace {

// Refits its label after every change of font or size, and once when made.
class TTextFitter : public QObject {
public:
    explicit TTextFitter(QLabel* label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
        refit();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FontChange || type == QEvent::Resize || type == QEvent::Show)
            refit();
        return false;
    }

private:
    void refit()
    {
        if (m_refitting)
            return;
        m_refitting = true;
        const int margin = m_label->margin();
        const int width = m_label->contentsRect().width() - 2 * margin;
        const QFont fitted = fittedFont(m_label->font(), m_label->text(), width);
        if (fitted != m_label->font())
            m_label->setFont(fitted);
        m_refitting = false;
    }

    QLabel* m_label;
    bool m_refitting = false;
};

} // namespace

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

void keepTextFitted(QLabel* label)
{
    if (!label)
        return;
    for (QObject* child : label->children()) {
        if (dynamic_cast<TTextFitter*>(child))
            return;
    }
    new TTextFitter(label);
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
