/*
 * Draws a two-state button from frames cut out of one strip pixmap and keeps its checked state in
 * step with a parameter or a selection object. Values arrive through process() and showValue(),
 * which set the state; a user's toggle leaves by the toggled signal and handleStateChanged(),
 * which turns the state back into a value and writes it. Both directions pass through the same
 * signal, so m_silentCount tells a refresh from a user's toggle. Settings and frames sit in a
 * record that buttons may share, and the Polish event either shares that record or cuts the
 * frames. The mouse code uses m_clicked and a timer to hold the pressed look.
 */
#include "onoffbutton.h"

#include "controlutilities.h"
#include "parameterlimits.h"
#include "pixmaps.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// The part of a button that can be shared: settings and cut frames. What differs between buttons
// on one record (clicked flag, image category, background) stays in the button itself. The frames
// are null until reloadImage() cuts them, and a null frame paints nothing.
class COnOffButton::COnOffButton_PD : public TCachedData {
public:
    TOnOffStateTrigger onStateTrigger = buttonRelease;
    TOnOffStateTrigger offStateTrigger = buttonRelease;
    int boolClipValue = 0;
    QPixmap combinedImage;
    QPixmap frame0;
    QPixmap frame1;
    QPixmap trackingFrame;
    QPixmap disabledFrame;
    QColor focusColor;
    bool invertedLogic = false;
    bool disableAutoHide = false;
    bool hasDisableImage = false;
    bool useTrackingImage = true;
    bool imagesSwapped = false;
    bool hasOffState = false;
    // Zero means that no grid is set yet; reloadImage() then cuts nothing.
    quint8 nSubImages = 0;
    quint8 nImageCategories = 1;
};

COnOffButton::COnOffButton(QWidget* parent, const char* name)
    : TLook(parent), m_pd(new COnOffButton_PD)
{
    // Only a name given here becomes the sharing key. A later setObjectName() leaves the key
    // empty, and useCachedData() then keeps the record private.
    if (name) {
        setObjectName(QString::fromLatin1(name));
        m_pd->key = objectName();
    }
    setCheckable(true);
    // Gaining focus never makes the button a dialog's default button.
    setAutoDefault(false);
    TMemProxy::setNumDefaultKind(0);
    m_clickDelay.setSingleShot(true);
    m_clickDelay.setInterval(kClickDelayMs);
    connect(&m_clickDelay, &QTimer::timeout, this, &COnOffButton::clickDelayDone);
    // The connection is kept so that disconnectAutomaticObserver() can remove just this write-back
    // and leave other receivers of toggled alone.
    m_writeBack = connect(this, &QAbstractButton::toggled, this,
                          [this](bool on) { handleStateChanged(on ? kStateOn : kStateOff); });
}

COnOffButton::~COnOffButton()
{
    // Comes before the record is released, because showing a value reads m_pd.
    unbindFromConsole();
    // Shared data belongs to the cache server.
    if (!m_sharedData)
        NS_Utilities::safe_delete1(m_pd);
}

// ---- properties ------------------------------------------------------------------------------

bool COnOffButton::invertedLogic() const { return m_pd->invertedLogic; }
int COnOffButton::boolClipValue() const { return m_pd->boolClipValue; }
bool COnOffButton::hasOffState() const { return m_pd->hasOffState; }
bool COnOffButton::hasDisableImage() const { return m_pd->hasDisableImage; }
bool COnOffButton::useTrackingImage() const { return m_pd->useTrackingImage; }
bool COnOffButton::imagesSwapped() const { return m_pd->imagesSwapped; }
QPixmap COnOffButton::combinedImage() const { return m_pd->combinedImage; }
int COnOffButton::nSubImages() const { return m_pd->nSubImages; }
int COnOffButton::nImageCategories() const { return m_pd->nImageCategories; }
QColor COnOffButton::focusColor() const { return m_pd->focusColor; }
QPixmap COnOffButton::pixmap() const { return m_background; }
bool COnOffButton::disableAutoHide() const { return m_pd->disableAutoHide; }
COnOffButton::TOnOffStateTrigger COnOffButton::onStateTrigger() const
{
    return m_pd->onStateTrigger;
}
COnOffButton::TOnOffStateTrigger COnOffButton::offStateTrigger() const
{
    return m_pd->offStateTrigger;
}

