/*
 * Carries MIDI between a plug-in and a port backend. Outgoing events are turned into messages and
 * sent on the caller's thread. Incoming messages are queued by receive() and handed in batches to
 * the filter by the delivery thread, which frees what the filter leaves. Port connections are
 * counted per port, so that several users share one open backend port. Separate mutexes guard the
 * backend, connections, pending events, delivery, monitor and statistics; where the connection and
 * backend locks are both held, the connection lock comes first. shutdown() ends the delivery
 * thread before the backend.
 */
#include "hostmidi.h"

#include "midievents.h"
#include "resultcodes.h"

#include <cstdlib>
#include <cstring>

namespace KtHost {

namespace {

constexpr HRESULT kOk = KtResult::Ok;
constexpr HRESULT kNotImplemented = KtResult::NotImplemented;
constexpr HRESULT kNoMemory = KtResult::OutOfMemory;
constexpr HRESULT kInvalidArgument = KtResult::InvalidArgument;
constexpr HRESULT kNoInterface = KtResult::NoInterface;
constexpr HRESULT kFailure = KtResult::Failure;

bool sameGuid(const Z_GUID& a, const Z_GUID& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Zero-terminated UTF-16 from UTF-8, malloc'ed; a byte that does not start a valid sequence
// becomes U+FFFD.
char16_t* utf16Copy(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the number of continuation bytes, 0 to 3; -1 marks a byte
        // that cannot start a sequence, such as a stray continuation byte.
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
            : (lead & 0xF8) == 0xF0 ? 3 : -1;
        char32_t code = lead & (extra == 0 ? 0x7F : (0x3F >> extra));
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29
        // gives 0xE9.
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead is skipped, so the next byte gets its own chance: C3 41 becomes U+FFFD
            // followed by "A".
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (code >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D
            // and DE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    auto* copy = static_cast<char16_t*>(std::malloc((out.size() + 1) * sizeof(char16_t)));
    if (copy) {
        std::memcpy(copy, out.data(), out.size() * sizeof(char16_t));
        copy[out.size()] = 0;
    }
    return copy;
}

} // namespace

// ---- the event queue of one delivery

HRESULT CHostEventQueue::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return kNoInterface;
    *object = nullptr;
    // No reference is added on success, because the queue's count is fixed and its life is that of
    // the CHostMidi around it.
    if (!SameIID(iid, kIID_IUnknown))
        return kNoInterface;
    *object = static_cast<IUnknown*>(this);
    return kOk;
}

HRESULT CHostEventQueue::HXEventCount(ULONG* count)
{
    if (!count)
        return kInvalidArgument;
    // Counts what is still in the batch, whatever its type; events already taken are gone from it.
    std::lock_guard lock(m_mutex);
    *count = ULONG(m_batch.size());
    return kOk;
}

HRESULT CHostEventQueue::HXFirstEvent(bool* given, tagHXEVENT* event, bool* more, ULONG typeMask)
{
    return take(true, given, event, more, typeMask);
}

HRESULT CHostEventQueue::HXNextEvent(bool* given, tagHXEVENT* event, bool* more, ULONG typeMask)
{
    return take(false, given, event, more, typeMask);
}

// Finds the next event whose type shares a bit with the mask, starting from the front or from the
// cursor. Events passed over stay in the batch, and only a new HXFirstEvent() can reach them
// again. With types 1, 2, 1 and mask 1, the first call takes the first event and reports more, the
// next one takes the last and reports none, and the 2 is left over.
HRESULT CHostEventQueue::take(bool first, bool* given, tagHXEVENT* event, bool* more,
                              ULONG typeMask)
{
    if (!given || !event)
        return kInvalidArgument;
    std::lock_guard lock(m_mutex);
    *given = false;
    if (first)
        m_cursor = 0;
    const auto matches = [typeMask](const tagHXEVENT& e) { return (e.type & typeMask) != 0; };
    while (m_cursor < m_batch.size() && !matches(m_batch[m_cursor]))
        ++m_cursor;
    if (m_cursor < m_batch.size()) {
        *event = m_batch[m_cursor];
        // After the erase the cursor already stands on the following event, so it is not advanced.
        // The event's heap data now belongs to the caller and must not be freed here.
        m_batch.erase(m_batch.begin() + std::ptrdiff_t(m_cursor));
        *given = true;
    }
    if (more) {
        *more = false;
        // Looks ahead without moving the cursor, and only for events that the same mask would
        // give.
        for (size_t i = m_cursor; i < m_batch.size() && !*more; ++i)
            *more = matches(m_batch[i]);
    }
    return kOk;
}

void CHostEventQueue::offer(std::deque<tagHXEVENT> batch)
{
    std::lock_guard lock(m_mutex);
    // Replacing a batch does not free the heap data of its events, so dropLeftovers() must have
    // emptied the previous one.
    m_batch = std::move(batch);
    m_cursor = 0;
}

int CHostEventQueue::dropLeftovers()
{
    std::lock_guard lock(m_mutex);
    const int left = int(m_batch.size());
    // The filter owns the data of the events it took; those still here are the host's to free.
    for (tagHXEVENT& event : m_batch)
        releaseEventData(event);
    m_batch.clear();
    m_cursor = 0;
    return left;
}

// ---- the host's MIDI side

CHostMidi::CHostMidi(std::unique_ptr<CPortBackend> backend) : m_backend(std::move(backend))
{
    if (m_backend) {
        m_backend->setReceiver([this](int32_t port, const uint8_t* bytes, size_t length) {
            receive(port, bytes, length);
        });
        m_backend->setReport([this](const std::string& line) { tellMonitor(line); });
        m_backend->setPortsChanged([this] {
            std::function<void()> handler;
            {
                std::lock_guard lock(m_portsChangedMutex);
                // Copied so that the handler runs without the lock and may itself call
                // setPortsChangedHandler().
                handler = m_portsChanged;
            }
            if (handler)
                handler();
        });
    }
    // Started in the constructor's body and not in the initialiser list, because the loop uses
    // members declared after m_delivery.
    m_delivery = std::thread([this] { deliveryLoop(); });
}

CHostMidi::~CHostMidi()
{
    // Harmless after an explicit shutdown(): the thread is no longer joinable and the backend is
    // already null.
    shutdown();
}

HRESULT CHostMidi::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return kNoInterface;
    // Each of the three interfaces brings its own IUnknown, so one of them is chosen for good: a
    // caller that compares identities must get the same pointer each time.
    if (SameIID(iid, kIID_IUnknown))
        *object = static_cast<IHXAsyncOutput*>(this);
    else if (SameIID(iid, kIID_IHXPortEnumeration))
        *object = static_cast<IHXPortEnumeration*>(this);
    else if (SameIID(iid, kIID_IHXPortConnection))
        *object = static_cast<IHXPortConnection*>(this);
    else {
        *object = nullptr;
        return kNoInterface;
    }
    AddRef();
    return kOk;
}

ULONG CHostMidi::AddRef()
{
    return ULONG(++m_references);
}

ULONG CHostMidi::Release()
{
    const int left = --m_references;
    // The last release runs shutdown() through the destructor, which joins the delivery thread, so
    // it must not happen on that thread.
    if (left == 0)
        delete this;
    return ULONG(left);
}

std::string CHostMidi::backendName() const
{
    std::lock_guard lock(m_backendMutex);
    return m_backend ? m_backend->name() : std::string("none");
}

void CHostMidi::flushOutput()
{
    // The lock is held for the whole flush, so sends from other threads wait until it is done.
    std::lock_guard lock(m_backendMutex);
    if (m_backend)
        m_backend->flushOutput();
}

std::string CHostMidi::endReport() const
{
    std::lock_guard lock(m_backendMutex);
    return m_backend ? m_backend->endReport() : std::string();
}

void CHostMidi::refuse(const std::string& reason)
{
    std::lock_guard lock(m_statisticsMutex);
    ++m_statistics.refused;
    m_lastRefusal = reason;
}

// Tries every event even after a failure. A failure result therefore means that at least one event
// was refused, not that none was sent; the statistics and the last refusal tell more.
HRESULT CHostMidi::HXSendEvents(const tagHXEVENT* events, ULONG count)
{
    if (count == 0)
        return kOk;
    if (!events)
        return kInvalidArgument;
    HRESULT result = kOk;
    std::vector<uint8_t> message;
    for (ULONG i = 0; i < count; ++i) {
        std::string reason;
        if (!messageFromEvent(events[i], message, &reason)) {
            refuse(reason);
            result = kFailure;
            continue;
        }
        // Shown before the backend takes it, so that what the backend reports follows it.
        tellMonitor("MIDI out: " + hexOfMessage(message.data(), message.size()));
        bool sent = false;
        {
            // Held during the send, so that shutdown() cannot take the backend away in the middle
            // of it.
            std::lock_guard lock(m_backendMutex);
            sent = m_backend && m_backend->send(int32_t(events[i].port), message.data(), message.size());
        }
        if (!sent) {
            refuse("output port " + std::to_string(events[i].port) + " is not there");
            result = kFailure;
            continue;
        }
        std::lock_guard lock(m_statisticsMutex);
        ++m_statistics.sent;
    }
    return result;
}

HRESULT CHostMidi::HXPorts(bool output, tagHXPORTDATA* table)
{
    // The table must be empty: filling one that holds entries would lose them.
    if (!table || table->count != 0 || table->entries)
        return kInvalidArgument;
    std::vector<PortDescription> ports;
    {
        std::lock_guard lock(m_backendMutex);
        if (!m_backend)
            return kFailure;
        ports = m_backend->ports(output ? PortDirection::Output : PortDirection::Input);
    }
    // No ports is a success that leaves the table empty.
    if (ports.empty())
        return kOk;
    auto* entries = static_cast<PortTableEntry*>(std::calloc(ports.size(), sizeof(PortTableEntry)));
    if (!entries)
        return kNoMemory;
    for (size_t i = 0; i < ports.size(); ++i) {
        entries[i].index = ports[i].index;
        entries[i].id = ports[i].id;
        entries[i].name = utf16Copy(ports[i].name);
        if (!entries[i].name) {
            // Entry i has no name, so only the names before it need freeing.
            for (size_t k = 0; k < i; ++k)
                std::free(entries[k].name);
            std::free(entries);
            return kNoMemory;
        }
    }
    // The table is written only when every name has been copied, so a failure leaves it empty. The
    // entries and their names then pass to the caller.
    table->entries = entries;
    table->count = uint32_t(ports.size());
    return kOk;
}

HRESULT CHostMidi::HXReserved3()
{
    return kNotImplemented;
}

HRESULT CHostMidi::HXReserved4()
{
    return kNotImplemented;
}

HRESULT CHostMidi::HXReserved5()
{
    return kNotImplemented;
}

HRESULT CHostMidi::HXReserved6()
{
    return kNotImplemented;
}

bool CHostMidi::findPort(const Z_GUID& id, PortDirection& direction, int32_t& index) const
{
    std::lock_guard lock(m_backendMutex);
    if (!m_backend)
        return false;
    // Inputs are searched first, so an identity listed in both directions is found as an input.
    for (PortDirection candidate : {PortDirection::Input, PortDirection::Output}) {
        for (const PortDescription& port : m_backend->ports(candidate)) {
            if (sameGuid(port.id, id)) {
                direction = candidate;
                index = port.index;
                return true;
            }
        }
    }
    return false;
}

// Under m_connectionMutex: the backend opens a port for its first user and closes it after the
// last.
bool CHostMidi::openPort(PortDirection direction, int32_t index)
{
    // A port without users gets a count of 0 here, which is why a failed open erases the entry
    // again.
    int& users = m_openCounts[{int(direction), index}];
    if (users == 0) {
        std::lock_guard lock(m_backendMutex);
        if (!m_backend || !m_backend->openPort(direction, index)) {
            m_openCounts.erase({int(direction), index});
            return false;
        }
    }
    ++users;
    return true;
}

void CHostMidi::closePort(PortDirection direction, int32_t index)
{
    const auto key = std::make_pair(int(direction), index);
    auto it = m_openCounts.find(key);
    // With two users the first close only lowers the count from 2 to 1; the second brings it to 0
    // and closes the backend's port. A port that was never opened is ignored.
    if (it == m_openCounts.end() || --it->second > 0)
        return;
    m_openCounts.erase(it);
    std::lock_guard lock(m_backendMutex);
    if (m_backend)
        m_backend->closePort(direction, index);
}

HRESULT CHostMidi::HXConnectPort(int32_t action, Z_GUID port, char16_t* name, Z_GUID,
                                 IUnknown* owner, int32_t pairIndex)
{
    // The name is the host's to free, whatever the answer.
    std::free(name);
    PortDirection direction = PortDirection::Input;
    int32_t index = 0;
    // Looked up before the connection lock is taken. The result matters only for connecting and
    // changing; a disconnect goes by the stored connections.
    const bool listed = findPort(port, direction, index);

    std::lock_guard lock(m_connectionMutex);
    if (action == kHXPortDisconnect) {
        // By identity: a port that vanished is still disconnected.
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            const auto& [key, connection] = *it;
            if (std::get<0>(key) == owner && std::get<1>(key) == pairIndex
                && sameGuid(connection.id, port)) {
                // Must come before the erase, because `key` and `connection` refer to the map
                // entry itself.
                closePort(PortDirection(std::get<2>(key)), connection.index);
                m_connections.erase(it);
                return kOk;
            }
        }
        return kFailure;
    }
    if (action != kHXPortConnect && action != kHXPortChange)
        return kInvalidArgument;
    if (!listed)
        return kFailure;
    // An owner has at most one connection for each pair index and direction. The owner's pointer
    // serves only as a key: no reference is taken on it and it is not called.
    const ConnectionKey key{owner, pairIndex, int(direction)};
    auto existing = m_connections.find(key);
    if (existing != m_connections.end()) {
        // Connecting again to the same port adds no user, so a single disconnect is enough to undo
        // it.
        if (existing->second.index == index)
            return kOk;
        // The old port is given up before the new one opens; if that open fails, the key has no
        // connection.
        closePort(direction, existing->second.index);
        m_connections.erase(existing);
    }
    if (!openPort(direction, index))
        return kFailure;
    m_connections[key] = Connection{index, port};
    return kOk;
}

