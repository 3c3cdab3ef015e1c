#pragma once
// One signal object per observer key. Its trigger is connected directly to the process slot of
// every proxy registered on the key, so an alert runs those slots in the alerting thread.

#include <QEvent>
#include <QObject>

class TObserverProxy : public QObject {
    Q_OBJECT
public:
    // Type of the event that carries a datum for trigger; only its low 16 bits survive.
    static constexpr QEvent::Type kDataEventType = QEvent::Type(1000);

    TObserverProxy();
    ~TObserverProxy() override;

    virtual void activate(const quint8* data);
    bool event(QEvent* e) override;

Q_SIGNALS:
    void trigger(const quint8* data, int operation, quint32 extra);
};

// The event of type 1000 with its data pointer.
class TObserverDataEvent : public QEvent {
public:
    explicit TObserverDataEvent(void* data);
    void* data() const { return m_data; }

private:
    void* m_data;
};
