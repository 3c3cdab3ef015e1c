/*
 * Shows a value as centred text and lets the user change it by vertical dragging, clicks, keys,
 * the wheel and a number entry. Input goes through setValue(), which bounds the value and, when it
 * changed, calls valueChange() to write it, rebuild the text with stringForValue(), refresh the
 * look and emit valueChanged(). A drag is computed from the value and pointer position stored at
 * the press, so moves and the release change the value only after mousePressEvent(). The text is
 * kept in m_valueText, so a new label shows once the text is rebuilt.
 */
#include "textslider.h"

#include "controlutilities.h"
#include "genericeditorplugin.h"
#include "numberformat.h"
#include "numedit.h"
#include "utilities.h"

#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The hover and drag cursors: an arrow up in the upper half, an arrow down in the lower half;
// black outline, white fill, the rest transparent.
const char* const kArrowUp[] = {
    "16 16 3 1",
    "  c None",
    "# c #000000",
    ". c #FFFFFF",
    "       ##       ",
    "      #..#      ",
    "     #....#     ",
    "    #......#    ",
    "   #........#   ",
    "  #####..#####  ",
    "      #..#      ",
    "      #..#      ",
    "      ####      ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
};

// The up arrow, or upside down the down arrow; the hot spot in the middle.
QCursor arrowCursor(bool up)
{
    const QImage arrow(kArrowUp);
    return QCursor(QPixmap::fromImage(up ? arrow : arrow.mirrored(false, true)), 8, 8);
}

int clampToRange(qint64 value, int minimum, int maximum)
{
    // std::clamp needs ordered limits, which is why the constructor and setRange() raise a maximum
    // that lies below the minimum.
    return int(std::clamp(value, qint64(minimum), qint64(maximum)));
}

// x truncated toward zero and limited to the int range.
int truncateToInt(float x)
{
    // The limits are applied in double, which holds both exactly; as a float, INT_MAX would round
    // up to 2^31, which int cannot hold. NaN would pass through the clamp, so the caller has to
    // keep it out.
    return int(std::clamp(std::trunc(double(x)), double(INT_MIN), double(INT_MAX)));
}

} // namespace

CTextSlider::CTextSlider(QWidget* parent, const char*, uint flags)
    : TBufferedLook<TBoundControl<QWidget>>(parent, Qt::WindowFlags::fromInt(int(flags)))
{
    d = new CTextSliderPrivate;
    pd = new CTextSlider_PD;
    initWidget();
}

CTextSlider::CTextSlider(int minValue, int maxValue, int pageStep, int value, QWidget* parent,
                         const char* name)
    : TBufferedLook<TBoundControl<QWidget>>(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    d = new CTextSliderPrivate;
    pd = new CTextSlider_PD;
    m_minimum = minValue;
    m_maximum = std::max(minValue, maxValue);
    m_lineStep = 1;
    m_pageStep = pageStep;
    m_value = clampToRange(value, m_minimum, m_maximum);
    initWidget();
}

CTextSlider::~CTextSlider()
{
    // Unbinding comes first, because a refresh can lead to stringForValue(), which reads members
    // deleted below.
    unbindFromConsole();
    NS_Utilities::safe_delete1(d);
    NS_Utilities::safe_delete1(pd);
}

void CTextSlider::initWidget()
{
    m_lookup = nullptr;
    setFocusPolicy(Qt::WheelFocus);
    // Promises Qt that the whole widget is painted, so Qt does not erase it first;
    // repaintScreenPrimitive() fills the full rectangle to keep that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// ---- range ----------------------------------------------------------------------------------

void CTextSlider::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    const int bounded = clampToRange(m_value, m_minimum, m_maximum);
    // Repaints even when the range is unchanged, and before the value is bounded. With 80 in 0 to
    // 99, setRange(0, 50) repaints and then changes the value to 50.
    rangeChange();
    if (bounded != m_value) {
        m_value = bounded;
        valueChange();
    }
}

void CTextSlider::setValue(int value)
{
    const int bounded = clampToRange(value, m_minimum, m_maximum);
    if (bounded == m_value)
        return;
    m_value = bounded;
    valueChange();
}

void CTextSlider::stepBy(qint64 steps)
{
    // The sum is formed in 64 bits, so a large step near the int limits stops at the end of the
    // range instead of wrapping.
    setValue(clampToRange(qint64(m_value) + steps, m_minimum, m_maximum));
}

void CTextSlider::addLine() { stepBy(m_lineStep); }
// Widened before negating, because the negative of INT_MIN does not fit int.
void CTextSlider::subtractLine() { stepBy(-qint64(m_lineStep)); }
void CTextSlider::addPage() { stepBy(m_pageStep); }
void CTextSlider::subtractPage() { stepBy(-qint64(m_pageStep)); }

void CTextSlider::rangeChange() { repaintScreen(nullptr); }

// ---- binding, writing and the value text ----------------------------------------------------

void CTextSlider::showValue(int value, int, quint32) { setValue(value); }