int CHostMidi::openConnections() const
{
    std::lock_guard lock(m_connectionMutex);
    // Counts connections, not ports: two owners on one port make two.
    return int(m_connections.size());
}

void CHostMidi::receive(int32_t port, const uint8_t* bytes, size_t length)
{
    tagHXEVENT event;
    std::unique_lock lock(m_pendingMutex);
    // The event is built last, so that no data is allocated for a message that a stopped or full
    // queue would turn away. Without a filter, messages collect here up to the limit and go to the
    // next filter set.
    const bool usable = !m_stopping && m_pending.size() < kPendingLimit
        && eventFromMessage(port, bytes, length, m_sequence, event);
    if (usable) {
        // Advances only for queued messages, so dropped ones leave no gap in the sequence.
        ++m_sequence;
        m_pending.push_back(event);
    }
    lock.unlock();
    if (usable)
        m_pendingChanged.notify_one();
    // Reported for dropped messages too; only the counters below tell them apart.
    tellMonitor("MIDI in: " + hexOfMessage(bytes, length));
    std::lock_guard statistics(m_statisticsMutex);
    ++(usable ? m_statistics.received : m_statistics.dropped);
}

void CHostMidi::setMonitor(Monitor monitor)
{
    std::lock_guard lock(m_monitorMutex);
    m_monitor = std::move(monitor);
}

