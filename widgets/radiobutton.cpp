/*
 * Keeps the checked state and one parameter value in step in both directions. Incoming data passes
 * through process to showValue, which checks or unchecks the button. A click or a focus change by
 * the user checks it as well, and either way the toggled signal leads to handleStateChanged, where
 * m_silentCount decides whether onValue is written. m_pressed selects the pressed look and blocks
 * further presses until the release, or until the click delay ends when there is a tracking image.
 */
#include "radiobutton.h"

#include "parameterlimits.h"
#include "pixmaps.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

CRadioButton::CRadioButton(QWidget* parent, const char*) : TBound(parent)
{
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { handleStateChanged(on ? kStateOn : kStateOff); });
    // Starts outside the tab order; showValue, handleStateChanged and a mouse release change the
    // policy later.
    setFocusPolicy(Qt::NoFocus);
    TMemProxy::setNumDefaultKind(0);
}

CRadioButton::~CRadioButton() { unbindFromConsole(); }

void CRadioButton::setOffState(const QPixmap& image)
{
    m_offState = image;
    if (!image.isNull())
        setFixedSize(image.size());
}

bool CRadioButton::clickDelayRunning() const { return m_clickTimer && m_clickTimer->isActive(); }

// ---- refresh and write -----------------------------------------------------------------------

void CRadioButton::process(const quint8* rawData, int operation, quint32 extra)
{
    // A copy writes its record, and the button still shows the parameter.
    TBound::process(rawData, operation, extra);
    // showValue ignores operations from 3 upwards, so the second pass goes in as operation 0 and
    // without data.
    if (operation == 3 && NS_Utilities::mainThreadRunning())
        TBound::process(nullptr, 0, extra);
}

void CRadioButton::showValue(int value, int operation, quint32)
{
    if (operation >= 3)
        return;
    if (value == m_onValue) {
        setFocusPolicy(Qt::StrongFocus);
        if (!isChecked())
            setChecked(true); // writes the value unless silent
    } else {
        setFocusPolicy(Qt::NoFocus);
        switchOff();
    }
}

void CRadioButton::switchOff()
{
    // Qt refuses to uncheck the checked button of an exclusive set, so both kinds of exclusiveness
    // are lifted for one call and then put back. The call still emits toggled; meanwhile
    // anotherChoiceChecked returns false, so handleStateChanged goes by the stored value alone.
    if (!isChecked())
        return;
    QButtonGroup* buttons = group();
    const bool groupExclusive = buttons && buttons->exclusive();
    const bool siblingsExclusive = autoExclusive();
    if (groupExclusive)
        buttons->setExclusive(false);
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(siblingsExclusive);
    if (groupExclusive)
        buttons->setExclusive(true);
}

bool CRadioButton::anotherChoiceChecked() const
{
    // Qt ignores autoExclusive for a button inside a QButtonGroup, so the group alone decides
    // here, and the sibling search below skips buttons that have one.
    if (QButtonGroup* buttons = group())
        return buttons->exclusive() && buttons->checkedButton() &&
               buttons->checkedButton() != this;
    if (!autoExclusive() || !parentWidget())
        return false;
    const auto siblings =
        parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton* sibling : siblings) {
        if (sibling != this && sibling->autoExclusive() && !sibling->group() &&
            sibling->isChecked())
            return true;
    }
    return false;
}

bool CRadioButton::acceptsChoice() const
{
    if (!memAPIReady() || !m_memAPI)
        return true;
    return NS_Utilities::withinParameterLimits(*this, m_onValue);
}

