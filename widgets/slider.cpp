/*
 * Keeps a bounded value and a handle position in pixels, and turns keys, wheel, mouse and timer
 * into changes of both. Steps, keys, paging and the wheel go through setValue(), which bounds the
 * value and lets valueChange() move the handle and emit valueChanged(). A drag runs the other way:
 * moveSlider() places the handle, derives the value it shows and, with tracking on, hands that to
 * setValue(). The state set at a press decides what later moves, timer ticks and the release do,
 * until resetState() ends it. Mapping and metrics are virtual, so a subclass can replace them
 * without touching this flow.
 */
#include "slider.h"

#include "genericeditorplugin.h"
#include "controlutilities.h"
#include "memproxy.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The wheel's rest: one for all sliders, belonging to the slider that was wheeled last. It is
// counted in 1/120 of a step, so that the small deltas of high-resolution wheels add up.
QPointer<CSlider> s_wheelOwner;
// Keeps the sign of the movement; between events its magnitude is below kWheelNotch.
qint64 s_wheelRest = 0;

constexpr int kWheelNotch = 120;
constexpr int kFirstRepeatMs = 300;
constexpr int kRepeatMs = 100;
// Beyond this the products of the rounding below no longer fit 64 bits.
constexpr qint64 kExactRange = qint64(1) << 30;

int clampToInt(qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); }

} // namespace

// A maximum below the minimum is raised to it, because bound() hands both to std::clamp, which
// needs ordered limits. The handle position stays 0 here: a virtual call from a constructor would
// not reach the subclass's available(), so the handle is placed by a later resize or change.
CSlider::CSlider(int minValue, int maxValue, int pageStep, int value, Qt::Orientation orientation,
                 QWidget* parent, const char* name)
    : QWidget(parent), m_minimum(minValue), m_maximum(std::max(minValue, maxValue)),
      m_pageStep(std::abs(pageStep)), m_orientation(orientation)
{
    m_value = bound(value);
    if (name)
        setObjectName(QString::fromLatin1(name));
    init();
    m_sliderValue = m_value;
}

CSlider::CSlider(Qt::Orientation orientation, QWidget* parent, const char* name)
    : QWidget(parent), m_orientation(orientation)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    init();
}

CSlider::CSlider(QWidget* parent, const char* name) : CSlider(Qt::Vertical, parent, name) {}

CSlider::~CSlider() = default;

void CSlider::init()
{
    m_horDir = false;
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_orientation == Qt::Vertical)
        policy.transpose();
    // Setting a policy marks it as chosen by the widget's user. The mark is cleared below so that
    // setOrientation() may still transpose this default.
    setSizePolicy(policy);
    setAttribute(Qt::WA_WState_OwnSizePolicy, false);
}

// ---- the range ------------------------------------------------------------------------------

int CSlider::rangePosition(int minimum, int maximum, int value, int span)
{
    if (span <= 0 || value < minimum || maximum <= minimum)
        return 0;
    if (value > maximum)
        return span;
    const qint64 range = qint64(maximum) - minimum;
    const qint64 offset = qint64(value) - minimum;
    // At the limit the product stays within 2 * 2^30 * 2^31 = 2^62. Wider ranges go through double
    // and drop the fraction instead of rounding.
    if (range > kExactRange)
        return int(double(offset) * double(span) / double(range));
    // Adding half the divisor before dividing rounds to the nearest pixel: value 50 of 0 to 99 on
    // 200 pixels gives (20000 + 99) / 198 = 101.
    return int((2 * offset * span + range) / (2 * range));
}

int CSlider::rangeValue(int minimum, int maximum, int position, int span)
{
    if (span <= 0 || position <= 0 || maximum <= minimum)
        return minimum;
    if (position >= span)
        return maximum;
    const qint64 range = qint64(maximum) - minimum;
    if (range > kExactRange)
        return clampToInt(minimum + qint64(double(position) * double(range) / double(span)));
    // The same rounding with the span as divisor: position 50 of 200 over 0 to 99 gives (9900 +
    // 200) / 400 = 25.
    return int(minimum + (2 * qint64(position) * range + span) / (2 * qint64(span)));
}

// Takes 64 bits so that callers can add a step to the value before it is bounded, without
// overflow.
int CSlider::bound(qint64 value) const
{
    return int(std::clamp<qint64>(value, m_minimum, m_maximum));
}

void CSlider::setRange(int minimum, int maximum)
{
    if (minimum > maximum)
        maximum = minimum;
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    // Stored only after rangeChange(), which therefore still sees the old value; rangePosition()
    // holds that at an end of the track. With value 80 in 0 to 99, setRange(0, 50) moves the
    // handle to the end and then announces 50. If the value still fits, no valueChanged() follows.
    const int held = bound(m_value);
    rangeChange();
    if (held != m_value) {
        m_value = held;
        valueChange();
    }
}