// The offset of one leaves 0 free to mean a plain switch, while a choice can still stand for the
// value 0: boolClipValue 1 gives 0, 3 gives 2, and 0 gives the plain on value 1.
int COnOffButton::onValue() const
{
    return m_pd->boolClipValue != 0 ? m_pd->boolClipValue - 1 : 1;
}

// The setters write into m_pd, so once the record is shared a change reaches the other buttons on
// it too. This one and the plain ones below only store: the checked state is not worked out again
// until the next value or toggle.
void COnOffButton::setInvertedLogic(bool inverted) { m_pd->invertedLogic = inverted; }
void COnOffButton::setBoolClipValue(int value) { m_pd->boolClipValue = value; }
void COnOffButton::setHasOffState(bool hasOffState) { m_pd->hasOffState = hasOffState; }
void COnOffButton::setDisableAutoHide(bool disable) { m_pd->disableAutoHide = disable; }
void COnOffButton::setOnStateTrigger(const TOnOffStateTrigger trigger)
{
    m_pd->onStateTrigger = trigger;
}
void COnOffButton::setOffStateTrigger(const TOnOffStateTrigger trigger)
{
    m_pd->offStateTrigger = trigger;
}
void COnOffButton::setimagesSwapped(bool swapped) { m_pd->imagesSwapped = swapped; }

// The image setters cut no frames: that happens at polish and by reloadImage(). They render
// the look again.
void COnOffButton::setnSubImages(int frames)
{
    // The count is kept in eight bits, so it has to stay within 0 to 255; 260 would be stored as
    // 4.
    m_pd->nSubImages = quint8(frames);
    updateErasePixmap();
}

void COnOffButton::setnImageCategories(int columns)
{
    m_pd->nImageCategories = quint8(columns);
    updateErasePixmap();
}

void COnOffButton::setHasDisableImage(bool has)
{
    m_pd->hasDisableImage = has;
    updateErasePixmap();
}

void COnOffButton::setUseTrackingImage(bool use)
{
    m_pd->useTrackingImage = use;
    updateErasePixmap();
}

// After the polish a new strip needs a reloadImage() to become visible, and a record with a
// refCount of 2 or more keeps the frames it has even then.
void COnOffButton::setCombinedImage(const QPixmap& strip)
{
    m_pd->combinedImage = strip;
    NS_Utilities::geometry_change(this);
}

// The background belongs to this button, but reloadImage() paints it into the frames. Buttons that
// share a record therefore show the background of the one that cut them.
void COnOffButton::setPixmap(const QPixmap& background)
{
    m_background = background;
    NS_Utilities::geometry_change(this);
}

// A valid colour switches on two things: the highlight in repaintScreenPrimitive() and toggling by
// the arrow keys. Both need the keyboard focus, hence the focus policy.
void COnOffButton::setFocusColor(const QColor& colour)
{
    m_pd->focusColor = colour;
    setFocusPolicy(Qt::StrongFocus);
}

void COnOffButton::setDisabledUI(bool disabled)
{
    TMemProxy::setDisabledUI(disabled);
    updateErasePixmap();
}

// An index outside the grid is ignored. Changing the category cuts the frames again from another
// column, which is why reloadImage() keeps the strip when there are two or more categories.
void COnOffButton::setCurrentImage(int category)
{
    if (category < 0 || category >= m_pd->nImageCategories)
        return;
    m_currentCategory = qint16(category);
    reloadImage();
    updateErasePixmap();
}

void COnOffButton::setSelectionObject(CSimpleNotifier* notifier) { m_selection = notifier; }

// The value travels through the unsigned extra argument and is cast back to int in process().
// Operation -1 marks it as set by code; it is not silenced there, so a change of state it causes
// can be written.
void COnOffButton::setNonBoolValue(int value) { process(nullptr, -1, quint32(value)); }

