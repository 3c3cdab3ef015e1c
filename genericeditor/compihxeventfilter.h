#pragma once
// The shell's event filter and MIDI input path. The host hands the filter, on a host thread, the
// MIDI events of its ports; the filter takes the events of the ports its port pairs listen to
// into a ring (HXEventBuffer) and wakes the MIDI input thread (EventPusher), which holds the
// memory-API lock for a whole batch and hands every event to the port pairs of its port and so
// to the console.
//
// Locks, in the order in which the MIDI input thread takes them: the memory-API lock, then,
// briefly and one at a time, the ring's mutex and the filter lock. A host thread never waits for
// a batch: it takes the filter lock, the ring's mutex and the pusher's wake mutex one at a time,
// and none of them is held while a batch is delivered.

#include "componentobject.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>
#include <QWaitCondition>

#include <chrono>
#include <vector>

class IMemAPI;
class TInputOutput;

// A ring of host events. Every operation takes the ring's mutex.
class HXEventBuffer {
public:
    // At least 16 events.
    explicit HXEventBuffer(uint32_t capacity);
    ~HXEventBuffer();
    HXEventBuffer(const HXEventBuffer&) = delete;
    HXEventBuffer& operator=(const HXEventBuffer&) = delete;

    // Appends a copy of `event`. When the ring is full, the event's data is freed and `event`
    // is marked released (type 1) instead.
    void pushEvent(tagHXEVENT& event);
    // The oldest event, or one of type 1 when the ring is empty.
    tagHXEVENT popEvent();
    uint32_t readPoint() const;
    uint32_t writePoint() const;
    uint32_t capacity() const { return m_capacity; }
    bool isEmpty() const;
    bool isFull() const;
    // Drops every event, freeing its data.
    void removeAll();

    // Frees the data of an event of a heap-data type and marks it released (type 1).
    static void releaseEvent(tagHXEVENT& event);

private:
    mutable QRecursiveMutex m_mutex;
    uint32_t m_readIndex = 0;
    uint32_t m_count = 0;
    const uint32_t m_capacity;
    tagHXEVENT* m_events;
};

class CompIHXEventFilter;

// The MIDI input thread: delivers the ring's events each time it is woken, until it is asked to
// end. Both its wait and a batch end promptly once termination is requested.
class EventPusher : public QThread {
    Q_OBJECT
public:
    explicit EventPusher(CompIHXEventFilter* filter);

    void requestTermination();
    bool isTerminate() const;
    // Never waits for a batch: an event queued during a batch makes the thread run once more.
    void requestWakeup();

protected:
    void run() override;

private:
    CompIHXEventFilter* m_filter;
    mutable QRecursiveMutex m_terminationMutex;
    bool m_terminate = false;
    QWaitCondition m_wakeCondition;
    QMutex m_wakeMutex;
    bool m_wake = false;
};

class CompIHXEventFilter : public TComponentObject<IHXEventFilter> {
public:
    static constexpr uint32_t kRingCapacity = 1024;

    CompIHXEventFilter(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS& status) override;
    HRESULT HXGetSupportedTimeFormats(_HXTIME_FORMAT* first, _HXTIME_FORMAT* second,
                                      ULONG* flags) override;
    HRESULT HXSetTimeFormat(_HXTIME_FORMAT format) override;

    // Switching off empties the ring; a batch being delivered stops before its next event.
    void setEnable(bool on);
    bool isEnable() const;

    // The port pairs the filter delivers to (not owned); the main component fills them at each
    // connection and empties the slots, before it deletes the pairs, at each disconnection.
    void resizePortPairs(int count);
    void setPortPair(int index, TInputOutput* pair);
    void clearPortPairs();
    std::vector<TInputOutput*> portPairs() const;

    // The MIDI input thread's work.
    void pushEvents();
    void pushEvent(const tagHXEVENT& event);

    // Disables the filter, ends the MIDI input thread and forgets the console. The main component
    // calls it before it releases the console; the filter's destruction does the same.
    void shutDown();
    // Each of the two waits of shutDown() for the thread before it warns and waits on (5000 ms).
    // Tests shorten it.
    static void setPusherStopWait(std::chrono::milliseconds wait);

    // For tests: the ring and the thread, null until the first events are taken.
    HXEventBuffer* ring() const;
    EventPusher* pusher() const;

protected:
    ~CompIHXEventFilter() override;

private:
    void Init_CompIHXEventFilter();
    void Destroy_CompIHXEventFilter();
    void stopPusher();
    IMemAPI* knownConsole();
    bool anyPairListensTo(uint32_t port) const;

    mutable QRecursiveMutex m_lock;
    std::vector<TInputOutput*> m_portPairs;
    IMemAPI* m_console = nullptr;
    bool m_enabled = false;
    bool m_shutDown = false;
    HXEventBuffer* m_ring = nullptr;
    EventPusher* m_pusher = nullptr;
};

namespace NS_Shell {
// How the data of incoming events is given back (std::free). Tests count it; null restores free.
using TEventDataRelease = void (*)(void*);
void setEventDataRelease(TEventDataRelease release);
} // namespace NS_Shell
