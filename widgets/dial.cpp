/*
 * Turns drags, keys, wheel notches and console updates into one integer value and shows it as a
 * frame of a strip image. A changed value passes through sliderChange to emitValueChanges, which
 * writes a user's change to the console and then announces the value with its text or picture.
 * Console updates enter through showValue and use the same announcement. A mouse press only
 * records the geometry; the first move starts the drag, and track then follows the pointer. The
 * knob must be bound through connectMemAPI before anything is written or announced.
 */
#include "dial.h"

#include "appserver.h"
#include "controlutilities.h"
#include "genericeditorplugin.h"
#include "marshallevent.h"
#include "pixmaps.h"
#include "valuetip.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Shared by all knobs and read again on each move. Switch it between drags only: m_previous holds
// widget coordinates in vertical mode and global ones in circular mode.
bool s_VerticalMode = false;

const double kPi = std::acos(-1.0);

// The point at distance r from the centre in direction a (clockwise from twelve o'clock).
QPointF pointAt(const QPointF& centre, double a, double r)
{
    // Screen y grows downwards, hence the minus: angle 0 lies above the centre and pi/2 to its
    // right.
    return {centre.x() + r * std::sin(a), centre.y() - r * std::cos(a)};
}

// The sign tells on which side of the line from origin to a the point b lies; 0 means on the line.
double cross(const QPointF& origin, const QPointF& a, const QPointF& b)
{
    return (a.x() - origin.x()) * (b.y() - origin.y()) - (a.y() - origin.y()) * (b.x() - origin.x());
}

} // namespace

double CDial::Degree(double radians) { return 180.0 * radians / kPi; }
double CDial::Radian(double degrees) { return degrees * kPi / 180.0; }
// Converts between angles clockwise from twelve o'clock and the mathematical ones,
// counter-clockwise from three o'clock. It is its own inverse: 0 becomes pi/2, and pi/2 becomes 0.
double CDial::CnvAngle(double angle) { return kPi / 2 - angle; }

bool CDial::CalcAngle(double x, double y, double& angle) const
{
    // The swapped arguments of atan2 give the angle clockwise from twelve o'clock: dx = 10, dy = 0
    // yields pi/2. At the centre itself there is no direction, so angle stays untouched.
    const double dx = x - m_centre.x();
    const double dy = y - m_centre.y();
    if (dx == 0 && dy == 0)
        return false;
    angle = std::atan2(dx, -dy);
    return true;
}

double CDial::CalcVectorAngle(double x1, double y1, double x2, double y2)
{
    // The result lies between 0 and pi and has no direction; mousePressMoveTrace finds the
    // direction separately. Rounding can push the quotient just past 1, where acos would give NaN,
    // hence the clamp.
    const double lengths = std::hypot(x1, y1) * std::hypot(x2, y2);
    if (lengths == 0)
        return 0;
    return std::acos(std::clamp((x1 * x2 + y1 * y2) / lengths, -1.0, 1.0));
}

bool CDial::CalcIntersection(const QPointF& a1, const QPointF& a2, const QPointF& b1,
                             const QPointF& b2, QPointF* point)
{
    const double tolerance = 0.000001;
    // A clearly positive product means that both ends of one segment lie on the same side of the
    // other, so they cannot meet. The tolerance lets segments that merely touch count as meeting.
    if (cross(a1, a2, b1) * cross(a1, a2, b2) > tolerance ||
        cross(b1, b2, a1) * cross(b1, b2, a2) > tolerance)
        return false;
    const QPointF a = a2 - a1;
    const QPointF b = b2 - b1;
    const double denominator = a.x() * b.y() - a.y() * b.x();
    if (denominator == 0)
        return false; // parallel: no single point
    // t is the share of the way from a1 to a2. For (0,0)-(2,2) and (0,2)-(2,0) the denominator is
    // -8 and t is -4 / -8 = 0.5, so they meet at (1,1).
    const double t = ((b1.x() - a1.x()) * b.y() - (b1.y() - a1.y()) * b.x()) / denominator;
    if (point)
        *point = a1 + t * a;
    return true;
}