void CHostMidi::tellMonitor(const std::string& line)
{
    // Held during the call, which is how setMonitor() can wait out a running monitor, and why a
    // monitor that called back here would block itself.
    std::lock_guard lock(m_monitorMutex);
    if (m_monitor)
        m_monitor(line);
}

std::string hexOfMessage(const uint8_t* bytes, size_t length)
{
    // A bulk dump is shown by its head and its length.
    constexpr size_t kShown = 16;
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; bytes && i < length && i < kShown; ++i) {
        if (i)
            text.push_back(' ');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    // A message of 20 bytes shows its first 16 and then " ... (20 bytes)"; one of exactly 16 is
    // shown whole.
    if (length > kShown)
        text += " ... (" + std::to_string(length) + " bytes)";
    return text;
}

// Must not be called from inside the filter's HXOnEvents(): the delivery thread holds
// m_deliveryMutex during that call, and waiting for it there would never end.
void CHostMidi::setEventFilter(IHXEventFilter* filter)
{
    if (filter)
        filter->AddRef();
    IHXEventFilter* previous = nullptr;
    {
        std::lock_guard lock(m_pendingMutex);
        previous = m_filter;
        m_filter = filter;
    }
    // Events may have been waiting for a filter, so the delivery thread has to check its condition
    // again.
    m_pendingChanged.notify_one();
    // A delivery to the previous filter that is still running ends before this returns.
    { std::lock_guard delivery(m_deliveryMutex); }
    if (previous)
        previous->Release();
}

