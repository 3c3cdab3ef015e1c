/*
 * Runs a slider whose handle is one frame of a picture strip and whose value belongs to a console
 * parameter. Values and pixel positions are converted by the console when one is bound and answers
 * Ok, otherwise linearly, with mirroring worked in both ways. A changed value passes through
 * valueChange, which writes it, sends its text and calls updateErasePixmap; repaintScreenPrimitive
 * paints the background first and the thumb over it.
 */
#include "fader.h"

#include "controlutilities.h"
#include "pixmaps.h"
#include "resultcodes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

// While the fader's signals are blocked its value text follows this much later.
constexpr int kBlockedTextDelayMs = 50;

} // namespace

CFader::CFader(QWidget* parent, const char*)
    : TBufferedLook(0, 1023, 10, 0, Qt::Vertical, parent, nullptr)
{
    setFocusPolicy(Qt::WheelFocus);
}

CFader::~CFader()
{
    // Done here, while the object is still a whole CFader: virtual calls made from a base
    // destructor would no longer reach its overrides.
    unbindFromConsole();
    NS_Utilities::safe_delete1(m_tip);
}

// ---- values and positions -------------------------------------------------------------------

int CFader::applyFlipedTransformation(int value, int minimum, int maximum) const
{
    // Over 0 to 1023 a value of 100 becomes 923, and mirroring that gives 100 again. The sum is
    // formed in 64 bits, so a wide range cannot overflow before the clamp.
    if (!m_flipValues)
        return value;
    // The mirror image over the range: the minimum becomes the maximum and the reverse, and
    // a value inside the range stays inside it.
    return int(std::clamp<qint64>(qint64(minimum) + maximum - value, INT_MIN, INT_MAX));
}

int CFader::holdInRange(int value) const { return std::clamp(value, minValue(), maxValue()); }

// The console gets the value as it is and its position is mirrored over the track afterwards; the
// linear way mirrors the value over the range first. valueFromPosition undoes the same steps in
// reverse order, so a change to one needs the matching change in the other.
int CFader::positionFromValue(int value) const
{
    const int span = available();
    if (hasConsole()) {
        int position = span;
        if (m_memAPI->MAPI_faderConvertNonLinearToLinear(position, element, param, value) ==
            KtResult::Ok)
            return std::clamp(applyFlipedTransformation(position, 0, span), 0, span);
    }
    const int position = rangePosition(
        minValue(), maxValue(), applyFlipedTransformation(value, minValue(), maxValue()), span);
    // Right to left, a horizontal fader counts from the other end: with a span of 200, position 50
    // becomes 150.
    return (orientation() == Qt::Horizontal && isRightToLeft()) ? span - position : position;
}

int CFader::valueFromPosition(int position) const
{
    const int span = available();
    if (hasConsole()) {
        int value = span;
        if (m_memAPI->MAPI_faderConvertLinearToNonLinear(
                value, element, param, applyFlipedTransformation(position, 0, span)) ==
            KtResult::Ok)
            return holdInRange(value);
    }
    int value = rangeValue(minValue(), maxValue(), position, span);
    // Here the value is turned over the range instead of the position over the track: in 0 to
    // 1023, 1000 becomes 23.
    if (orientation() == Qt::Horizontal && isRightToLeft())
        value = maxValue() + minValue() - value;
    return holdInRange(applyFlipedTransformation(value, minValue(), maxValue()));
}

// ---- geometry -------------------------------------------------------------------------------

QSize CFader::thumbFrameSize() const
{
    return NS_Utilities::stripFrameRect(m_thumb.size(), m_frames, 1, 0, 0).size();
}

QRect CFader::sliderRect() const
{
    const QSize frame = thumbFrameSize();
    if (frame.isEmpty())
        return CSlider::sliderRect();
    return orientation() == Qt::Horizontal ? QRect(QPoint(handlePosition(), 0), frame)
                                           : QRect(QPoint(0, handlePosition()), frame);
}

int CFader::getSlideLength() const
{
    const QSize frame = thumbFrameSize();
    if (frame.isEmpty())
        return CSlider::getSlideLength();
    return orientation() == Qt::Horizontal ? frame.width() : frame.height();
}

int CFader::getSlideThickness() const
{
    const QSize frame = thumbFrameSize();
    if (frame.isEmpty())
        return CSlider::getSlideThickness();
    return orientation() == Qt::Horizontal ? frame.height() : frame.width();
}

// This is the largest handle position, because the handle is placed by its leading edge: a 200
// pixel track with a 30 pixel thumb gives 170. A thumb longer than the widget gives 0, not a
// negative span.
int CFader::available() const
{
    const int extent = orientation() == Qt::Horizontal ? width() : height();
    return std::max(0, extent - getSlideLength());
}

QSize CFader::sizeHint() const
{
    const QSize frame = thumbFrameSize();
    if (frame.isEmpty())
        return CSlider::sizeHint();
    // Four thumbs along the track and one across: a 20 by 30 frame asks for 20 by 120 when
    // vertical.
    return orientation() == Qt::Horizontal ? QSize(frame.width() * 4, frame.height())
                                           : QSize(frame.width(), frame.height() * 4);
}

