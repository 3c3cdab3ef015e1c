#pragma once
// Fakes of both sides of the host's MIDI: a port backend that records what the host does with
// it, and the plug-in's event filter that takes every event the way the plug-in does (first
// event, then next events while more follow) and keeps copies of the messages.

#include "hostinterfaces.h"
#include "hostmidi.h"
#include "midievents.h"
#include "portbackend.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

class FakeBackend final : public KtHost::CPortBackend {
public:
    // Two ports each way unless told otherwise.
    FakeBackend()
    {
        m_inputs = {{11, Z_GUID(0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), "In A"},
                    {12, Z_GUID(0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2), "In \xC3\xA9"}};
        m_outputs = {{21, Z_GUID(0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3), "Out A"},
                     {22, Z_GUID(0x22, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4), "Out B"}};
    }

    std::string name() const override { return "fake"; }
    std::vector<KtHost::PortDescription> ports(KtHost::PortDirection direction) const override
    {
        std::lock_guard lock(m_mutex);
        return direction == KtHost::PortDirection::Input ? m_inputs : m_outputs;
    }
    bool openPort(KtHost::PortDirection direction, int32_t index) override
    {
        std::lock_guard lock(m_mutex);
        if (refuseOpen)
            return false;
        ++opens;
        open.insert({int(direction), index});
        return true;
    }
    void closePort(KtHost::PortDirection direction, int32_t index) override
    {
        std::lock_guard lock(m_mutex);
        ++closes;
        open.erase({int(direction), index});
    }
    bool send(int32_t port, const uint8_t* bytes, size_t length) override
    {
        std::lock_guard lock(m_mutex);
        for (const auto& output : m_outputs) {
            if (output.index == port) {
                sent.append(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)));
                sentTo.append(port);
                ++*sentCount;
                if (!sysExAnswer.empty() && m_report && length > 0 && bytes[0] == 0xF0)
                    m_report(sysExAnswer + ": " + KtHost::hexOfMessage(bytes, length));
                return true;
            }
        }
        return false;
    }
    void setReceiver(Receiver receiver) override { m_receiver = std::move(receiver); }
    void setReport(Report report) override
    {
        std::lock_guard lock(m_mutex);
        m_report = std::move(report);
    }
    void setPortsChanged(PortsChanged handler) override { m_portsChanged = std::move(handler); }
    // The backend's ports changed, as its thread would tell.
    void announcePortsChanged()
    {
        if (m_portsChanged)
            m_portsChanged();
    }

    // An incoming message as the backend's thread would hand it on.
    void incoming(int32_t port, const QByteArray& bytes)
    {
        m_receiver(port, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    void removeOutput(int32_t index)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_outputs, [index](const auto& port) { return port.index == index; });
    }
    void removeInput(int32_t index)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_inputs, [index](const auto& port) { return port.index == index; });
    }

    mutable std::mutex m_mutex;
    QList<QByteArray> sent;
    QList<int32_t> sentTo;
    std::set<std::pair<int, int32_t>> open;
    int opens = 0;
    int closes = 0;
    bool refuseOpen = false;
    // Messages sent, kept past the backend's life.
    std::shared_ptr<std::atomic<int>> sentCount = std::make_shared<std::atomic<int>>(0);
    // Not empty: each SysEx sent is answered on the report as an instrument answers, this text
    // followed by ": " and the message's bytes.
    std::string sysExAnswer;

private:
    std::vector<KtHost::PortDescription> m_inputs;
    std::vector<KtHost::PortDescription> m_outputs;
    Receiver m_receiver;
    Report m_report;
    PortsChanged m_portsChanged;
};

// Takes every event of the queue as the plug-in's event filter does: the first event, then the
// next ones while more follow, all MIDI types; `take` gets each and owns its data.
template <class Take>
int takeEventsAsThePlugInDoes(IHXEventQueue* queue, Take take)
{
    bool given = false;
    bool more = false;
    tagHXEVENT event{};
    int taken = 0;
    HRESULT result = queue->HXFirstEvent(&given, &event, &more, kHXEventAllMidi);
    while (result == 0 && given) {
        take(event);
        ++taken;
        if (!more)
            break;
        result = queue->HXNextEvent(&given, &event, &more, kHXEventAllMidi);
    }
    return taken;
}

// The plug-in's event filter, as far as the host sees it.
class RecordingFilter final : public IHXEventFilter {
public:
    struct Taken {
        uint32_t type = 0;
        uint32_t port = 0;
        uint32_t channel = 0;
        uint64_t sequence = 0;
        QByteArray bytes;   // SysEx: the bytes after F0; channel message: the data bytes in place
    };

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IHXEventFilter)) {
            *object = static_cast<IHXEventFilter*>(this);
            AddRef();
            return 0;
        }
        *object = nullptr;
        return static_cast<HRESULT>(0x80000004u);
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }

    HRESULT HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS& status) override
    {
        std::unique_lock lock(m_mutex);
        ++calls;
        threads.insert(std::this_thread::get_id());
        statusFlags = status.flags;
        if (!takeEvents)
            return static_cast<HRESULT>(0x80000008u);
        lock.unlock();
        takeEventsAsThePlugInDoes(queue, [this](tagHXEVENT& event) { keep(event); });
        m_changed.notify_all();
        return 0;
    }
    HRESULT HXGetSupportedTimeFormats(_HXTIME_FORMAT*, _HXTIME_FORMAT*, ULONG*) override { return 0; }
    HRESULT HXSetTimeFormat(_HXTIME_FORMAT) override { return 0; }

    // Waits (without a time limit that a slow machine could miss: 60 s) until `count` events
    // were taken; answers whether they were.
    bool waitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60),
                                  [&] { return int(events.size()) >= count; });
    }
    QList<Taken> taken() const
    {
        std::lock_guard lock(m_mutex);
        return events;
    }
    int callCount() const
    {
        std::lock_guard lock(m_mutex);
        return calls;
    }
    std::set<std::thread::id> callingThreads() const
    {
        std::lock_guard lock(m_mutex);
        return threads;
    }
    uint8_t lastStatusFlags() const
    {
        std::lock_guard lock(m_mutex);
        return statusFlags;
    }
    void setTakeEvents(bool on)
    {
        std::lock_guard lock(m_mutex);
        takeEvents = on;
    }

    std::atomic<int> references{1};

private:
    void keep(tagHXEVENT& event)
    {
        Taken taken{event.type, event.port, event.channel, event.sequence, {}};
        if (event.type == kHXEventSysEx)
            taken.bytes = QByteArray(reinterpret_cast<const char*>(event.data.pointer),
                                     qsizetype(event.dataLength));
        else
            taken.bytes = QByteArray(reinterpret_cast<const char*>(event.data.bytes), 4);
        // The receiver of an incoming event frees its data.
        KtHost::releaseEventData(event);
        std::lock_guard lock(m_mutex);
        events.append(taken);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<Taken> events;
    bool takeEvents = true;
    int calls = 0;
    uint8_t statusFlags = 0;
    std::set<std::thread::id> threads;
};