void CHostMidi::setPortsChangedHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_portsChangedMutex);
    m_portsChanged = std::move(handler);
}

// Each round takes all waiting events as one batch and calls the filter with the pending lock
// released, so that receive() can go on queueing meanwhile.
void CHostMidi::deliveryLoop()
{
    tagHXQSTATUS status{};
    status.flags = kHXQStatusMidiWaiting;
    std::unique_lock lock(m_pendingMutex);
    for (;;) {
        m_pendingChanged.wait(lock, [this] { return m_stopping || (m_filter && !m_pending.empty()); });
        // Stopping wins over waiting events: they are not delivered any more, and shutdown() frees
        // them.
        if (m_stopping)
            break;
        std::deque<tagHXEVENT> batch;
        batch.swap(m_pending);
        IHXEventFilter* filter = m_filter;
        // The loop's own reference, since setEventFilter() may replace the filter as soon as the
        // pending lock is released.
        filter->AddRef();
        // Taken before the pending lock is let go, so that setEventFilter() sees the delivery.
        std::unique_lock delivery(m_deliveryMutex);
        lock.unlock();
        const size_t offered = batch.size();
        m_queue.offer(std::move(batch));
        filter->HXOnEvents(&m_queue, status);
        const int left = m_queue.dropLeftovers();
        // Let go of the filter before setEventFilter() may return: after that the plug-in may
        // be released and unloaded.
        filter->Release();
        delivery.unlock();
        {
            std::lock_guard statistics(m_statisticsMutex);
            ++m_statistics.deliveries;
            // Of 5 events offered with 2 left over, 3 count as delivered and 2 as not taken.
            m_statistics.delivered += offered - size_t(left);
            m_statistics.notTaken += uint64_t(left);
        }
        // The wait at the top of the loop needs the pending lock held again.
        lock.lock();
    }
}

