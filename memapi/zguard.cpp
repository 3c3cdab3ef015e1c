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

#include <type_traits>

namespace {

// The guards of live memory APIs, each from its post until its event goes or its memory API
// cancels it. Made by a post and freed once empty, so it never outlives the last memory API:
// nothing of it is left when the plug-in unloads this library. A guard it no longer holds (a
// cancelled one, whose event may go with the application after this library's statics) touches
// only the lock, which has nothing to destroy.
constinit QBasicMutex s_waitingLock;
static_assert(std::is_trivially_destructible_v<QBasicMutex>);
constinit QSet<Z_Guard*>* s_waiting = nullptr;

void freeWaitingIfEmpty()
{
    if (s_waiting && s_waiting->isEmpty()) {
        delete s_waiting;
        s_waiting = nullptr;
    }
}

} // namespace

Z_Guard::Z_Guard(QObject* proxyObject, IMemAPI* memory) : m_proxy(proxyObject), m_memory(memory)
{
    // Made on an alerting thread, deleted by the callback on the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    if (!memory)
        return;
    QMutexLocker lock(&s_waitingLock);
    if (!s_waiting)
        s_waiting = new QSet<Z_Guard*>;
    s_waiting->insert(this);
}

Z_Guard::~Z_Guard()
{
    QMutexLocker lock(&s_waitingLock);
    if (s_waiting && s_waiting->remove(this))
        freeWaitingIfEmpty();
}

void Z_Guard::cancelFor(const IMemAPI* memory)
{
    if (!memory)
        return;
    // The callbacks run on the GUI thread: cancelled anywhere else, one could be running.
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() != app->thread())
        qFatal("a memory API goes off the GUI thread, where its queued refreshes run");
    QMutexLocker lock(&s_waitingLock);
    if (!s_waiting)
        return;
    for (auto it = s_waiting->begin(); it != s_waiting->end();) {
        Z_Guard* guard = *it;
        if (guard->m_memory != memory) {
            ++it;
            continue;
        }
        guard->m_memory = nullptr;
        if (auto* proxy = dynamic_cast<TMemProxyBasic*>(guard->m_proxy.data()))
            proxy->addPendingRefreshes(-1);
        guard->m_proxy.clear();
        it = s_waiting->erase(it);
    }
    freeWaitingIfEmpty();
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
