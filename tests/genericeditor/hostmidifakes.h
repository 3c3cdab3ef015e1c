#pragma once
// Stand-ins for the host's MIDI side: a host object with port tables and a port connection
// interface, an asynchronous output that records what the plug-in sends, an event queue that
// hands out prepared events, and a count of the incoming event data the plug-in gives back.

#include "compihxeventfilter.h"
#include "guidconversion.h"
#include "hostinterfaces.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

// The reference count of a fake: one reference at creation, deleted by the last release.
template <class Object>
struct FakeReferences {
    std::atomic<int> count{1};
    ULONG add() { return ULONG(++count); }
    ULONG drop(Object* object)
    {
        const int left = --count;
        if (left == 0)
            delete object;
        return ULONG(left);
    }
};

struct FakePort {
    int32_t index;
    QUuid id;
    QString name;
};

struct PortCall {
    int32_t action;
    QUuid port;
    QString name;
    int32_t pairIndex;
};

// The host document as far as MIDI ports go: its enumeration and connection interfaces.
class FakeMidiHost final : public IHXPortEnumeration, public IHXPortConnection {
public:
    QList<FakePort> inputs;
    QList<FakePort> outputs;
    HRESULT connectAnswer = KtResult::Ok;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IHXPortEnumeration))
            *out = static_cast<IHXPortEnumeration*>(this);
        else if (SameIID(iid, kIID_IHXPortConnection))
            *out = static_cast<IHXPortConnection*>(this);
        else {
            *out = nullptr;
            return KtResult::NoInterface;
        }
        AddRef();
        return KtResult::Ok;
    }
    ULONG AddRef() override { return m_references.add(); }
    ULONG Release() override { return m_references.drop(this); }
    IUnknown* unknown() { return static_cast<IHXPortEnumeration*>(this); }

    HRESULT HXPorts(bool output, tagHXPORTDATA* table) override
    {
        const QList<FakePort>& ports = output ? outputs : inputs;
        table->count = uint32_t(ports.size());
        table->entries = ports.isEmpty() ? nullptr
                                         : static_cast<PortTableEntry*>(std::calloc(
                                               size_t(ports.size()), sizeof(PortTableEntry)));
        for (qsizetype i = 0; i < ports.size(); ++i) {
            table->entries[i].index = ports[i].index;
            table->entries[i].id = QUuid2Guid(ports[i].id);
            table->entries[i].name = CreateOLEString(ports[i].name);
        }
        return KtResult::Ok;
    }

    HRESULT HXReserved3() override { return KtResult::Ok; }
    HRESULT HXReserved4() override { return KtResult::Ok; }
    HRESULT HXReserved5() override { return KtResult::Ok; }
    HRESULT HXReserved6() override { return KtResult::Ok; }
    HRESULT HXConnectPort(int32_t action, Z_GUID port, char16_t* name, Z_GUID, IUnknown*,
                          int32_t pairIndex) override
    {
        std::lock_guard lock(m_mutex);
        m_calls.append({action, Guid2QUuid(port), name ? QString::fromUtf16(name) : QString(),
                        pairIndex});
        std::free(name);
        return connectAnswer;
    }
    QList<PortCall> takeCalls()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_calls, {});
    }

private:
    friend struct FakeReferences<FakeMidiHost>;
    ~FakeMidiHost() = default;
    FakeReferences<FakeMidiHost> m_references;
    std::mutex m_mutex;
    QList<PortCall> m_calls;
};

