#pragma once
// The host's MIDI side as a plug-in sees it: the asynchronous output that takes the plug-in's
// events, the port tables of both directions, the connection of the plug-in's ports, and the
// event queue through which incoming MIDI reaches the plug-in's event filter on a host thread of
// its own. Everything is carried by a port backend.
//
// Threads: HXSendEvents, HXPorts and HXConnectPort may come from any thread. Incoming messages
// arrive on the backend's thread; they are queued and handed to the filter by the delivery
// thread, so the backend never waits for the plug-in.

#include "hostinterfaces.h"
#include "portbackend.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

namespace KtHost {

// The batch of incoming events that one delivery offers the filter. The filter takes events out
// with HXFirstEvent/HXNextEvent (ownership of an event's heap data goes with it); what it leaves
// is dropped after the delivery. Lives inside CHostMidi; its reference count does not delete it.
class CHostEventQueue final : public IHXEventQueue {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT HXEventCount(ULONG* count) override;
    HRESULT HXFirstEvent(bool* given, tagHXEVENT* event, bool* more, ULONG typeMask) override;
    HRESULT HXNextEvent(bool* given, tagHXEVENT* event, bool* more, ULONG typeMask) override;

    // The delivery thread's side: the batch offered, and what was left of it (data freed).
    void offer(std::deque<tagHXEVENT> batch);
    int dropLeftovers();

private:
    HRESULT take(bool first, bool* given, tagHXEVENT* event, bool* more, ULONG typeMask);

    std::mutex m_mutex;
    std::deque<tagHXEVENT> m_batch;
    size_t m_cursor = 0;
};

// A message as the host's report shows it: hex bytes, a long one cut after its head.
std::string hexOfMessage(const uint8_t* bytes, size_t length);

class CHostMidi final : public IHXAsyncOutput, public IHXPortEnumeration, public IHXPortConnection {
public:
    // Incoming events waiting for delivery beyond this many are dropped.
    static constexpr size_t kPendingLimit = 4096;

    // Takes the backend; created with one reference.
    explicit CHostMidi(std::unique_ptr<CPortBackend> backend);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IHXAsyncOutput
    HRESULT HXSendEvents(const tagHXEVENT* events, ULONG count) override;
    // IHXPortEnumeration
    HRESULT HXPorts(bool output, tagHXPORTDATA* table) override;
    // IHXPortConnection
    HRESULT HXReserved3() override;
    HRESULT HXReserved4() override;
    HRESULT HXReserved5() override;
    HRESULT HXReserved6() override;
    HRESULT HXConnectPort(int32_t action, Z_GUID port, char16_t* name, Z_GUID classId,
                          IUnknown* owner, int32_t pairIndex) override;

    IHXAsyncOutput* output() { return this; }
    std::string backendName() const;

    // The filter incoming events go to (a reference is kept); null stops the delivery. Returns
    // when no delivery to the previous filter is running any more and the delivery thread holds
    // no reference on it.
    void setEventFilter(IHXEventFilter* filter);
    // Told when the backend's ports changed (on the backend's thread).
    void setPortsChangedHandler(std::function<void()> handler);
    // Stops the delivery and closes the backend (its threads end, its ports close). The object
    // answers every later call with a failure.
    void shutdown();
    // Waits until every message sent so far has left the backend (CPortBackend::flushOutput).
    void flushOutput();
    // The backend's report at the session's end (CPortBackend::endReport); empty for none.
    std::string endReport() const;

    // Told of every message handed to the backend ("MIDI out: 90 3C 64") and queued from it
    // ("MIDI in: ..."), and of what the backend reports about them, on the thread that carries
    // the message. Null stops it; when setMonitor() returns, the previous monitor is not called
    // any more. The monitor must not call back into this object.
    using Monitor = std::function<void(const std::string& line)>;
    void setMonitor(Monitor monitor);

    // Counters and the last reason an outgoing event was refused, for the host's report.
    struct Statistics {
        uint64_t sent = 0;          // messages handed to the backend
        uint64_t refused = 0;       // outgoing events not sent
        uint64_t received = 0;      // incoming messages queued
        uint64_t dropped = 0;       // incoming messages dropped (unusable, queue full)
        uint64_t delivered = 0;     // events the filter took
        uint64_t notTaken = 0;      // events the filter left in its batch
        uint64_t deliveries = 0;    // calls of the filter
    };
    Statistics statistics() const;
    std::string lastRefusal() const;
    // Connections made through HXConnectPort that are still open.
    int openConnections() const;

    // Queues an incoming message from `port` as the backend does (tests and benchmarks drive
    // the queue with it).
    void receive(int32_t port, const uint8_t* bytes, size_t length);

private:
    ~CHostMidi();
    void deliveryLoop();
    void refuse(const std::string& reason);
    void tellMonitor(const std::string& line);
    bool findPort(const Z_GUID& id, PortDirection& direction, int32_t& index) const;
    bool openPort(PortDirection direction, int32_t index);
    void closePort(PortDirection direction, int32_t index);

    std::atomic<int> m_references{1};

    // The backend; null after shutdown(). Readers share the lock; shutdown takes it alone.
    mutable std::mutex m_backendMutex;
    std::unique_ptr<CPortBackend> m_backend;

    // Connections by (owner, pair index, direction): the port index and its identity.
    struct Connection {
        int32_t index = 0;
        Z_GUID id;
    };
    using ConnectionKey = std::tuple<IUnknown*, int32_t, int>;
    mutable std::mutex m_connectionMutex;
    std::map<ConnectionKey, Connection> m_connections;
    std::map<std::pair<int, int32_t>, int> m_openCounts;   // (direction, index) -> users

    // Incoming events waiting for the delivery thread, and the filter they go to.
    std::mutex m_pendingMutex;
    std::condition_variable m_pendingChanged;
    std::deque<tagHXEVENT> m_pending;
    IHXEventFilter* m_filter = nullptr;
    bool m_stopping = false;
    uint64_t m_sequence = 0;
    // Held while the filter is called, so that setEventFilter() can wait for a delivery to end.
    std::mutex m_deliveryMutex;
    CHostEventQueue m_queue;
    std::thread m_delivery;

    std::function<void()> m_portsChanged;
    std::mutex m_portsChangedMutex;

    std::mutex m_monitorMutex;
    Monitor m_monitor;

    mutable std::mutex m_statisticsMutex;
    Statistics m_statistics;
    std::string m_lastRefusal;
};

} // namespace KtHost