// Runs an emission that was held back while the knob's signals were blocked.
void marshalledEmitValueChanges(QObject* dial)
{
    // Passing false keeps the delayed run from writing again, as any write was done before the
    // emission was posted.
    if (auto* knob = qobject_cast<CDial*>(dial))
        knob->emitValueChanges(false);
}

CDial::CDial(QWidget* parent, const char* name) : TBound(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The range comes before the value because setValue bounds its argument to the current range.
    setRange(kSentinelMinimum, kSentinelMaximum);
    setPageStep(10);
    setValue(kSentinelMinimum);
    setFocusPolicy(Qt::WheelFocus);
    setWrapping(false);
}

CDial::~CDial()
{
    unbindFromConsole();
    NS_Utilities::safe_delete1(m_tip);
}

bool CDial::verticalMode() { return s_VerticalMode; }
void CDial::setVerticalMode(bool vertical) { s_VerticalMode = vertical; }

int CDial::frameIndex(int value, int minimum, int maximum, int frames, int disabledFrame,
                      bool inverted)
{
    // A disabled frame takes no part in the value frames; any index but 0 is treated as the last
    // frame. Example: value 100 in 0 to 127 with 31 value frames gives a step of about 4.1 and i =
    // 24. That is frame 24, frame 25 when the disabled frame is 0, and frame 6 when inverted
    // without a disabled frame. The maximum gives 31, which the clamp brings back to 30.
    const int valueFrames = frames - (disabledFrame >= 0 ? 1 : 0);
    int i = 0;
    // The span in 64 bits: the sentinel range does not fit an int.
    const qint64 span = qint64(maximum) - minimum;
    if (span != 0 && valueFrames > 0) {
        const float step = float(span) / float(valueFrames);
        i = int(std::trunc(float(qint64(value) - minimum) / step));
    }
    i = std::max(std::min(i, valueFrames - 1), 0);
    const int first = disabledFrame == 0 ? 1 : 0;
    return inverted ? first + valueFrames - 1 - i : first + i;
}

int CDial::currentIndex() const
{
    return frameIndex(value(), minimum(), maximum(), m_frames, m_disabledFrame, m_inverted);
}

int CDial::addQuantizedStep(int v, int steps, double quantum)
{
    // One step is a tenth of the quantum, and v is first rounded to the nearest such step. With v
    // = 440, quantum = 440 and one step: 4400000 / 4400 = 1000, (1000 + 50) / 100 = 10, plus 1 is
    // 11, and 11 * 440000 / 10000 = 484. A quantum below 0.1 would divide by zero, so v is
    // returned as it is.
    const qint64 tenths = qint64(std::trunc(quantum * 10));
    if (tenths == 0)
        return v;
    const qint64 thousandths = qint64(std::trunc(quantum * 1000));
    return int(((qint64(v) * 10000 / tenths + 50) / 100 + steps) * thousandths / 10000);
}

int CDial::translateValue(int value, const QList<int>* table, int offset)
{
    if (!table)
        return value;
    // The sum is made in 64 bits so that a value near the int limits cannot wrap into the table.
    // Values outside the table pass unchanged.
    const qint64 index = qint64(value) + offset;
    return index >= 0 && index < table->size() ? table->at(index) : value;
}

int CDial::getAttKnobIndex(int v) const
{
    const qint64 lo = minimum();
    const int hi = maximum();
    // The scale is uneven: sixteen equal parts lie between the minimum and -300. With a minimum of
    // -960 a part is 41.25 wide, so -630 gives 330 / 41.25 = frame 8.
    if (v < -300) {
        const float span = float(-300 - lo) * 0.0625f;
        // A minimum at or above -300 leaves nothing below it to spread over the first frames.
        return span > 0 ? int(float(v - lo) / span) : 0;
    }
    if (v == -300)
        return 15;
    // With a minimum of -960 this is (v + 300) / 30 + 15, which joins the part below at frame 15:
    // -150 gives frame 20.
    if (v < 0)
        return int(float(v - lo - 660) / 30.0f) + 15;
    if (v == 0)
        return 24;
    if (v >= hi)
        return 30;
    // A maximum below 6 gives one frame per unit rather than a division by zero.
    return v / std::max(hi / 6, 1) + 24;
}

double CDial::GetAngle() const { return Degree(m_angle); }

// ---- binding and refresh --------------------------------------------------------------------

