#include "zguard.h"

#include "appserver.h"
#include "imemapi.h"
#include "marshallevent.h"
#include "memproxy.h"
#include "resultcodes.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <QThread>

namespace {

// Every guard from its post to its end, for a memory API that goes away while its refreshes
// wait. Made once and kept for the process's life: a refresh left in the queue may go with the
// application, after the statics.
struct TLiveGuards {
    QMutex mutex;
    QSet<Z_Guard*> guards;
};

TLiveGuards& liveGuards()
{
    static auto* const live = new TLiveGuards;
    return *live;
}

} // namespace

Z_Guard::Z_Guard(QObject* proxyObject, IMemAPI* memory) : m_proxy(proxyObject), m_memory(memory)
{
    // Made on an alerting thread, deleted by the callback on the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    TLiveGuards& live = liveGuards();
    QMutexLocker lock(&live.mutex);
    live.guards.insert(this);
}

Z_Guard::~Z_Guard()
{
    TLiveGuards& live = liveGuards();
    QMutexLocker lock(&live.mutex);
    live.guards.remove(this);
}

void Z_Guard::cancelFor(const IMemAPI* memory)
{
    if (!memory)
        return;
    TLiveGuards& live = liveGuards();
    QMutexLocker lock(&live.mutex);
    for (Z_Guard* guard : std::as_const(live.guards)) {
        if (guard->m_memory != memory)
            continue;
        guard->m_memory = nullptr;
        if (auto* proxy = dynamic_cast<TMemProxyBasic*>(guard->m_proxy.data()))
            proxy->addPendingRefreshes(-1);
        guard->m_proxy.clear();
    }
}

namespace {

// Runs on the GUI thread with the event's target; a target that went away arrives as null, and
// a refresh its memory API cancelled holds neither memory API nor proxy.
void observerRefreshCallback(QObject* target)
{
    auto* guard = dynamic_cast<Z_Guard*>(target);
    if (!guard)
        return;
    IMemAPI* memory = guard->memory();
    if (memory)
        memory->MAPI_lock(true);
    if (auto* proxy = dynamic_cast<TMemProxyBasic*>(guard->proxyObject())) {
        proxy->process(nullptr, 0, 0);
        proxy->addPendingRefreshes(-1);
    }
    if (memory) {
        memory->MAPI_lock(false);
        memory->MAPI_serviceFrequentTasks();
    }
}

// The refresh event owns its guard: a refresh never delivered (the dispatcher or the
// application went first) frees it as well as one that ran.
class TObserverRefreshEvent final : public TMarshallEvent {
public:
    explicit TObserverRefreshEvent(Z_Guard* guard)
        : TMarshallEvent(guard, &observerRefreshCallback), m_guard(guard)
    {
    }
    ~TObserverRefreshEvent() override { delete m_guard; }

private:
    Z_Guard* m_guard;
};

} // namespace

long MAPI_postObserverEvent(IMemAPI* memory, TMemProxyBasic* proxy)
{
    if (!memory || !proxy)
        return KtResult::Ok;
    memory->MAPI_lock(true);
    // Without a dispatcher nothing would ever run the refresh, so the gate is not raised.
    CMarshallDispatcher* dispatcher = CAppServer::MS();
    if (dispatcher && memory->MAPI_closingDown(false) != KtResult::Ok &&
        proxy->pendingRefreshes() <= 0) {
        proxy->addPendingRefreshes(1);
        auto* guard = new Z_Guard(proxy->proxyObject(), proxy->memAPI());
        QCoreApplication::postEvent(dispatcher, new TObserverRefreshEvent(guard));
    }
    memory->MAPI_lock(false);
    return KtResult::Ok;
}