bool COnOffButton::setClicked(bool clicked)
{
    const bool was = m_clicked;
    m_clicked = clicked;
    return was;
}

const TCachedData* COnOffButton::privateData() const { return m_pd; }

void COnOffButton::disconnectAutomaticObserver() { disconnect(m_writeBack); }

QPixmap COnOffButton::frame(int index) const
{
    switch (index) {
    case 0:
        return m_pd->frame0;
    case 1:
        return m_pd->frame1;
    case 2:
        return m_pd->trackingFrame;
    case 3:
        return m_pd->disabledFrame;
    default:
        return {};
    }
}

// ---- frames ----------------------------------------------------------------------------------

void COnOffButton::reloadImage()
{
    COnOffButton_PD& d = *m_pd;
    // A record another button cut already is used as it is, at its size.
    if (d.refCount >= 2) {
        if (!d.frame0.isNull())
            setFixedSize(d.frame0.size());
        return;
    }
    if (d.nSubImages == 0 || d.combinedImage.isNull() ||
        d.nImageCategories == 0 || m_currentCategory >= d.nImageCategories)
        return;
    // A strip of 60 by 80 with 2 categories and 4 rows gives frames of 30 by 20. With a background
    // of 40 by 24 the button becomes 40 by 24 and the offset is (5, 2); row 2 of category 1 is
    // read from (30, 40).
    const QSize frameSize(d.combinedImage.width() / d.nImageCategories,
                          d.combinedImage.height() / d.nSubImages);
    // A strip too small for its grid leaves the frames as they were.
    if (frameSize.isEmpty())
        return;
    const QSize buttonSize =
        m_background.isNull() ? frameSize : frameSize.expandedTo(m_background.size());
    setFixedSize(buttonSize);

    QPixmap background = m_background;
    // A new QPixmap has undefined content, so it is cleared before the frames are painted over it.
    if (background.isNull()) {
        background = QPixmap(buttonSize);
        background.fill(Qt::transparent);
    }
    const QPoint offset((buttonSize.width() - frameSize.width()) / 2,
                        (buttonSize.height() - frameSize.height()) / 2);
    const int column = m_currentCategory * frameSize.width();
    const auto cut = [&](int row) {
        QPixmap frame = background.copy();
        QPainter painter(&frame);
        painter.drawPixmap(offset, d.combinedImage,
                           QRect(QPoint(column, row * frameSize.height()), frameSize));
        return frame;
    };
    d.frame0 = cut(0);
    d.frame1 = d.nSubImages >= 2 ? cut(1) : d.frame0;
    // Without a tracking row the pressed button borrows the frame that stands for on: frame 0, or
    // frame 1 when the images are swapped.
    if (d.nSubImages >= 3)
        d.trackingFrame = cut(2);
    else
        d.trackingFrame = d.imagesSwapped ? d.frame1 : d.frame0;
    d.disabledFrame = (d.hasDisableImage || d.nSubImages == 4) ? cut(d.nSubImages - 1) : d.frame0;
    // One category: the strip is not needed again.
    if (d.nImageCategories < 2)
        d.combinedImage = QPixmap();
}

// Returns true only when the record went through a cache server, and the frames are then already
// loaded. A refCount other than 0 means that the record is shared already, so a further polish
// does not insert it again.
bool COnOffButton::useCachedData()
{
    if (m_pd->refCount != 0 || m_pd->key.isEmpty())
        return false;
    // Only single-category buttons share: the category is chosen per button, while a record holds
    // the frames of just one. Clearing the key when no server is found stops later polishes from
    // searching again.
    TCacheServer* server = m_pd->nImageCategories == 1
                               ? TCacheServer::FindCacheServer(parentWidget(), nullptr)
                               : nullptr;
    if (!server) {
        m_pd->key.clear();
        return false;
    }
    const QString key = m_pd->key;
    m_sharedData = true;
    m_pd = static_cast<COnOffButton_PD*>(server->insert(key, m_pd));
    reloadImage();
    updateErasePixmap();
    return true;
}

