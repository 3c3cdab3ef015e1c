#pragma once
// Base of the memory API's task thread: a QThread that sleeps until alerted, and the
// synchronous alert of one address's observers. The subclass's run() loops:
//     while (!stopRequested()) { take the pending work; waitForAlert(); }
// waitForAlert() sleeps only while nothing was alerted since the last call, so an alert that
// arrives while the loop works is never lost.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>

class IMemAPI;

class MemAPITask : public QThread {
public:
    explicit MemAPITask(IMemAPI* memory);
    ~MemAPITask() override;

    // Any thread: count one request and wake the loop.
    void alert() const;
    bool wakeRequest() const;
    // Activates the observer of the address in the calling thread, under the memory-API lock,
    // unless notifications are suspended. True when an observer was activated.
    bool alertProxy(int element, int param, int channel);
    virtual void requestTermination();
    virtual void processSingleElement(int element);

    bool stopRequested() const { return m_stopRequested.load(); }

protected:
    void run() override;
    // Sleeps while the stop flag is clear and no alert came in, then clears the counter.
    void waitForAlert();
    int32_t requestCount() const;

    IMemAPI* m_memory;
    mutable QWaitCondition m_wakeCondition;
    mutable QMutex m_wakeMutex; // pairs the counter test with the wait
    std::atomic<bool> m_stopRequested{false};
    mutable int32_t m_requests = 0; // changed with InterlockedExchangeAdd
};
