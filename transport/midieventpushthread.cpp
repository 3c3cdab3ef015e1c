#include "midieventpushthread.h"

#include <QMutexLocker>

namespace {
constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(TMIDIEvent*));
}

TMIDIEventPushThread::TMIDIEventPushThread(TMIDITransport* transport)
    : m_transport(transport), m_ring(kCapacity * kPointerSize)
{
}

TMIDIEventPushThread::~TMIDIEventPushThread()
{
    // The thread has finished: this is now the ring's only reader.
    TMIDIEvent* event = nullptr;
    while (m_ring.read(&event, kPointerSize) == kPointerSize)
        delete event;
}

void TMIDIEventPushThread::pushEvent(TMIDIEvent* event)
{
    if (m_ring.space() < kPointerSize) {
        delete event;
        return;
    }
    m_ring.write(&event, kPointerSize);
    wake();
}

void TMIDIEventPushThread::requestStop()
{
    m_stop = true;
    wake();
}

void TMIDIEventPushThread::wake()
{
    // Under the sleep lock: run() checks the ring and the stop flag under the same lock before
    // it sleeps, so a wake-up can no longer fall between that check and the wait.
    QMutexLocker lock(&m_sleepLock);
    m_wakeUp.wakeAll();
}

void TMIDIEventPushThread::run()
{
    while (!m_stop) {
        {
            QMutexLocker lock(&m_sleepLock);
            while (!m_stop && m_ring.avail() < kPointerSize)
                m_wakeUp.wait(&m_sleepLock);
        }
        while (!m_stop && m_ring.avail() >= kPointerSize) {
            TMIDIEvent* event = nullptr;
            m_ring.read(&event, kPointerSize);
            if (!event)
                continue;
            if (!m_stop)
                m_transport->doEvent(event);
            delete event;
        }
    }
}