// The base class handles the event first. Cutting waits for Polish, which Qt sends before the
// widget is first shown, so properties set after construction can still shape the frames.
bool COnOffButton::event(QEvent* e)
{
    const bool handled = TLook::event(e);
    if (e->type() == QEvent::Polish && !useCachedData()) {
        reloadImage();
        updateErasePixmap();
    }
    return handled;
}

// ---- look ------------------------------------------------------------------------------------

QPixmap COnOffButton::stateFrame() const
{
    return isChecked() != m_pd->imagesSwapped ? m_pd->frame0 : m_pd->frame1;
}

QPixmap COnOffButton::staticPixmap() const
{
    // A press suspends the blinking so that the tracking look can show. Without a console
    // interface the phase stays false, which gives a steady off look.
    if (!m_clicked && blinkingMode()) {
        bool phase = false;
        if (m_memAPI)
            m_memAPI->MAPI_blinkingTimer(&phase, nullptr);
        return phase != m_pd->imagesSwapped ? m_pd->frame0 : m_pd->frame1;
    }
    if (!isEnabled() && !m_pd->disabledFrame.isNull())
        return m_pd->disabledFrame;
    if (m_clicked && m_pd->useTrackingImage)
        return m_pd->trackingFrame;
    return stateFrame();
}

void COnOffButton::repaintScreenPrimitive(QPainter& painter)
{
    QPixmap look;
    if (m_pd->focusColor.isValid() && hasFocus()) {
        const QPixmap frame = staticPixmap();
        if (!frame.isNull())
            look = QPixmap::fromImage(NS_Utilities::applyFocusHilite(m_pd->focusColor, frame));
    } else if (!isEnabled() && !m_pd->hasDisableImage) {
        // The grey look is made from the state's frame, so a disabled button still shows whether
        // it is on or off.
        const QPixmap frame = stateFrame();
        if (!frame.isNull())
            look = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(frame));
    } else {
        look = staticPixmap();
    }
    if (!look.isNull())
        painter.drawPixmap(0, 0, look);
}

// ---- binding, refresh and write --------------------------------------------------------------

void COnOffButton::connectMemAPI()
{
    if (!m_connected)
        return;
    TLook::connectMemAPI();
}

void COnOffButton::process(const quint8* rawData, int operation, quint32 extra)
{
    if (!NS_Utilities::mainThreadRunning()) {
        // Only a refresh can be carried over; it reads the value again on the GUI thread.
        if (m_memAPI)
            MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    if (operation == -1) {
        setWidgetShowState(this);
        showValue(int(extra), operation, 0);
        return;
    }
    // With a selection object, operations 1 and 2 still go to the base class while the parameter
    // is ready. Refresh (0) and copy (3) take the selection object's value instead, and other
    // operations are dropped.
    if (!m_selection || (memAPIReady() && m_memAPI && (operation == 1 || operation == 2))) {
        TLook::process(rawData, operation, extra);
        return;
    }
    // The selection object's value, for a refresh and a copy.
    if (operation != 0 && operation != 3)
        return;
    setWidgetShowState(this);
    const int value = m_selection->getValue();
    if (operation == 3) {
        // For a copy, rawData is not parameter data but the QDataStream to write to, passed
        // through the byte pointer.
        TParamInfoWriter(*this, value,
                         reinterpret_cast<QDataStream*>(const_cast<quint8*>(rawData)), -1);
        return;
    }
    TMemSilentHelper silent(m_silentCount, operation);
    showValue(value, operation, extra);
}

void COnOffButton::showValue(int value, int operation, quint32)
{
    if (operation >= 3)
        return;
    // Any value but the on value counts as off. With boolClipValue 3, the value 2 shows on and 0,
    // 1 or 5 show off; inverted logic swaps the two.
    const bool on = (value == onValue()) != m_pd->invertedLogic;
    if (isChecked() != on)
        setChecked(on); // the state-change handling writes unless silent
    updateErasePixmap();
}

void COnOffButton::handleStateChanged(int state)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    const bool on = state == kStateOn;
    int value = on ? onValue() : 0;
    if (m_pd->invertedLogic)
        value = value != 0 ? 0 : onValue();
    // An exclusive button going off must not write its 0. With boolClipValue 3 that 0 would select
    // the neighbour whose boolClipValue is 1. With inverted logic, off yields the on value, so
    // this test lets it through unless that value is 0.
    const bool offWithoutOffState =
        !on && value == 0 && m_pd->boolClipValue != 0 && !m_pd->hasOffState;
    if (m_silentCount == 0 && !offWithoutOffState) {
        if (memAPIReady() && m_memAPI) {
            if (NS_Utilities::withinParameterLimits(*this, value)) {
                writeUserValue(value);
            } else {
                // The parameter cannot hold the value: nothing is sent, and the button shows
                // again what the parameter holds.
                TMemSilentHelper silent(m_silentCount, 0);
                showValue(storedValue(), 0, 0);
            }
        } else if (m_selection) {
            m_selection->setValue(value);
        }
    }
    updateErasePixmap();
}