void CDial::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // emitValueChanges writes only while m_silentCount is 0, so the helper that holds this counter
    // has to stay in scope for the calls below.
    TMemSilentHelper silent(m_silentCount, 0);
    m_primaryParam = param;
    // The param of the current mode is chosen before registering, so that the registration and
    // process already work with it.
    if (m_alternativeParam >= 0)
        param = short(m_altMode ? m_alternativeParam : m_primaryParam);
    m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    process(nullptr, 0, 0);
}

void CDial::changeAltAddressMode(bool on)
{
    if (on == m_altMode)
        return;
    // Both params may hold the same value. This flag makes showValue announce it even so.
    m_altModeChanged = true;
    m_altMode = on;
    // Resolving again ends in connectMemAPI, which binds to the param of the new mode.
    if (memAPIReady() && m_memAPI && m_alternativeParam >= 0)
        m_memAPI->MAPI_assignServerChannel(this, channel + rangeStart);
}

void CDial::handle_changeAltNamedValue(int)
{
    emitValueChanges(false);
    update();
}

void CDial::acceptNum(double number)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    const int converted = int(m_memAPI->MAPI_getIndFloatParam(m_tableId, float(number), 0));
    // The undo state is saved before setValue, because setValue leads through sliderChange to the
    // write.
    if (isUndoEnable())
        m_memAPI->MAPI_save4undo(this);
    setValue(converted);
}

void CDial::refreshRequestedElsewhere(int operation, quint32 extra)
{
    // Leaves a debt that showValue settles: its next update announces the value even if its own
    // extra is not 1.
    if (extra == 1 && operation == 0)
        InterlockedExchangeAdd(&m_pendingEmissions, 1);
}

void CDial::showValue(int newValue, int, quint32 extra)
{
    // An empty table also turns off translation on the way out, since writeTable then returns
    // null.
    if (m_altMode)
        m_translationTable.clear();
    if (!m_translationTable.isEmpty()) {
        // Entry 0 belongs to the minimum: with a minimum of -10, a newValue of -7 takes entry 3.
        const qint64 index = qint64(newValue) - minimum();
        if (index >= 0 && index < m_translationTable.size())
            newValue = m_translationTable.at(index);
    }
    if (newValue != value()) {
        setValue(newValue);
    } else if (m_altModeChanged || m_valueTransform) {
        // The same value now stands for another param or another meaning: announce it again.
        m_altModeChanged = false;
        // setValue does nothing for an equal value, so the change is reported directly.
        sliderChange(SliderValueChange);
    }
    // Adding 0 reads the counter atomically.
    if (extra != 1 && InterlockedExchangeAdd(&m_pendingEmissions, 0) < 1)
        return;
    emitValueChanges(false);
    // Subtracts the count just read instead of storing 0, so a request counted between the two
    // calls is kept.
    InterlockedExchangeAdd(&m_pendingEmissions, -InterlockedExchangeAdd(&m_pendingEmissions, 0));
}

void CDial::sliderChange(SliderChange change)
{
    if (change == SliderValueChange)
        triggerEmitValueChanged(true);
    QDial::sliderChange(change);
}

void CDial::triggerEmitValueChanged(bool user)
{
    if (NS_Utilities::mainThreadRunning())
        emitValueChanges(user);
}

const QList<int>* CDial::writeTable() const
{
    return m_translationTable.isEmpty() ? nullptr : &m_translationTable;
}

int CDial::changeMemApiValue()
{
    // The result is read back through storedValue after the write, so listeners hear that value
    // rather than the one asked for.
    writeUserValue(translateValue(value(), writeTable(), kWriteTableOffset));
    return storedValue();
}

