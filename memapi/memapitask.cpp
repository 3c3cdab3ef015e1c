/*
 * Keeps a count of wake-up requests, which alert raises and waitForAlert sleeps on and takes down
 * again, and activates single observers under the memory's lock.
 */
#include "memapitask.h"

#include "imemapi.h"
#include "observerproxy.h"
#include "resultcodes.h"
#include "utilities.h"

MemAPITask::MemAPITask(IMemAPI* memory) : m_memory(memory) {}

MemAPITask::~MemAPITask() = default;

void MemAPITask::alert() const
{
    // Counted before the mutex is taken: a waiter either sees the new count in its test or is
    // already waiting when wakeAll runs.
    InterlockedExchangeAdd(&m_requests, 1);
    QMutexLocker locker(&m_wakeMutex);
    m_wakeCondition.wakeAll();
}

bool MemAPITask::wakeRequest() const { return requestCount() > 0; }

int32_t MemAPITask::requestCount() const { return InterlockedExchangeAdd(&m_requests, 0); }

bool MemAPITask::alertProxy(int element, int param, int channel)
{
    if (!m_memory)
        return false;
    bool activated = false;
    m_memory->MAPI_lock(true);
    TObserverProxy* observer = m_memory->MAPI_findObserver(ObserverKey(element, param, channel),
                                                           nullptr);
    if (observer && m_memory->MAPI_blocked() != KtResult::Ok) {
        observer->activate(nullptr);
        activated = true;
    }
    m_memory->MAPI_lock(false);
    return activated;
}

void MemAPITask::requestTermination()
{
    // Set before the alerts, so that a woken waiter finds it.
    m_stopRequested.store(true);
    alert();
    alert();
}

void MemAPITask::processSingleElement(int) {}

void MemAPITask::run() {}

void MemAPITask::waitForAlert()
{
    {
        QMutexLocker locker(&m_wakeMutex);
        while (!m_stopRequested.load() && requestCount() == 0)
            m_wakeCondition.wait(&m_wakeMutex);
    }
    // Subtracts what was read instead of storing zero: if 3 are read and a fourth arrives before
    // the subtraction, 1 remains and the next wait returns at once.
    InterlockedExchangeAdd(&m_requests, -requestCount());
}
