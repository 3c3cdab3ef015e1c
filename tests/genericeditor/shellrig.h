#pragma once
// The shell's main component made through its factory on a copy of the installed definition
// set, with the host's document object to connect it to. Host calls from host threads run on
// worker threads while the test's main thread (the GUI thread) processes events.

#include "compihxinitialise.h"
#include "hostdocument.h"
#include "installedbundle.h"
#include "memapilocker.h"
#include "tinputoutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

inline CFUUIDRef pluginType()
{
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0x09, 0x58, 0xEC, 0xA1, 0x67, 0x09,
                                          0x42, 0x67, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F,
                                          0x6A);
}

inline CFUUIDRef pageType()
{
    return CFUUIDGetConstantUUIDWithBytes(kCFAllocatorDefault, 0xB1, 0x96, 0xB2, 0x8D, 0xBA, 0xB4,
                                          0x10, 0x1A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D,
                                          0x07);
}

// How long a host call of a test may run before the test takes it for hung: a safety net far
// above any run on a busy machine.
constexpr int kHostCallCapMs = 60000;

// A host thread running `call` while the test's main thread (the GUI thread) goes on. `end`
// keeps the GUI thread running `pump` (by default: processing every event) until the call has
// returned, and says whether it did within `capMs`. The thread never outlives what `call` uses:
// past the cap, and when the test leaves without `end`, the GUI thread processes every event
// (whatever the call may wait for) until the call returns, and a call still running a further
// cap later ends the test process, since a thread cannot be stopped from outside.
class HostThread {
public:
    explicit HostThread(std::function<void()> call)
        : m_thread([this, call = std::move(call)] {
            call();
            m_finished = true;
        })
    {
    }
    ~HostThread() { end(); }
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;

    bool end(int capMs = kHostCallCapMs, const std::function<void()>& pump = processAll)
    {
        if (!m_thread.joinable())
            return m_inTime;
        const auto returnedWithin = [this](const std::function<void()>& step, int ms) {
            const QDeadlineTimer deadline(ms);
            while (!m_finished && !deadline.hasExpired())
                step();
            return m_finished.load();
        };
        m_inTime = returnedWithin(pump, capMs);
        if (!m_inTime && !returnedWithin(processAll, kHostCallCapMs))
            qFatal("a host thread's call has not returned: the test ends here, before that "
                   "thread outlives what the call uses");
        m_thread.join();
        return m_inTime;
    }

private:
    static void processAll() { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }

    std::atomic<bool> m_finished{false};
    bool m_inTime = false;
    std::thread m_thread; // last: it starts once the flags exist
};

// Runs `call` on a host thread and keeps the GUI thread processing events until it returns; a
// call that outlasts the cap fails the running test.
inline void onHostThread(const std::function<void()>& call)
{
    HostThread host(call);
    if (!host.end())
        QTest::qFail("a host call did not return within the cap", __FILE__, __LINE__);
}

// Processes events until nothing of the shell is alive beyond `baseline` objects.
inline bool disposalFinished(int baseline)
{
    for (int i = 0; i < 2000 && NS_Shell::liveObjects() > baseline; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return NS_Shell::liveObjects() == baseline;
}

struct ShellRig {
    TInstalledBundle bundle;
    KtHost::CHostDocument* host = new KtHost::CHostDocument;
    CompIHXInitialise* component = nullptr;
    int baseline = NS_Shell::liveObjects();

    ShellRig()
    {
        auto* object = static_cast<IHXInitialise*>(MyFactoryFunction(nullptr, pluginType()));
        component = static_cast<CompIHXInitialise*>(object);
    }
    ~ShellRig()
    {
        if (component) {
            if (component->host())
                component->HXDisconnect();
            component->Release();
            disposalFinished(baseline);
        }
        host->Release();
    }
    ShellRig(const ShellRig&) = delete;
    ShellRig& operator=(const ShellRig&) = delete;

    HRESULT connect()
    {
        ULONG flags = 0;
        return component->HXConnect(host->unknown(), nullptr, kHXInitialiseDocument, 0, &flags);
    }
    // Selects the first port pair's ports as the console does, inside the memory-API lock. The
    // product takes the component lock first and the memory-API lock after it: the pair is
    // looked up (under the component lock) before the memory-API lock is taken.
    void selectPorts(const QUuid& input, const QUuid& output) const
    {
        TInputOutput* pair = component->inputOutput(0);
        const QUuid ids[2] = {input, output};
        TMemAPILocker lock(component->console());
        pair->selectPorts(ids, 0);
    }
    // Hands the component's last reference to the caller's release.
    CompIHXInitialise* take()
    {
        CompIHXInitialise* taken = component;
        component = nullptr;
        return taken;
    }
};