// The bound being set wins and takes the other along: from 10 to 20, setMinValue(30) gives 30 to
// 30 and setMaxValue(5) gives 5 to 5.
void CSlider::setMinValue(int minimum) { setRange(minimum, std::max(minimum, m_maximum)); }
void CSlider::setMaxValue(int maximum) { setRange(std::min(m_minimum, maximum), maximum); }
// Steps are stored as magnitudes. INT_MIN has no positive counterpart in int, so it is handled
// apart from std::abs.
void CSlider::setLineStep(int step) { m_lineStep = step == INT_MIN ? INT_MAX : std::abs(step); }
void CSlider::setPageStep(int step) { m_pageStep = step == INT_MIN ? INT_MAX : std::abs(step); }

void CSlider::setValue(int value)
{
    // An unchanged value emits nothing, which also ends the loop when a slot of valueChanged()
    // sets the same value again.
    const int held = bound(value);
    if (held == m_value)
        return;
    m_value = held;
    valueChange();
}

void CSlider::addStep() { setValue(bound(qint64(m_value) + m_pageStep)); }
void CSlider::subtractStep() { setValue(bound(qint64(m_value) - m_pageStep)); }
void CSlider::addLine() { setValue(bound(qint64(m_value) + m_lineStep)); }
void CSlider::subtractLine() { setValue(bound(qint64(m_value) - m_lineStep)); }

// During a tracked drag moveSlider() has already set m_sliderValue to this value, so the handle
// stays at the dragged pixel instead of jumping to the value's rounded position. Otherwise the
// shown value is updated before the move, so that handleMoved() finds value and position in
// agreement.
void CSlider::valueChange()
{
    if (m_sliderValue != m_value) {
        const int position = positionFromValue(m_value);
        m_sliderValue = m_value;
        reallyMoveSlider(position);
    }
    Q_EMIT valueChanged(m_value);
}

void CSlider::rangeChange()
{
    // Positions are compared, not values: after a resize the same value may lie at another pixel.
    const int position = positionFromValue(m_value);
    if (position != m_handlePosition)
        reallyMoveSlider(position);
}

// ---- settings -------------------------------------------------------------------------------

void CSlider::setOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    // A size policy chosen by the widget's user is kept. The default one is turned, and its mark
    // is cleared again because setSizePolicy() sets it.
    if (!testAttribute(Qt::WA_WState_OwnSizePolicy)) {
        setSizePolicy(sizePolicy().transposed());
        setAttribute(Qt::WA_WState_OwnSizePolicy, false);
    }
    m_orientation = orientation;
    rangeChange();
    updateGeometry();
    update();
}

void CSlider::setTickmarks(TickSetting setting)
{
    m_tickmarks = setting;
    updateGeometry();
    update();
}

void CSlider::setTickInterval(int interval)
{
    m_tickInterval = std::max(0, interval);
    update();
}

// ---- geometry -------------------------------------------------------------------------------

void CSlider::initStyleOption(QStyleOptionSlider* option) const
{
    option->initFrom(this);
    option->orientation = m_orientation;
    // The cast relies on TickSetting having the same numbers as QSlider::TickPosition.
    option->tickPosition = QSlider::TickPosition(m_tickmarks);
    option->tickInterval = m_tickInterval;
    option->singleStep = m_lineStep;
    option->pageStep = m_pageStep;
    // The style places the handle by value; given the free track as the range and the handle
    // position as the value, it places it at that position. Positions are mirrored already.
    option->direction = Qt::LeftToRight;
    option->upsideDown = false;
    option->minimum = 0;
    // The style reads orientation and tick setting from the option, so they are filled in before
    // this query. It is asked directly because available() itself calls this method.
    option->maximum = std::max(0, style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, option,
                                                       this));
    option->sliderPosition = option->sliderValue = m_handlePosition;
    if (m_state == Dragging) {
        option->activeSubControls = QStyle::SC_SliderHandle;
        option->state |= QStyle::State_Sunken;
    }
}

QRect CSlider::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int CSlider::getSlideLength() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
}

int CSlider::getSlideThickness() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->pixelMetric(QStyle::PM_SliderThickness, &option, this);
}

int CSlider::available() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option.maximum;
}

int CSlider::positionFromValue(int value) const
{
    const int span = available();
    const int position = rangePosition(m_minimum, m_maximum, value, span);
    // In a right-to-left layout a horizontal track is counted from the other end: position 25 of
    // 200 becomes 175.
    return (m_orientation == Qt::Horizontal && isRightToLeft()) ? span - position : position;
}