void CDial::emitValueChanges(bool user)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // Only a user's change outside a silent phase is written. Otherwise the value is just
    // translated for the announcement.
    const int announced = (m_silentCount == 0 && user)
                              ? changeMemApiValue()
                              : translateValue(value(), writeTable(), kWriteTableOffset);
    // The write above has already happened; only the signals wait. The event queue owns the posted
    // event, and if signals are still blocked when it runs, it is posted once more.
    if (signalsBlocked()) {
        QCoreApplication::postEvent(CAppServer::MS(),
                                    new TMarshallEvent(this, &marshalledEmitValueChanges));
        return;
    }
    Q_EMIT memoryAPIValueChange(announced);
    // For a table of 0 or above, a range that starts below zero is shifted to start at 0: with a
    // minimum of -64, an announced 0 asks for the text of 64.
    const int textValue = (m_tableId >= 0 && minimum() < 0) ? announced - minimum() : announced;
    QString text;
    QPixmap picture;
    if (m_altMode)
        text = value() != minimum() ? QStringLiteral("ON") : QStringLiteral("OFF");
    else
        m_memAPI->MAPI_getDisplayStringForValue(short(channel + rangeStart), m_tableId, &text,
                                                &picture, textValue,
                                                (m_tableId == -3 && maximum() == 5) ? 1 : 0,
                                                element, param);
    if (!picture.isNull()) {
        Q_EMIT pixmapValueChange(picture);
    } else {
        Q_EMIT textualValueChange(text);
        if (m_tip)
            m_tip->setTipText(text);
    }
    Q_EMIT altAddressMode(value() == minimum());
    update();
}

// ---- look -----------------------------------------------------------------------------------

void CDial::setCombinedImage(const QPixmap& image)
{
    m_image = image;
    NS_Utilities::geometry_change(this);
    updateMask();
}

void CDial::setnSubImages(int frames)
{
    m_frames = frames;
    NS_Utilities::geometry_change(this);
    updateMask();
}

void CDial::setnImageCategories(int columns)
{
    // Only the low three bits count, so 9 becomes 1. With 8, which becomes 0, stripFrameRect
    // yields no frame.
    m_columns = columns & 7;
    NS_Utilities::geometry_change(this);
}

void CDial::setTransparent(bool transparent)
{
    m_transparent = transparent;
    updateMask();
}

void CDial::setCurrentImage(int column)
{
    if (column < 0 || column >= m_columns)
        return;
    m_currentColumn = column;
    update();
}

void CDial::updateMask()
{
    // One mask serves the whole widget, so the outline of the first frame applies to each value.
    const QPixmap first = NS_Utilities::stripFrame(m_image, m_frames, m_columns, 0, 0);
    if (m_transparent && !first.isNull())
        setMask(first.createHeuristicMask(true));
    else
        clearMask();
}

QSize CDial::sizeHint() const
{
    return m_image.isNull() ? QSize(40, 30) : m_image.size();
}

bool CDial::event(QEvent* e)
{
    if (e->type() == QEvent::Polish) {
        // Polish arrives before the first show, so the image and its grid should be set by then.
        // The setters only repaint and renew the mask; they do not resize the knob.
        const QRect frame = NS_Utilities::stripFrameRect(m_image.size(), m_frames, m_columns, 0, 0);
        if (!frame.isNull())
            setFixedSize(frame.size());
        if (m_columns == 1)
            m_currentColumn = 0;
    }
    return TBound::event(e);
}

void CDial::repaintScreenPrimitive(QPainter& painter)
{
    const QSize grid(m_columns, m_frames);
    if (!isEnabled() && m_disabledFrame >= 0) {
        NS_Utilities::drawPartialPixmap(painter, QPoint(m_currentColumn, m_disabledFrame),
                                        m_image, grid, nullptr);
        return;
    }
    const int i = currentIndex();
    // With no value frames an inverted knob gets index -1, which is caught here.
    if (i < 0 || i >= m_frames || m_image.isNull())
        return;
    const bool tinted = hasFocus() && m_focusColor.isValid();
    if (!isEnabled() || tinted) {
        // The grey and tinted looks take the frame of the first column.
        const QPixmap frame = NS_Utilities::stripFrame(m_image, m_frames, m_columns, 0, i);
        painter.drawPixmap(0, 0,
                           NS_Utilities::controlLook(frame, isEnabled(), hasFocus(), m_focusColor));
        return;
    }
    NS_Utilities::drawPartialPixmap(painter, QPoint(m_currentColumn, i), m_image, grid, nullptr);
}

