#include "compihxeventfilter.h"

#include "compihxinitialise.h"
#include "imemapi.h"
#include "tinputoutput.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<NS_Shell::TEventDataRelease> s_releaseData{nullptr};

constexpr uint32_t kChannelTypes[7] = {kHXEventNoteOff,        kHXEventNoteOn,
                                       kHXEventPolyPressure,   kHXEventControlChange,
                                       kHXEventProgramChange,  kHXEventChannelPressure,
                                       kHXEventPitchBend};
// Length of the rebuilt channel message by kind: program change and channel pressure carry one
// data byte, the others two.
constexpr int kChannelLengths[7] = {3, 3, 3, 3, 2, 2, 3};

constexpr uint32_t kMinimumRingCapacity = 16;
std::atomic<int64_t> s_pusherWaitMs{5000};

int channelKind(uint32_t type)
{
    const auto* end = std::end(kChannelTypes);
    const auto* found = std::find(std::begin(kChannelTypes), end, type);
    return found == end ? -1 : int(found - std::begin(kChannelTypes));
}

// Events the console can use: a channel message, or a whole SysEx (its bytes after F0, ending
// with F7). Anything else is dropped where it comes in.
bool deliverable(const tagHXEVENT& event)
{
    if (event.type == kHXEventSysEx)
        return event.data.pointer && event.dataLength > 0
            && event.data.pointer[event.dataLength - 1] == 0xF7;
    return channelKind(event.type) >= 0;
}

} // namespace

namespace NS_Shell {
void setEventDataRelease(TEventDataRelease release)
{
    s_releaseData = release;
}
} // namespace NS_Shell

// ---------------------------------------------------------------------------------------------
// The ring

HXEventBuffer::HXEventBuffer(uint32_t capacity)
    : m_capacity(std::max(capacity, kMinimumRingCapacity)), m_events(new tagHXEVENT[m_capacity])
{
}

HXEventBuffer::~HXEventBuffer()
{
    removeAll();
    delete[] m_events;
}

void HXEventBuffer::releaseEvent(tagHXEVENT& event)
{
    if ((event.type & kHXEventHeapDataMask) && event.data.pointer) {
        const NS_Shell::TEventDataRelease release = s_releaseData;
        (release ? release : &std::free)(event.data.pointer);
        event.data.pointer = nullptr;
    }
    event.type = kHXEventReleased;
}

void HXEventBuffer::pushEvent(tagHXEVENT& event)
{
    QMutexLocker lock(&m_mutex);
    if (m_count >= m_capacity) {
        releaseEvent(event);
        return;
    }
    m_events[(m_readIndex + m_count) % m_capacity] = event;
    ++m_count;
}

tagHXEVENT HXEventBuffer::popEvent()
{
    QMutexLocker lock(&m_mutex);
    tagHXEVENT event;
    std::memset(static_cast<void*>(&event), 0, sizeof event);
    event.type = kHXEventReleased;
    if (m_count == 0)
        return event;
    event = m_events[m_readIndex];
    m_readIndex = (m_readIndex + 1) % m_capacity;
    --m_count;
    return event;
}

uint32_t HXEventBuffer::readPoint() const
{
    QMutexLocker lock(&m_mutex);
    return m_readIndex;
}

uint32_t HXEventBuffer::writePoint() const
{
    QMutexLocker lock(&m_mutex);
    return (m_readIndex + m_count) % m_capacity;
}

bool HXEventBuffer::isEmpty() const
{
    QMutexLocker lock(&m_mutex);
    return m_count == 0;
}

bool HXEventBuffer::isFull() const
{
    QMutexLocker lock(&m_mutex);
    return m_count >= m_capacity;
}