int CSlider::valueFromPosition(int position) const
{
    // The mirroring is undone on the value: with 0 to 99, a value of 25 becomes 99 + 0 - 25 = 74.
    // The sum is formed in 64 bits because two int bounds together can exceed int.
    const int value = rangeValue(m_minimum, m_maximum, position, available());
    return (m_orientation == Qt::Horizontal && isRightToLeft())
               ? clampToInt(qint64(m_maximum) + m_minimum - value)
               : value;
}

int CSlider::goodPart(const QPoint& point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

// A cast across to another base, answered from the complete object's type; it would give false
// while this class's constructors run.
bool CSlider::isBound() const { return dynamic_cast<const TMemProxy*>(this) != nullptr; }

QSize CSlider::sizeHint() const
{
    ensurePolished();
    int thickness = getSlideThickness();
    if (m_tickmarks & Above)
        thickness += 5;
    if (m_tickmarks & Below)
        thickness += 5;
    constexpr int length = 84;
    const QSize size = m_orientation == Qt::Horizontal ? QSize(length, thickness)
                                                       : QSize(thickness, length);
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_Slider, &option, size, this);
}

QSize CSlider::minimumSizeHint() const
{
    QSize size = sizeHint();
    if (m_orientation == Qt::Horizontal)
        size.setWidth(getSlideLength());
    else
        size.setHeight(getSlideLength());
    return size;
}

// ---- the handle -----------------------------------------------------------------------------

void CSlider::moveSlider(int position)
{
    int newPosition = std::clamp(position, 0, std::max(0, available()));
    const int newValue = valueFromPosition(newPosition);
    // Snapping styles put the handle at the exact place of its value: over 0 to 4 on 100 pixels,
    // position 30 gives value 1 and then position 25.
    if (style()->styleHint(QStyle::SH_Slider_SnapToValue, nullptr, this))
        newPosition = positionFromValue(newValue);
    if (newPosition != m_handlePosition)
        reallyMoveSlider(newPosition);
    // sliderMoved() goes out before valueChanged(). With tracking off, the shown value runs ahead
    // of m_value until resetState() commits it.
    if (newValue != m_sliderValue) {
        m_sliderValue = newValue;
        Q_EMIT sliderMoved(m_sliderValue);
    }
    if (m_tracking && m_sliderValue != m_value)
        setValue(m_sliderValue);
}

void CSlider::reallyMoveSlider(int position)
{
    m_handlePosition = position;
    handleMoved();
}

void CSlider::handleMoved() { update(); }

void CSlider::resetState()
{
    switch (m_state) {
    case TimingUp:
    case TimingDown:
        m_repeatTimer->stop();
        break;
    case Dragging:
        // This commit is what makes an untracked drag take effect. The state is still Dragging
        // while the slots of both signals run.
        setValue(valueFromPosition(m_handlePosition));
        Q_EMIT sliderReleased();
        break;
    case Idle:
        break;
    }
    m_state = Idle;
}

// Makes the first step at once, repeats it after 300 ms and then at intervals of 100 ms until
// resetState() stops the timer. The timer is created on first use and kept, so it is connected
// once.
void CSlider::startRepeating(State state)
{
    m_state = state;
    if (state == TimingUp)
        addStep();
    else
        subtractStep();
    if (!m_repeatTimer) {
        m_repeatTimer = new QTimer(this);
        connect(m_repeatTimer, &QTimer::timeout, this, &CSlider::repeatTimeout);
    }
    m_repeatTimer->start(kFirstRepeatMs);
}

void CSlider::repeatTimeout()
{
    m_repeatTimer->setInterval(kRepeatMs);
    if (m_state == TimingUp)
        addStep();
    else if (m_state == TimingDown)
        subtractStep();
}

// ---- events ---------------------------------------------------------------------------------

void CSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (m_tickmarks != NoMarks)
        option.subControls |= QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void CSlider::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The new size may change the free track, so the handle is placed again while the value stays.
    rangeChange();
}