void CDial::updateErasePixmap(const QPixmap* given)
{
    QPixmap background;
    if (given && !given->isNull()) {
        background = *given;
    } else {
        background = QPixmap(size());
        // A new pixmap has undefined content, so it is cleared before frames with transparent
        // parts are drawn on it.
        background.fill(Qt::transparent);
        QPainter painter(&background);
        repaintScreenPrimitive(painter);
    }
    QPalette colours = palette();
    colours.setBrush(backgroundRole(), QBrush(background));
    setPalette(colours);
    setAutoFillBackground(true);
}

void CDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    repaintScreenPrimitive(painter);
}

void CDial::showEvent(QShowEvent* e)
{
    {
        // Brings the connected displays up to date when the knob appears, without writing to the
        // console.
        TMemSilentHelper silent(m_silentCount, 0);
        emitValueChanges(false);
    }
    TBound::showEvent(e);
}

void CDial::setNumberToolTip(bool on)
{
    if (!on) {
        NS_Utilities::safe_delete1(m_tip);
        return;
    }
    if (!m_tip)
        m_tip = new CDialTip(this);
    // Gives a new tip its text at once instead of at the next change of value.
    emitValueChanges(false);
}

void CDial::enterEvent(QEnterEvent* e)
{
    if (m_tip)
        m_tip->showOver(true);
    TBound::enterEvent(e);
}

void CDial::leaveEvent(QEvent* e)
{
    if (m_tip)
        m_tip->showOver(false);
    TBound::leaveEvent(e);
}

// ---- keys and wheel -------------------------------------------------------------------------

void CDial::stepBy(int steps)
{
    if (m_tableId != -7) {
        // The sum is clamped in 64 bits because the range may reach values where an int would
        // overflow.
        setValue(int(std::clamp(qint64(value()) + steps, qint64(minimum()), qint64(maximum()))));
        return;
    }
    // This table steps by tenths of the frequency the console reports, and setValue keeps the
    // result in range.
    if (m_memAPI)
        setValue(addQuantizedStep(value(), steps, double(m_memAPI->MAPI_frequency(nullptr))));
}

void CDial::addLine() { stepBy(singleStep()); }
void CDial::subtractLine() { stepBy(-singleStep()); }
void CDial::addPage() { stepBy(pageStep()); }
void CDial::subtractPage() { stepBy(-pageStep()); }

void CDial::keyPressEvent(QKeyEvent* e)
{
    // Left and Right turn the knob as Down and Up do.
    int key = e->key();
    if (key == Qt::Key_Left)
        key = Qt::Key_Down;
    else if (key == Qt::Key_Right)
        key = Qt::Key_Up;
    if (!applyLineAndPageKey(*this, key)) {
        TBound::keyPressEvent(e);
        return;
    }
    e->accept();
}

void CDial::wheelEvent(QWheelEvent* e)
{
    // Accepted even when nothing turns, so that a parent does not scroll instead.
    e->accept();
    if (!rect().contains(e->position().toPoint()))
        return;
    // Whole notches only: a delta of 240 gives 2, and one of 60 gives 0 and is dropped.
    const int notches = e->angleDelta().y() / 120;
    if (notches != 0)
        setValue(int(std::clamp(qint64(value()) + notches, qint64(minimum()), qint64(maximum()))));
    // The focus policy lets the wheel focus the knob; this hands the focus on to the editor
    // window.
    if (QWidget* window = rootObjectOfClass<IEditorExtensions>(this))
        window->setFocus();
}

// ---- mouse ----------------------------------------------------------------------------------

void CDial::mousePressEvent(QMouseEvent* e)
{
    // The base class is not called, so a plain click does not turn the knob towards the pointer.
    if (m_pressPending || e->button() != Qt::LeftButton ||
        (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    m_pressPending = true;
    m_previous = e->globalPosition();
    mousePressMoveStart();
    Q_EMIT dialPressed();
}

void CDial::mouseMoveEvent(QMouseEvent* e)
{
    if (m_pressPending) {
        // Cleared before startDrag, so the drag starts once per press. A release that finds it
        // still set was a click without a move.
        m_pressPending = false;
        startDrag(e);
    }
    track(e);
}

void CDial::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pressPending) {
        m_pressPending = false;
        Q_EMIT dialReleased();
    } else if (m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        Q_EMIT dialReleased();
    }
}

