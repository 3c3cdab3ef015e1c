#include "zguard.h"

#include "appserver.h"
#include "imemapi.h"
#include "marshallevent.h"
#include "memproxy.h"
#include "resultcodes.h"

#include <QCoreApplication>
#include <QThread>

Z_Guard::Z_Guard(QObject* proxyObject, IMemAPI* memory) : m_proxy(proxyObject), m_memory(memory)
{
    // Made on an alerting thread, deleted by the callback on the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

Z_Guard::~Z_Guard() = default;

namespace {

// Runs on the GUI thread with the event's target; a target that went away arrives as null.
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