// Prefers the selection object, as a refresh does, whereas handleStateChanged() writes to the
// parameter first when that is ready.
bool COnOffButton::currentValue(int* value) const
{
    if (m_selection) {
        *value = m_selection->getValue();
        return true;
    }
    if (!memAPIReady() || !m_memAPI)
        return false;
    *value = storedValue();
    return true;
}

// Compares the value held, not the checked state: with boolClipValue 3 and no off state, the
// button refuses while the value is 2. With nothing to read it does not refuse.
bool COnOffButton::refusesToggle() const
{
    int value = 0;
    return m_pd->boolClipValue != 0 && !m_pd->hasOffState && currentValue(&value) &&
           value == m_pd->boolClipValue - 1;
}

// ---- mouse and keys --------------------------------------------------------------------------

COnOffButton::TOnOffStateTrigger COnOffButton::triggerOfCurrentState() const
{
    return isChecked() ? m_pd->offStateTrigger : m_pd->onStateTrigger;
}

// QAbstractButton asks this before it accepts a press, so a refused position keeps the click from
// toggling.
bool COnOffButton::hitButton(const QPoint& pos) const
{
    return !refusesToggle() && TLook::hitButton(pos);
}

void COnOffButton::mousePressEvent(QMouseEvent* e)
{
    // m_clicked stays set while the click delay runs, so a second press within that time is
    // ignored.
    if (disabledUI() || m_clicked || e->button() != Qt::LeftButton)
        return;
    m_clicked = true;
    if (triggerOfCurrentState() == buttonPush) {
        // Toggles at the press: a press and release of its own, without the tracking look.
        clickDelayDone();
        TLook::mousePressEvent(e);
        QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, e->modifiers());
        TLook::mouseReleaseEvent(&release);
    } else {
        TLook::mousePressEvent(e);
    }
    updateErasePixmap();
}

void COnOffButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!disabledUI() && !m_pd->trackingFrame.isNull()) {
        // With the release trigger the state is still the one that was pressed, since the base
        // class toggles further down. After a toggle at the press the base class is no longer
        // down, so this release does not toggle again.
        if (triggerOfCurrentState() == buttonPush)
            clickDelayDone();
        else
            m_clickDelay.start(); // the tracking look stays that long
    } else {
        m_clicked = false;
    }
    TLook::mouseReleaseEvent(e);
    updateErasePixmap();
}

void COnOffButton::clickDelayDone()
{
    m_clicked = false;
    updateErasePixmap();
}

void COnOffButton::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!m_pd->focusColor.isValid())
            break;
        // The four arrow keys do the same: they flip the state whatever the direction. A refused
        // key is still accepted, so it does not travel on to the parent.
        if (!refusesToggle())
            toggle();
        e->accept();
        updateErasePixmap();
        return;
    case Qt::Key_Space:
        // Space clicks at its release; an exclusive button that is on takes no click.
        if (refusesToggle()) {
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    TLook::keyPressEvent(e);
    updateErasePixmap();
}