// ---- settings -------------------------------------------------------------------------------

void CFader::setThumbImage(const QPixmap& image)
{
    m_thumb = image;
    // Another picture can change the frame size and with it available(), on which the handle
    // position depends, so a repaint alone would not do.
    rangeChange();
}

void CFader::setFlipValues(bool flip)
{
    if (flip == m_flipValues)
        return;
    m_flipValues = flip;
    rangeChange();
}

void CFader::setnSubImages(int frames)
{
    if (frames < 1 || frames > kMaxThumbFrames || frames == m_frames)
        return;
    m_frames = frames;
    rangeChange();
}

void CFader::useDisabledImage(bool use)
{
    if (use == m_useDisabledImage)
        return;
    m_useDisabledImage = use;
    updateErasePixmap();
}

void CFader::setPixmap(const QPixmap& background)
{
    m_background = background;
    updateErasePixmap();
}

void CFader::setNumberToolTip(bool on)
{
    m_numberToolTip = on;
    if (!on) {
        NS_Utilities::safe_delete1(m_tip);
        return;
    }
    // Switching on twice keeps the tip there is and only refreshes its text.
    if (!m_tip)
        m_tip = new CFaderTip(this);
    m_tip->setTipText(valueText());
}

// ---- binding, writing and the value text ----------------------------------------------------

void CFader::showValue(int value, int, quint32) { setValue(value); }

void CFader::valueChange()
{
    CSlider::valueChange();
    // Without a ready console nothing is written and no text goes out, but the picture is still
    // brought up to date below.
    if (memAPIReady() && m_memAPI) {
        writeUserValue(value());
        // emit_textualValueChange does nothing while signals are blocked, so the text is put off
        // until the block has probably ended; if it has not, that text is dropped. The fader is
        // the timer's context, so the call does not reach a destroyed one.
        if (signalsBlocked())
            QTimer::singleShot(kBlockedTextDelayMs, this, &CFader::emit_textualValueChange);
        else
            emit_textualValueChange();
    }
    updateErasePixmap();
}

QString CFader::valueText() const
{
    if (!memAPIReady() || !m_memAPI)
        return QString::number(value());
    QString text;
    m_memAPI->MAPI_getDisplayStringForValue(short(channel + rangeStart), tableId(), &text,
                                            nullptr, value(), 0, element, param);
    return text;
}

void CFader::emit_textualValueChange()
{
    if (signalsBlocked())
        return;
    const QString text = valueText();
    if (m_tip)
        m_tip->setTipText(text);
    Q_EMIT textualValueChange(text);
}

void CFader::acceptNum(double number)
{
    if (!m_memAPI || !memAPIReady())
        return;
    const int newValue = int(m_memAPI->MAPI_getIndFloatParam(tableId(), float(number), 0));
    // The undo state is saved before the new value is set, so that it holds the old one.
    if (isUndoEnable())
        m_memAPI->MAPI_save4undo(this);
    setValue(newValue);
}

// ---- look and events ------------------------------------------------------------------------

int CFader::thumbFrame() const
{
    // With three frames the disabled look is frame 2; with a single frame both looks are frame 0.
    return (!isEnabled() || m_useDisabledImage) ? m_frames - 1 : 0;
}

void CFader::handleMoved() { updateErasePixmap(); }

void CFader::repaintScreenPrimitive(QPainter& painter)
{
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
    } else {
        // The parent's background shows through: its brush, aligned with the parent.
        painter.save();
        painter.setBrushOrigin(-pos());
        painter.fillRect(rect(), palette().brush(backgroundRole()));
        painter.restore();
    }
    const QPoint thumbAt = orientation() == Qt::Horizontal ? QPoint(handlePosition(), 0)
                                                           : QPoint(0, handlePosition());
    // A focused fader with a valid focus colour shows frame 0 tinted, even when useDisabledImage
    // asks for the last frame.
    const bool tinted = hasFocus() && m_focusColor.isValid();
    const QPixmap frame =
        NS_Utilities::stripFrame(m_thumb, m_frames, 1, 0, tinted ? 0 : thumbFrame());
    if (frame.isNull())
        return;
    if (tinted)
        painter.drawImage(thumbAt, NS_Utilities::applyFocusHilite(m_focusColor, frame));
    else
        painter.drawPixmap(thumbAt, frame);
}

bool CFader::event(QEvent* e)
{
    const bool handled = TBufferedLook::event(e);
    // Qt polishes a widget before it is first shown, when properties set after construction are
    // normally in place, so the first picture and text are made from them.
    if (e->type() == QEvent::Polish) {
        updateErasePixmap();
        emit_textualValueChange();
    }
    return handled;
}

void CFader::enterEvent(QEnterEvent* e)
{
    if (m_tip)
        m_tip->showOver(true);
    TBufferedLook::enterEvent(e);
}

void CFader::leaveEvent(QEvent* e)
{
    if (m_tip)
        m_tip->showOver(false);
    TBufferedLook::leaveEvent(e);
}

// QWidget's own handler would treat the double click as another press; accepting it also keeps it
// from the parent.
void CFader::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