void CHostMidi::shutdown()
{
    {
        std::lock_guard lock(m_pendingMutex);
        // Set under the lock so that the delivery thread cannot miss it between checking its
        // condition and going to sleep. From here on receive() drops what arrives.
        m_stopping = true;
    }
    m_pendingChanged.notify_all();
    if (m_delivery.joinable())
        m_delivery.join();
    setPortsChangedHandler(nullptr);
    std::unique_ptr<CPortBackend> backend;
    {
        std::lock_guard lock(m_backendMutex);
        // Moved out under the lock: other threads either finish their call on the backend first or
        // find it null and fail.
        backend = std::move(m_backend);
    }
    // The backend's threads end here, outside the lock: its receiver only queues.
    backend.reset();
    IHXEventFilter* filter = nullptr;
    {
        std::lock_guard lock(m_pendingMutex);
        filter = m_filter;
        m_filter = nullptr;
        // Events that never reached a delivery still own their heap data.
        for (tagHXEVENT& event : m_pending)
            releaseEventData(event);
        m_pending.clear();
    }
    if (filter)
        filter->Release();
    std::lock_guard lock(m_connectionMutex);
    // No closePort() is needed for these, as the backend that held the ports is gone.
    m_connections.clear();
    m_openCounts.clear();
}

CHostMidi::Statistics CHostMidi::statistics() const
{
    std::lock_guard lock(m_statisticsMutex);
    // Copied under one lock, so the counters of one delivery are seen together.
    return m_statistics;
}

std::string CHostMidi::lastRefusal() const
{
    std::lock_guard lock(m_statisticsMutex);
    return m_lastRefusal;
}

} // namespace KtHost