void CTextSlider::valueChange()
{
    int announced = m_value;
    // After a successful write the signal carries the stored value, which may differ from m_value;
    // the text is still made from m_value.
    if (writeUserValue(m_value))
        announced = storedValue();
    stringForValue(m_value, m_valueText);
    updateErasePixmap();
    Q_EMIT valueChanged(announced);
}

int CTextSlider::textDivisor() const
{
    // A rangeDiv of 1 or more takes precedence over the console's frequency. The result is at
    // least 1, also without a console, so it can be divided by.
    if (pd->rangeDiv >= 1)
        return pd->rangeDiv;
    const int frequency = m_memAPI ? m_memAPI->MAPI_frequency(nullptr) : 0;
    return std::max(frequency, 1);
}

QString CTextSlider::formatValueText(const QString& format, const QString& valueLabel, int value,
                                     int divisor)
{
    const double number = double(float(value) / float(std::max(divisor, 1)));
    // The label is first tried as part of the format. If the joined text is no number format, the
    // number is formatted alone and the label appended. Value 125 with divisor 10 is formatted as
    // 12.5.
    const QString combined = format + valueLabel;
    if (NS_Utilities::isNumberFormat(combined))
        return NS_Utilities::formatNumber(combined, number, "%0.1f");
    return NS_Utilities::formatNumber(format, number, "%0.1f") + valueLabel;
}

bool CTextSlider::valueLookup(QString& text, int value)
{
    if (!m_lookup) {
        text = QStringLiteral(" ");
        return false;
    }
    return m_lookup(text, value);
}

void CTextSlider::stringForValue(int value, QString& text)
{
    // A lookup function takes precedence over the match label and the console, and works without a
    // console.
    if (m_lookup) {
        QString scratch;
        valueLookup(scratch, value);
        text = scratch;
        return;
    }
    // Without a console the caller's text is left as it was, not cleared.
    if (!m_memAPI)
        return;
    const bool matched = !pd->matchLabel.isEmpty() && value == pd->matchValue;
    if (pd->useTableId) {
        // The console's text needs the resolved address.
        if (!memAPIReady())
            return;
        QString scratch;
        m_memAPI->MAPI_getDisplayStringForValue(short(channel + rangeStart), pd->tableId, &scratch,
                                                nullptr, value, 0, element, param);
        text = matched ? pd->matchLabel : scratch;
        return;
    }
    text = matched ? pd->matchLabel
                   : formatValueText(pd->formatLabel, pd->valueLabel, value, textDivisor());
}

void CTextSlider::forceUpdate()
{
    if (!m_memAPI)
        return;
    process(nullptr, 0, 0);
    // The refresh alone is not enough: setValue() returns early for an unchanged value, and then a
    // changed label or format would not reach the text.
    stringForValue(m_value, m_valueText);
    repaintScreen(nullptr);
}

// This and the two setters below just store their text; forceUpdate() or the next value change
// brings it into the display.
void CTextSlider::setValueLabel(const QString& label)
{
    if (label != pd->valueLabel)
        pd->valueLabel = label;
}

void CTextSlider::setFormatLabel(const QString& format)
{
    if (format != pd->formatLabel)
        pd->formatLabel = format;
}

void CTextSlider::setMatchLabel(const QString& label)
{
    if (label != pd->matchLabel)
        pd->matchLabel = label;
}

// ---- look -----------------------------------------------------------------------------------

bool CTextSlider::event(QEvent* e)
{
    if (e->type() == QEvent::Polish) {
        // Makes the text before the widget is first shown, since labels and binding may have been
        // set without a value change.
        stringForValue(m_value, m_valueText);
        updateErasePixmap();
    }
    return TBufferedLook<TBoundControl<QWidget>>::event(e);
}