// The host's output: keeps every event sent, with a copy of a SysEx's bytes (the pointer is the
// sender's and only valid during the call).
class RecordingOutput final : public IHXAsyncOutput {
public:
    struct Sent {
        tagHXEVENT event;
        QByteArray sysEx;   // the bytes after F0
    };
    HRESULT answer = KtResult::Ok;

    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (SameIID(iid, kIID_IUnknown)) {
            *out = this;
            AddRef();
            return KtResult::Ok;
        }
        *out = nullptr;
        return KtResult::NoInterface;
    }
    ULONG AddRef() override { return m_references.add(); }
    ULONG Release() override { return m_references.drop(this); }

    HRESULT HXSendEvents(const tagHXEVENT* events, ULONG count) override
    {
        std::lock_guard lock(m_mutex);
        for (ULONG i = 0; i < count; ++i) {
            Sent sent{events[i], {}};
            if (events[i].type == kHXEventSysEx && events[i].data.pointer)
                sent.sysEx = QByteArray(reinterpret_cast<const char*>(events[i].data.pointer),
                                        qsizetype(events[i].dataLength));
            m_sent.push_back(sent);
        }
        return answer;
    }
    std::vector<Sent> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_sent, {});
    }

private:
    friend struct FakeReferences<RecordingOutput>;
    ~RecordingOutput() = default;
    FakeReferences<RecordingOutput> m_references;
    std::mutex m_mutex;
    std::vector<Sent> m_sent;
};

// Counts the incoming event data that the plug-in gives back, and which blocks they were.
struct DataReleaseCount {
    static DataReleaseCount& instance()
    {
        static DataReleaseCount count;
        return count;
    }
    static void release(void* data)
    {
        DataReleaseCount& self = instance();
        {
            std::lock_guard lock(self.mutex);
            self.freed.insert(data);
        }
        ++self.count;
        std::free(data);
    }
    bool wasFreed(const void* data)
    {
        std::lock_guard lock(mutex);
        return freed.contains(const_cast<void*>(data));
    }
    void reset()
    {
        std::lock_guard lock(mutex);
        freed.clear();
        count = 0;
    }
    std::mutex mutex;
    QSet<void*> freed;
    std::atomic<int> count{0};
};

// A SysEx event of a port as the host delivers it: the bytes after F0 in a malloc'ed block.
inline tagHXEVENT sysExEvent(uint32_t port, const QByteArray& afterF0)
{
    tagHXEVENT event;
    std::memset(static_cast<void*>(&event), 0, sizeof event);
    event.type = kHXEventSysEx;
    event.port = port;
    event.dataLength = uint32_t(afterF0.size());
    event.data.pointer = static_cast<uint8_t*>(std::malloc(size_t(std::max<qsizetype>(afterF0.size(), 1))));
    if (!afterF0.isEmpty())
        std::memcpy(event.data.pointer, afterF0.constData(), size_t(afterF0.size()));
    return event;
}

inline tagHXEVENT channelEvent(uint32_t type, uint32_t port, uint32_t channel,
                               std::initializer_list<uint8_t> bytes)
{
    tagHXEVENT event;
    std::memset(static_cast<void*>(&event), 0, sizeof event);
    event.type = type;
    event.port = port;
    event.channel = channel;
    int i = 0;
    for (uint8_t b : bytes)
        event.data.bytes[i++] = b;
    return event;
}

// The host's queue: hands out the events given to it, in order; any left are freed with it.
class FakeEventQueue final : public IHXEventQueue {
public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return KtResult::NoInterface;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    ~FakeEventQueue()
    {
        for (tagHXEVENT& event : m_events)
            HXEventBuffer::releaseEvent(event);
    }
    void add(const tagHXEVENT& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    size_t waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

    HRESULT HXEventCount(ULONG* count) override
    {
        *count = ULONG(waiting());
        return KtResult::Ok;
    }
    HRESULT HXFirstEvent(bool* given, tagHXEVENT* event, bool* more, ULONG mask) override
    {
        return HXNextEvent(given, event, more, mask);
    }
    HRESULT HXNextEvent(bool* given, tagHXEVENT* event, bool* more, ULONG) override
    {
        std::lock_guard lock(m_mutex);
        *given = !m_events.empty();
        if (*given) {
            *event = m_events.front();
            m_events.pop_front();
        }
        *more = !m_events.empty();
        return KtResult::Ok;
    }

private:
    std::mutex m_mutex;
    std::deque<tagHXEVENT> m_events;
};

inline tagHXQSTATUS midiWaiting()
{
    tagHXQSTATUS status{};
    status.flags = kHXQStatusMidiWaiting;
    return status;
}
