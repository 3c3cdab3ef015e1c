#pragma once
// Time-critical thread that delivers completed SysEx events of a transport to its readers.
// Events cross from the platform's MIDI thread (the ring's only writer) through a lock-free
// ring of event pointers; the mutex only guards the sleep while the ring is empty.

#include "circularbuffer.h"
#include "miditransport.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class TMIDIEventPushThread : public QThread {
public:
    static constexpr int kCapacity = 4096;   // events in the ring at most

    explicit TMIDIEventPushThread(TMIDITransport* transport);
    ~TMIDIEventPushThread() override;   // deletes events still queued

    // Queues the event and wakes the thread; an event that finds the ring full is deleted.
    // Writer thread only.
    void pushEvent(TMIDIEvent* event);
    // Makes run() end; events still queued stay undelivered.
    void requestStop();

protected:
    void run() override;

private:
    void wake();

    TMIDITransport* m_transport;
    std::atomic<bool> m_stop{false};
    QWaitCondition m_wakeUp;
    QMutex m_sleepLock;
    CircularBuffer m_ring;
};