void CTextSlider::repaintScreenPrimitive(QPainter& painter)
{
    const QColor background = palette().color(backgroundRole());
    painter.fillRect(rect(), background);
    if (!isEnabled() && pd->greyOnDisable)
        painter.setPen(QColor(128, 128, 128));
    painter.drawText(rect(), Qt::AlignCenter, m_valueText);
    if (hasFocus() && pd->enableFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Drawn for every kind of focus, not only focus taken by the keyboard.
        option.state |= QStyle::State_KeyboardFocusChange;
        option.rect = rect();
        option.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---- keys and wheel -------------------------------------------------------------------------

void CTextSlider::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Home:
        setValue(m_minimum);
        break;
    case Qt::Key_End:
        setValue(m_maximum);
        break;
    default:
        // Line and page keys are left to the shared helper; a key it does not take is ignored and
        // goes on to the parent.
        if (!applyLineAndPageKey(*this, e->key())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

void CTextSlider::wheelEvent(QWheelEvent* e)
{
    e->accept();
    stepBy(e->angleDelta().y() / 120);
    if (QWidget* window = rootObjectOfClass<IEditorExtensions>(this))
        window->setFocus();
}

// ---- mouse ----------------------------------------------------------------------------------

int CTextSlider::dragValue(int baseValue, int pixelsUp, int pixelsPerStep, int minimum,
                           int maximum, bool fine)
{
    // Whole steps are counted before scaling, so coarse drags move in tens or hundreds. From 50 in
    // 0 to 200, 30 pixels up at 3 pixels per step are 10 steps, scaled to 100 because the span
    // exceeds 126, which gives 150. With fine set the result is 60.
    qint64 steps = pixelsUp / std::max(pixelsPerStep, 1);
    const qint64 span = qint64(maximum) - minimum;
    if (!fine) {
        if (span > 999)
            steps *= 100;
        else if (span > 126)
            steps *= 10;
    }
    return clampToRange(qint64(baseValue) + steps, minimum, maximum);
}

void CTextSlider::setValueBase(int baseValue, int pressOffset, int pressX)
{
    d->baseValue = baseValue;
    d->pressOffset = pressOffset;
    d->pressX = pressX;
}

int CTextSlider::valueFromPoint(const QPoint& point) const
{
    // The height cancels out, leaving the pixels moved up since the press: with height 20, a press
    // at y 12 stores -2, and y 2 gives 10 - 2 + 2 = 10. Starting from the stored base each time
    // means that moving back restores the value.
    return dragValue(d->baseValue, height() / 2 - point.y() - d->pressOffset, d->pixelsPerStep,
                     m_minimum, m_maximum, d->shiftAtPress);
}

void CTextSlider::setClickStepping(bool stepping)
{
    d->clickStepping = stepping;
    // Hover moves without a button arrive only with mouse tracking on, and the arrow cursor
    // depends on them.
    if (stepping)
        setMouseTracking(true);
}

void CTextSlider::mousePressEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    // A further button pressed during a drag must not replace its base value. Shift is read once
    // here, so letting go of it later does not make the value jump.
    if (!d->pressed) {
        d->shiftAtPress = e->modifiers() & Qt::ShiftModifier;
        d->pressed = true;
        setValueBase(m_value, height() / 2 - point.y(), point.x());
        setValue(valueFromPoint(point));
        Q_EMIT dialPressed();
    }
    pd->lastDragY = point.y();
}

void CTextSlider::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    if (!d->pressed) {
        if (d->clickStepping)
            setCursor(arrowCursor(point.y() <= height() / 2));
        return;
    }
    if (!d->tracking || !(e->buttons() & Qt::LeftButton))
        return;
    if (d->clickStepping) {
        // During a drag the arrow follows the last movement, not the half of the widget; a
        // lastDragY of 0 stands for no earlier point.
        if (pd->lastDragY != 0)
            setCursor(arrowCursor(point.y() <= pd->lastDragY));
        pd->lastDragY = point.y();
    }
    setValue(valueFromPoint(point));
    Q_EMIT dialMoved(m_value);
}

void CTextSlider::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    if (d->pressed) {
        d->pressed = false;
        // Also applies the final position when tracking is off, where the moves changed nothing.
        setValue(valueFromPoint(point));
        Q_EMIT dialReleased();
        // True when the pointer is released at the height of the press, that is, for a click. A
        // press in the upper half or on the middle line steps up, one below steps down.
        if (d->clickStepping && point.y() == height() / 2 - d->pressOffset) {
            if (d->pressOffset >= 0)
                addLine();
            else
                subtractLine();
        }
    }
    pd->lastDragY = 0;
}

// ---- number entry ---------------------------------------------------------------------------

void CTextSlider::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!pd->editable) {
        TBufferedLook<TBoundControl<QWidget>>::mouseDoubleClickEvent(e);
        return;
    }
    if (!pd->numberEditor) {
        // Created on the first double click and reused, so that acceptNum() is connected once; as
        // a child it is deleted with this widget.
        pd->numberEditor = new NS_Utilities::CNumEdit(this, "number entry");
        connect(pd->numberEditor, &NS_Utilities::CNumEdit::numberProposed, this,
                &CTextSlider::acceptNum);
    }
    const QString format = pd->editFormat.isEmpty() ? QStringLiteral("%.1f") : pd->editFormat;
    pd->numberEditor->doEdit(m_valueText, format.toUtf8().constData());
}

void CTextSlider::acceptNum(double number)
{
    // NaN has no int value, so it is refused before the conversions below.
    if (!m_memAPI || std::isnan(number))
        return;
    int value = 0;
    if (pd->useTableId) {
        value = int(m_memAPI->MAPI_getIndFloatParam(pd->tableId, float(number), 0));
    } else {
        const float divisor =
            pd->rangeDiv >= 1 ? float(pd->rangeDiv) : float(m_memAPI->MAPI_frequency(nullptr)) / 1000;
        // Turns the entered number back into parameter units: 2.5 with a rangeDiv of 10 gives 25.
        value = truncateToInt(float(number) * divisor);
    }
    setFocus();
    setValue(value);
    // setValue() does nothing when the entered value is the current one, so the look is refreshed
    // here in either case.
    updateErasePixmap();
}
