/*
 * Turns an alert or a posted data event into the trigger signal for the proxies on one key.
 */
#include "observerproxy.h"

TObserverProxy::TObserverProxy() = default;
TObserverProxy::~TObserverProxy() = default;

void TObserverProxy::activate(const quint8* data)
{
    Q_EMIT trigger(data, 0, 0);
}

// Every other event is refused and not passed on.
bool TObserverProxy::event(QEvent* e)
{
    if (!e || e->type() != kDataEventType)
        return false;
    const auto* dataEvent = dynamic_cast<TObserverDataEvent*>(e);
    // The datum is a local, so receivers must read it during the emission; 0x12345 arrives as
    // 0x2345.
    const quint16 datum = quint16(quintptr(dataEvent ? dataEvent->data() : nullptr));
    Q_EMIT trigger(reinterpret_cast<const quint8*>(&datum), 0, 0);
    return true;
}

TObserverDataEvent::TObserverDataEvent(void* data)
    : QEvent(TObserverProxy::kDataEventType), m_data(data)
{
}