void HXEventBuffer::removeAll()
{
    QMutexLocker lock(&m_mutex);
    while (m_count > 0) {
        tagHXEVENT event = popEvent();
        releaseEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// The MIDI input thread

EventPusher::EventPusher(CompIHXEventFilter* filter) : m_filter(filter) {}

void EventPusher::requestTermination()
{
    {
        QMutexLocker lock(&m_terminationMutex);
        m_terminate = true;
    }
    // Wakes a thread that waits for events, so that it sees the request.
    QMutexLocker lock(&m_wakeMutex);
    m_wakeCondition.wakeAll();
}

bool EventPusher::isTerminate() const
{
    QMutexLocker lock(&m_terminationMutex);
    return m_terminate;
}

void EventPusher::requestWakeup()
{
    QMutexLocker lock(&m_wakeMutex);
    m_wake = true;
    m_wakeCondition.wakeAll();
}

void EventPusher::run()
{
    QMutexLocker lock(&m_wakeMutex);
    for (;;) {
        if (isTerminate())
            return;
        if (!m_wake) {
            m_wakeCondition.wait(&m_wakeMutex);
            continue;
        }
        // The flag is cleared before the batch: events queued while it runs wake the thread
        // again, and their host thread does not wait for the batch.
        m_wake = false;
        lock.unlock();
        m_filter->pushEvents();
        lock.relock();
    }
}

// ---------------------------------------------------------------------------------------------
// The filter

CompIHXEventFilter::CompIHXEventFilter(IUnknown* outer, const Z_GUID& factoryId,
                                       bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory,
                       &answerOwnInterface<CompIHXEventFilter, kIID_IHXEventFilter>)
{
    COMPRINTF("CompIHXEventFilter::CompIHXEventFilter() Constructor called - useCount: %ld\n", 1L);
    Init_CompIHXEventFilter();
}

CompIHXEventFilter::~CompIHXEventFilter()
{
    Destroy_CompIHXEventFilter();
}

void CompIHXEventFilter::Init_CompIHXEventFilter()
{
    m_portPairs.clear();
    m_console = nullptr;
    m_enabled = false;
    m_ring = nullptr;
    m_pusher = nullptr;
}

void CompIHXEventFilter::Destroy_CompIHXEventFilter()
{
    shutDown();
    delete m_pusher;
    m_pusher = nullptr;
    delete m_ring;
    m_ring = nullptr;
}

void CompIHXEventFilter::shutDown()
{
    setEnable(false);
    {
        QMutexLocker lock(&m_lock);
        m_shutDown = true;
    }
    stopPusher();
    QMutexLocker lock(&m_lock);
    m_console = nullptr;
}

void CompIHXEventFilter::setPusherStopWait(std::chrono::milliseconds wait)
{
    s_pusherWaitMs = wait.count();
}

// The thread is never deleted while it runs: it is asked to end and waited for. Both its wait
// and its batch end promptly on the request; only a console call that never returns keeps it.
void CompIHXEventFilter::stopPusher()
{
    EventPusher* pusher = nullptr;
    {
        QMutexLocker lock(&m_lock);
        pusher = m_pusher;
    }
    if (!pusher)
        return;
    pusher->requestTermination();
    pusher->requestWakeup();
    if (pusher->wait(QDeadlineTimer(s_pusherWaitMs.load())))
        return;
    pusher->requestWakeup();
    if (pusher->wait(QDeadlineTimer(s_pusherWaitMs.load())))
        return;
    qWarning("CompIHXEventFilter: the MIDI input thread is still delivering; waiting for it");
    pusher->wait();
}

HRESULT CompIHXEventFilter::HXGetSupportedTimeFormats(_HXTIME_FORMAT* first,
                                                      _HXTIME_FORMAT* second, ULONG* flags)
{
    if (first)
        *first = kHXTimeMilliseconds;
    if (second)
        *second = kHXTimeMilliseconds;
    if (flags)
        *flags = 7;
    return KtResult::Ok;
}

HRESULT CompIHXEventFilter::HXSetTimeFormat(_HXTIME_FORMAT format)
{
    return (format & (kHXTimeSamples | kHXTimeMilliseconds | kHXTimeTicks)) ? KtResult::Ok
                                                                             : KtResult::Failure;
}

void CompIHXEventFilter::setEnable(bool on)
{
    QMutexLocker lock(&m_lock);
    m_enabled = on && !m_shutDown;
    if (!on && m_ring)
        m_ring->removeAll();
}

bool CompIHXEventFilter::isEnable() const
{
    QMutexLocker lock(&m_lock);
    return m_enabled;
}

void CompIHXEventFilter::resizePortPairs(int count)
{
    QMutexLocker lock(&m_lock);
    m_portPairs.resize(size_t(std::max(count, 0)), nullptr);
}

void CompIHXEventFilter::setPortPair(int index, TInputOutput* pair)
{
    QMutexLocker lock(&m_lock);
    if (index >= 0 && size_t(index) < m_portPairs.size())
        m_portPairs[size_t(index)] = pair;
}

void CompIHXEventFilter::clearPortPairs()
{
    IMemAPI* console = nullptr;
    {
        QMutexLocker lock(&m_lock);
        std::fill(m_portPairs.begin(), m_portPairs.end(), nullptr);
        console = m_console;
    }
    // A batch holds the memory-API lock while it hands events to the pairs it found: once that
    // lock has been taken here, no batch uses a pair of the old list any more, and the caller
    // may delete them.
    if (console) {
        console->MAPI_lock(true);
        console->MAPI_lock(false);
    }
}

std::vector<TInputOutput*> CompIHXEventFilter::portPairs() const
{
    QMutexLocker lock(&m_lock);
    return m_portPairs;
}

HXEventBuffer* CompIHXEventFilter::ring() const
{
    QMutexLocker lock(&m_lock);
    return m_ring;
}

EventPusher* CompIHXEventFilter::pusher() const
{
    QMutexLocker lock(&m_lock);
    return m_pusher;
}

IMemAPI* CompIHXEventFilter::knownConsole()
{
    {
        QMutexLocker lock(&m_lock);
        if (m_console || m_shutDown)
            return m_console;
    }
    auto* owner = dynamic_cast<CompIHXInitialise*>(m_outer);
    QRecursiveMutex* ownerLock = owner ? owner->componentLock() : nullptr;
    // A connection that is making the console holds the lock: the events wait in the host's
    // queue rather than the host's thread waiting for the connection.
    if (!ownerLock || !ownerLock->tryLock())
        return nullptr;
    IMemAPI* console = owner->console();
    ownerLock->unlock();
    QMutexLocker lock(&m_lock);
    if (!m_shutDown && !m_console)
        m_console = console;
    return m_console;
}

bool CompIHXEventFilter::anyPairListensTo(uint32_t port) const
{
    return std::any_of(m_portPairs.begin(), m_portPairs.end(),
                       [port](const TInputOutput* pair) { return pair && pair->listensTo(port); });
}

HRESULT CompIHXEventFilter::HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS& status)
{
    if (!knownConsole())
        return KtResult::Failure;
    if (!queue || !(status.flags & kHXQStatusMidiWaiting))
        return KtResult::Ok;

    EventPusher* pusher = nullptr;
    HXEventBuffer* ring = nullptr;
    {
        QMutexLocker lock(&m_lock);
        if (!m_enabled || m_portPairs.empty())
            return KtResult::Ok;
        if (!m_ring)
            m_ring = new HXEventBuffer(kRingCapacity);
        if (!m_pusher) {
            m_pusher = new EventPusher(this);
            m_pusher->start(QThread::HighestPriority);
        }
        ring = m_ring;
        pusher = m_pusher;
    }

    bool given = false;
    bool more = false;
    tagHXEVENT event;
    std::memset(static_cast<void*>(&event), 0, sizeof event);
    HRESULT answer = queue->HXFirstEvent(&given, &event, &more, kHXEventAllMidi);
    while (answer == KtResult::Ok && given) {
        bool queued = false;
        {
            // Queued under the filter lock, so that switching the filter off (which empties the
            // ring under the same lock) never leaves an event of the old connection behind.
            QMutexLocker lock(&m_lock);
            if (m_enabled && deliverable(event) && anyPairListensTo(event.port)) {
                ring->pushEvent(event);
                queued = event.type != kHXEventReleased;
            } else {
                HXEventBuffer::releaseEvent(event);
            }
        }
        if (queued)
            pusher->requestWakeup();
        if (!more || !isEnable())
            break;
        given = false;
        more = false;
        answer = queue->HXNextEvent(&given, &event, &more, kHXEventAllMidi);
    }
    return KtResult::Ok;
}

void CompIHXEventFilter::pushEvents()
{
    IMemAPI* console = nullptr;
    HXEventBuffer* ring = nullptr;
    EventPusher* pusher = nullptr;
    {
        QMutexLocker lock(&m_lock);
        if (!m_ring || !m_console || !m_enabled)
            return;
        console = m_console;
        ring = m_ring;
        pusher = m_pusher;
    }
    console->MAPI_lock(true);
    while (!ring->isEmpty() && isEnable() && !(pusher && pusher->isTerminate())) {
        tagHXEVENT event = ring->popEvent();
        pushEvent(event);
        HXEventBuffer::releaseEvent(event);
    }
    console->MAPI_lock(false);
}

void CompIHXEventFilter::pushEvent(const tagHXEVENT& event)
{
    const std::vector<TInputOutput*> pairs = portPairs();
    for (TInputOutput* pair : pairs) {
        if (!pair || !pair->listensTo(event.port))
            continue;
        if (event.type == kHXEventSysEx) {
            if (event.data.pointer && event.dataLength > 0)
                pair->read(int(event.dataLength), event.data.pointer, true, false);
            continue;
        }
        const int kind = channelKind(event.type);
        if (kind < 0 || !pair->receiveChannelMessages())
            continue;
        const uint8_t message[4] = {uint8_t(0x80 + 16 * kind + (event.channel % 16)),
                                    event.data.bytes[0], event.data.bytes[1],
                                    event.data.bytes[2]};
        pair->read(kChannelLengths[kind], message, false, true);
    }
}