void CRadioButton::handleStateChanged(int state)
{
    if (!memAPIReady() || !m_memAPI)
        return;
    if (state == kStateOn) {
        // A count above 0 marks a change that only shows the parameter's value, which must not be
        // written back.
        if (m_silentCount == 0 && acceptsChoice())
            writeUserValue(m_onValue);
        return;
    }
    // Switched off while its value is current, and not for another button of its set (which
    // writes its own value next): it stays on.
    if (storedValue() == m_onValue && !anotherChoiceChecked()) {
        // This enters the method again with kStateOn; what it may write then is the value already
        // stored.
        setChecked(true);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

// Qt calls this on a click, before the state changes, so returning early leaves the button off and
// emits no toggled.
void CRadioButton::nextCheckState()
{
    // A value the parameter cannot hold is never chosen.
    if (!isChecked() && !acceptsChoice())
        return;
    TBound::nextCheckState();
}

// ---- mouse and focus -------------------------------------------------------------------------

bool CRadioButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CRadioButton::mousePressEvent(QMouseEvent* e)
{
    // Also drops a second press while the click delay is still running.
    if (m_pressed)
        return;
    m_pressed = true;
    TBound::mousePressEvent(e);
}

void CRadioButton::mouseReleaseEvent(QMouseEvent* e)
{
    // With a tracking image the pressed state outlasts the release by m_clickDelay milliseconds,
    // so even a quick click shows it. Starting a running timer again restarts the delay.
    if (!m_trackingState.isNull()) {
        if (!m_clickTimer) {
            m_clickTimer = new QTimer(this);
            m_clickTimer->setSingleShot(true);
            connect(m_clickTimer, &QTimer::timeout, this, &CRadioButton::clickDelayDone);
        }
        m_clickTimer->start(m_clickDelay);
    } else {
        m_pressed = false;
    }
    // This focus reason counts as a choice in focusInEvent, so the button is checked there before
    // the base class handles the click. A button that already has the focus gets no such event and
    // is checked by the click itself.
    if (rect().contains(e->position().toPoint())) {
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    }
    TBound::mouseReleaseEvent(e);
    update();
}

void CRadioButton::clickDelayDone()
{
    m_pressed = false;
    update();
}

void CRadioButton::focusInEvent(QFocusEvent* e)
{
    // Focus by the user chooses the button; a click chooses it at its release, and window or
    // pop-up activation chooses nothing.
    switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        // Reached by Tab, Backtab or a shortcut, for example, and by the setFocus call in
        // mouseReleaseEvent.
        if (!isChecked() && acceptsChoice())
            setChecked(true);
        break;
    }
    TBound::focusInEvent(e);
}

void CRadioButton::focusOutEvent(QFocusEvent* e)
{
    // Ends the pressed look even during the click delay; the timer then only clears the flag
    // again.
    m_pressed = false;
    TBound::focusOutEvent(e);
    update();
}

void CRadioButton::changeEvent(QEvent* e)
{
    // Activating the window changes nothing the button shows.
    if (e->type() == QEvent::ActivationChange)
        return;
    TBound::changeEvent(e);
}

// ---- look ------------------------------------------------------------------------------------

int CRadioButton::stripFrameIndex() const
{
    if (m_combinedImage.isNull() || m_nSubImages < 3 ||
        m_combinedImage.height() / m_nSubImages < 1)
        return -1;
    // Pressed comes before checked, so a held button shows frame 2 in either state.
    if (m_pressed)
        return 2;
    return isChecked() ? 0 : 1;
}

void CRadioButton::paintEvent(QPaintEvent* e)
{
    QPixmap look;
    const int frame = stripFrameIndex();
    if (frame >= 0) {
        // A strip 60 high with 3 frames gives frames of 20; the off frame, 1, is cut from y = 20.
        const int height = m_combinedImage.height() / m_nSubImages;
        look = m_combinedImage.copy(0, frame * height, m_combinedImage.width(), height);
        if (!isEnabled())
            look = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(look));
    } else if (m_pressed && !m_trackingState.isNull()) {
        look = m_trackingState;
    } else {
        look = isChecked() ? m_onState : m_offState;
        // Without an image for this state Qt draws its normal radio button. The return comes
        // before a painter is opened here, since the base class opens its own on the same widget.
        if (look.isNull()) {
            TBound::paintEvent(e);
            return;
        }
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, look);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(foregroundRole());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