void CDial::startDrag(const QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    m_dragging = true;
    if (s_VerticalMode) {
        // Replaces the global position from the press, since track compares widget positions in
        // this mode.
        m_previous = e->position();
        setValue(value());
    } else {
        const double angle = mousePressMoveTrace(e->globalPosition());
        // Maps -135 to 135 degrees onto the range, rounding to the nearest step: for 0 to 127, 45
        // degrees gives 127 * 180 / 270 + 0.5 = 85.17, so 85.
        setValue(minimum() + int(std::trunc(double(qint64(maximum()) - minimum()) *
                                                (angle + 135) / 270 + 0.5)));
    }
    Q_EMIT dialPressed();
}

void CDial::track(const QMouseEvent* e)
{
    if (!m_dragging || !(e->buttons() & Qt::LeftButton))
        return;
    const qint64 span = qint64(maximum()) - minimum();
    if (s_VerticalMode) {
        const QPointF position = e->position();
        // Moving up and moving right both raise the value. A span above 128 is scaled so that 128
        // pixels cover it: with a span of 1280, 3 pixels give 30.
        qint64 d = qint64(m_previous.y() - position.y()) + qint64(position.x() - m_previous.x());
        if (span > 128)
            d = d * span / 128;
        setValue(int(std::clamp(qint64(value()) + d, qint64(minimum()), qint64(maximum()))));
        m_previous = position;
    } else {
        const double angle = mousePressMoveTrace(e->globalPosition());
        setValue(minimum() + int(std::trunc(double(span) * (angle + 135) / 270 + 0.5)));
    }
    Q_EMIT dialMoved(value());
}

void CDial::mousePressMoveStart()
{
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    m_absoluteTracking = false;
    // The centre is in global coordinates, like the pointer positions that mousePressMoveTrace
    // receives.
    m_centre = QPointF(topLeft.x() + width() / 2, topLeft.y() + height() / 2);
    m_startAngle = Radian(-135);
    m_endAngle = Radian(135);
    const qint64 span = qint64(maximum()) - minimum();
    // Starts the needle at the current value, so a drag turns on from there: 75 in 0 to 100 stands
    // at 67.5 degrees. An empty range takes the lower limit instead of dividing by zero.
    const double degrees =
        span == 0 ? -135.0 : double(qint64(value()) - minimum()) * 270.0 / double(span) - 135.0;
    m_angle = Radian(degrees);
    m_needle = pointAt(m_centre, m_angle, 1);
}

double CDial::mousePressMoveTrace(const QPointF& pointer)
{
    const QPointF& c = m_centre;
    // Which side of the line through p and the centre the pointer is on.
    const auto side = [&](const QPointF& p) {
        return (c.x() - p.x()) * (pointer.y() - p.y()) - (c.y() - p.y()) * (pointer.x() - p.x());
    };
    // A negative result means that the pointer is clockwise of that point. The needle turns only
    // if the pointer is on the same side of both the last reference and the needle. After a drag
    // past a limit, the needle therefore waits until the pointer has come back past it.
    const double d1 = side(m_previous);
    const double d2 = side(m_needle);
    const QPointF& reference = m_absoluteTracking ? m_needle : m_previous;
    const double swept = CalcVectorAngle(reference.x() - c.x(), reference.y() - c.y(),
                                         pointer.x() - c.x(), pointer.y() - c.y());
    if (d1 * d2 >= 0) {
        m_previous = pointer;
        // A jump of more than 135 degrees is taken as the new reference only.
        if (swept <= 3 * kPi / 4) {
            // The limits stop the needle at either end, so it cannot run from maximum to minimum
            // through the gap at the bottom.
            m_angle = d1 >= 0 ? std::max(m_angle - swept, m_startAngle)
                              : std::min(m_angle + swept, m_endAngle);
            m_needle = pointAt(c, m_angle, 1);
        }
    } else {
        // The pointer crossed the needle's line: keep the angle, move the reference onto the
        // ray opposite the limit it is heading for.
        const double limit = d1 >= 0 ? m_startAngle : m_endAngle;
        QPointF meet;
        // Only the reference changes here. If the pointer's path does not meet the ray, the
        // pointer itself becomes the reference.
        m_previous = CalcIntersection(m_previous, pointer, c, pointAt(c, limit + kPi, 999.9), &meet)
                         ? meet
                         : pointer;
    }
    return Degree(m_angle);
}