void CSlider::mousePressEvent(QMouseEvent* e)
{
    const int slideLength = getSlideLength();
    // Ends a gesture still running, which may commit a drag. The handle's rectangle is taken
    // afterwards, so the hit test uses the settled position.
    resetState();
    m_valueAtPress = m_sliderValue;
    const QRect handle = sliderRect();
    if (e->button() == Qt::RightButton)
        return;
    Q_EMIT alternativeDisplayBegin();
    // Announced even though unchanged, and after alternativeDisplayBegin(), so that a label that
    // has just turned to this slider receives its value.
    valueChange();

    const QPoint point = e->position().toPoint();
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (handle.contains(point)) {
        m_state = Dragging;
        // Remembers where the handle was gripped, so that it does not jump: gripped at 47 with the
        // handle at 40, a move to 60 gives 53.
        m_clickOffset = goodPart(point) - m_handlePosition;
        Q_EMIT sliderPressed();
    } else if (e->button() == Qt::MiddleButton) {
        // Centres the handle on the pointer; the click offset set below keeps it centred during
        // the drag that follows.
        moveSlider(goodPart(point) - slideLength / 2);
        m_state = Dragging;
        m_clickOffset = slideLength / 2;
    } else if (!isBound()) {
        // Page towards the pointer: a handle shows higher values further right (further left
        // in a right-to-left layout) and further down.
        const bool mirrored = horizontal && isRightToLeft();
        if (horizontal ? point.x() < handle.left() : point.y() < handle.top())
            startRepeating(mirrored ? TimingUp : TimingDown);
        else if (horizontal ? point.x() > handle.right() : point.y() > handle.bottom())
            startRepeating(mirrored ? TimingDown : TimingUp);
    }
    update();
}

void CSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (m_state != Dragging)
        return;
    const QPoint point = e->position().toPoint();
    if (!isBound()) {
        const int m = style()->pixelMetric(QStyle::PM_MaximumDragDistance, nullptr, this);
        // With a negative distance from the style there is no limit, and the value does not snap
        // back.
        if (m >= 0) {
            const QRect r = rect();
            const QRect reach = m_orientation == Qt::Horizontal
                                    ? QRect(r.x() - m, r.y() - 2 * m / 3, r.width() + 2 * m,
                                            r.height() + 3 * m)
                                    : QRect(r.x() - 2 * m / 3, r.y() - m, r.width() + 3 * m,
                                            r.height() + 2 * m);
            if (!reach.contains(point)) {
                // The state stays Dragging, so a pointer that comes back within reach resumes the
                // drag.
                moveSlider(positionFromValue(m_valueAtPress));
                return;
            }
        }
    }
    moveSlider(goodPart(point) - m_clickOffset);
}

void CSlider::mouseReleaseEvent(QMouseEvent*)
{
    // Runs before alternativeDisplayEnd(), so that a value committed here is announced while the
    // label still shows this slider.
    resetState();
    Q_EMIT alternativeDisplayEnd();
    update();
}

void CSlider::wheelEvent(QWheelEvent* e)
{
    if (!rect().contains(e->position().toPoint())) {
        e->ignore();
        return;
    }
    e->accept();
    // Another slider's rest must not count here. The QPointer becomes null when its slider is
    // destroyed, so a new slider at the same address is not mistaken for the old one.
    if (s_wheelOwner != this) {
        s_wheelOwner = this;
        s_wheelRest = 0;
    }
    const QPoint angle = e->angleDelta();
    qint64 delta = angle.y() != 0 ? angle.y() : angle.x();
    if (!m_horDir)
        delta = -delta;
    // A notch of 120 with a step of 10 adds 1200, which is 10 steps. A delta of 15 adds 150, which
    // is 1 step with 30 kept for the next event.
    s_wheelRest += delta * std::max(m_lineStep, m_pageStep);
    const qint64 steps = s_wheelRest / kWheelNotch;
    if (steps == 0)
        return;
    s_wheelRest -= steps * kWheelNotch;
    // The wheel moves the shown value: mirrored, stepped and mirrored back.
    const qint64 mirrored = applyFlipedTransformation(m_value, m_minimum, m_maximum) + steps;
    // The stepped value may lie beyond int and beyond the range, so it is clamped once before
    // mirroring back and once after.
    setValue(bound(applyFlipedTransformation(clampToInt(mirrored), m_minimum, m_maximum)));
    if (QWidget* window = rootObjectOfClass<IEditorExtensions>(this))
        window->setFocus();
}

void CSlider::keyPressEvent(QKeyEvent* e)
{
    // Arrow keys across the track are ignored and go on to the parent; the page keys work in both
    // orientations.
    const bool horizontal = m_orientation == Qt::Horizontal;
    switch (e->key()) {
    case Qt::Key_Up:
        if (horizontal)
            return e->ignore();
        addLine();
        break;
    case Qt::Key_Down:
        if (horizontal)
            return e->ignore();
        subtractLine();
        break;
    case Qt::Key_Right:
        if (!horizontal)
            return e->ignore();
        addLine();
        break;
    case Qt::Key_Left:
        if (!horizontal)
            return e->ignore();
        subtractLine();
        break;
    case Qt::Key_PageUp:
        addStep();
        break;
    case Qt::Key_PageDown:
        subtractStep();
        break;
    case Qt::Key_Home:
        setValue(m_horDir ? m_minimum : m_maximum);
        break;
    case Qt::Key_End:
        setValue(m_horDir ? m_maximum : m_minimum);
        break;
    default:
        return e->ignore();
    }
    e->accept();
}
