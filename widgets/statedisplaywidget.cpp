/*
 * Shows one frame of a vertical strip for a console parameter. process() reads the stored value
 * and passes it to setValue(), which keeps it and refreshes the look, for which pixmapId() picks
 * the frame. setValueFromData() writes to the console and leaves the shown value alone until a
 * refresh arrives.
 */
#include "statedisplaywidget.h"

#include "parameterlimits.h"
#include "pixmaps.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

StateDisplayWidget::StateDisplayWidget(QWidget* parent, const char*) : TLook(parent)
{
    TMemProxy::setNumDefaultKind(0);
    TMemProxy::setUndoEnable(false);
    setFocusPolicy(Qt::ClickFocus);
}

StateDisplayWidget::~StateDisplayWidget() { unbindFromConsole(); }

int StateDisplayWidget::pixmapId(int v) const
{
    // Values past the strip show its last frame: with 4 frames, 7 gives 3, and a negative value
    // such as kNoValue gives 0.
    const int frame = m_booleanLogic ? (v == m_cmpValue ? 1 : 0) : std::max(v, 0);
    return std::min(frame, int(m_nSubImages) - 1);
}

void StateDisplayWidget::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    TMemSilentHelper silent(m_silentCount, 0);
    m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    process(nullptr, 0, 0);
}

// Only a refresh is handled: the indicator has no copy, paste or default.
void StateDisplayWidget::process(const quint8*, int operation, quint32)
{
    if (operation != 0 || !memAPIReady() || !m_memAPI)
        return;
    // Widgets may be changed only in the main thread, so a refresh from another thread is posted
    // as an event instead.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The console does not decide the indicator's visibility.
    setValue(storedValue());
}

void StateDisplayWidget::showValue(int value, int, quint32) { setValue(value); }

void StateDisplayWidget::setValue(int v)
{
    if (!NS_Utilities::mainThreadRunning() || v == m_value)
        return;
    m_value = v;
    updateErasePixmap();
}

void StateDisplayWidget::setValueFromData(int v)
{
    if (!memAPIReady() || !m_memAPI || !NS_Utilities::mainThreadRunning() ||
        !NS_Utilities::withinParameterLimits(*this, v))
        return;
    m_memAPI->MAPI_setIndParam(element, param, channel, v, m_memAPI->MAPI_dirtyAllFlags(nullptr),
                               IMemAPI::ePostMarkSendDirty);
}

void StateDisplayWidget::repaintScreenPrimitive(QPainter& painter)
{
    // A strip lower than its frame count has no frames to show.
    if (m_nSubImages == 0 || m_combinedImage.height() / m_nSubImages < 1)
        return;
    NS_Utilities::drawPartialPixmap(painter, QPoint(0, pixmapId(m_value)), m_combinedImage,
                                    QSize(1, m_nSubImages), nullptr);
}

bool StateDisplayWidget::event(QEvent* e)
{
    const bool handled = TLook::event(e);
    if (e->type() == QEvent::Polish) {
        // Fixes the size to one frame: a strip 20 wide and 60 high with 3 frames gives 20 by 20.
        // The setters do not resize, so strip and frame count belong before the polish.
        if (m_nSubImages != 0 && !m_combinedImage.isNull() &&
            m_combinedImage.height() / m_nSubImages >= 1)
            setFixedSize(m_combinedImage.width(), m_combinedImage.height() / m_nSubImages);
        updateErasePixmap();
    }
    return handled;
}

void StateDisplayWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
}

void StateDisplayWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared before the signal, so that a slot finds the click finished.
    m_pressed = false;
    Q_EMIT clicked(channel + rangeStart);
}
