#include "controlutilities.h"

#include "pixmaps.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>

namespace NS_Utilities {
namespace {

// Keeps its label's text whole: the label shows the font the form gives it (its own, or its
// parent's when it has none) whenever the text fits in it, else the largest smaller one that does.
// The fit is made when the label is first shown (after the shell has set the window's fonts), and
// again on every change of text, font or width while it is shown; a text that changes is caught
// before it is painted, since QLabel reports no change of text.
class TTextFitter : public QObject {
public:
    explicit TTextFitter(QLabel* label)
        : QObject(label), m_label(label),
          m_request(label->testAttribute(Qt::WA_SetFont) ? label->font() : QFont())
    {
        label->installEventFilter(this);
        if (label->isVisible())
            refit();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
            if (!m_refitting)
                takeRequest();
            [[fallthrough]];
        case QEvent::Resize:
        case QEvent::Show:
            if (m_label->isVisible())
                refit();
            break;
        case QEvent::Paint:
            if (m_label->text() != m_fittedText)
                refit();
            break;
        default:
            break;
        }
        return false;
    }

    QFont formFont() const
    {
        // The form's request resolved against what the label would inherit.
        const QWidget* parent = m_label->parentWidget();
        return m_request.resolve(parent ? parent->font() : QApplication::font(m_label));
    }

private:
    // A font set from outside is the form's new wish; while a fitted font is in place, a change
    // that keeps its size comes from the parent (family, weight) and leaves the wish as it is.
    void takeRequest()
    {
        const QFont font = m_label->font();
        if (m_fitted && font.pixelSize() == m_fittedPixels)
            return;
        m_fitted = false;
        m_request = m_label->testAttribute(Qt::WA_SetFont) ? font : QFont();
    }

    void refit()
    {
        if (m_refitting)
            return;
        m_refitting = true;
        m_fittedText = m_label->text();
        const int margin = m_label->margin();
        const int width = m_label->contentsRect().width() - 2 * margin;
        const QFont form = formFont();
        const QFont fitted = m_label->wordWrap() || m_label->textFormat() == Qt::RichText
            ? form
            : fittedFont(form, m_fittedText, width);
        m_fitted = fitted != form;
        m_fittedPixels = m_fitted ? fitted.pixelSize() : -1;
        // The form's own request goes back unchanged, so a label without a font of its own
        // inherits again.
        const QFont wanted = m_fitted ? fitted : m_request;
        if (wanted != m_label->font() || wanted.resolveMask() != m_label->font().resolveMask())
            m_label->setFont(wanted);
        m_refitting = false;
    }

    QLabel* m_label;
    QFont m_request;
    QString m_fittedText;
    int m_fittedPixels = -1;
    bool m_fitted = false;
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
    const auto widest = [&text](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        int needed = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            needed = std::max(needed, metrics.horizontalAdvance(line));
        return needed;
    };
    if (widest(font) <= width)
        return font;
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (pixels > kSmallestPixels) {
        font.setPixelSize(--pixels);
        if (widest(font) <= width)
            break;
    }
    return font;
}

namespace {
TTextFitter* fitterOf(const QLabel* label)
{
    for (QObject* child : label->children()) {
        if (auto* fitter = dynamic_cast<TTextFitter*>(child))
            return fitter;
    }
    return nullptr;
}
} // namespace

void keepTextFitted(QLabel* label)
{
    if (label && !fitterOf(label))
        new TTextFitter(label);
}

QFont formFontOf(const QLabel* label)
{
    if (!label)
        return {};
    const TTextFitter* fitter = fitterOf(label);
    return fitter ? fitter->formFont() : label->font();
}

double relativeLuminance(const QColor& colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

void setPanelColour(QWidget* panel, const QColor& colour)
{
    if (!panel)
        return;
    // The grey nearest the panel's colour that is still read at a glance (3:1 and a margin for
    // the edges of the letters).
    constexpr double kReadable = 3.5;
    const bool light = relativeLuminance(colour) > 0.18;
    QColor disabledText = light ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 0; step <= 255; ++step) {
        const int value = light ? 255 - step : step;
        const QColor grey(value, value, value);
        if (contrastRatio(grey, colour) >= kReadable) {
            disabledText = grey;
            break;
        }
    }
    QPalette palette = panel->palette();
    palette.setColor(panel->backgroundRole(), colour);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

void keepOpenerLook(QAbstractButton* button)
{
    static const char* const kOpener = "keepsOpenerLook";
    if (!button || button->property(kOpener).toBool())
        return;
    button->setProperty(kOpener, true);
    QObject::connect(button, &QAbstractButton::clicked, button, [button](bool checked) {
        if (button->isCheckable())
            button->setChecked(!checked);
    });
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
