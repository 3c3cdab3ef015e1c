/*
 * Hands a function to the GUI thread and blocks the calling thread until it has run or was dropped
 * at the limit. runOnGuiThread posts a carrier to the dispatcher; run(), on the GUI side, takes
 * the shared call out of the carrier, does the work and wakes the waiter. The state, guarded by
 * the call's mutex, settles between the two threads whether the work starts or is dropped.
 */
#include "guithreadcall.h"

#include "appserver.h"
#include "marshallevent.h"
#include "utilities.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace NS_Shell {

namespace {

std::atomic<double> s_timeScale{1.0};

// One piece of work on its way to the GUI thread, shared by the waiting thread and the carrier.
struct TGuiCall {
    enum State { Pending, Running, Finished, Dropped };

    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable changed;
    State state = Pending;
};

// The event target that carries a call; it lives on the GUI thread.
class TGuiCallCarrier : public QObject {
public:
    explicit TGuiCallCarrier(std::shared_ptr<TGuiCall> call) : m_call(std::move(call))
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            moveToThread(app->thread());
    }

    static void run(QObject* target)
    {
        auto* carrier = static_cast<TGuiCallCarrier*>(target);
        if (!carrier)
            return;
        // The shared pointer leaves the carrier before the delete, so the call stays alive even if
        // the waiter has given up and let go of its own reference.
        const std::shared_ptr<TGuiCall> call = std::move(carrier->m_call);
        delete carrier;
        {
            std::lock_guard lock(call->mutex);
            if (call->state != TGuiCall::Pending)
                return;
            call->state = TGuiCall::Running;
        }
        // Runs without the mutex: the waiter needs it to wake at its limit and see that the work
        // is Running.
        call->work();
        {
            std::lock_guard lock(call->mutex);
            call->state = TGuiCall::Finished;
        }
        call->changed.notify_all();
    }

private:
    std::shared_ptr<TGuiCall> m_call;
};

} // namespace

std::chrono::milliseconds waitLimit(TWait wait)
{
    int base = 4000;
    if (wait == TWait::StatusCode)
        base = 60000;
    // With a scale of 0.01 the base of 4000 gives 40 ms; a fraction of a millisecond is cut off.
    return std::chrono::milliseconds(qint64(base * s_timeScale.load()));
}

void setTimeScale(double scale)
{
    s_timeScale.store(scale);
}

bool runOnGuiThread(const std::function<void()>& work, std::chrono::milliseconds limit)
{
    if (NS_Utilities::mainThreadRunning() || !QCoreApplication::instance() || !CAppServer::MS()) {
        work();
        return true;
    }
    auto call = std::make_shared<TGuiCall>();
    call->work = work;
    QCoreApplication::postEvent(CAppServer::MS(),
                                new TMarshallEvent(new TGuiCallCarrier(call), &TGuiCallCarrier::run));
    std::unique_lock lock(call->mutex);
    if (call->changed.wait_for(lock, limit, [&] { return call->state == TGuiCall::Finished; }))
        return true;
    // wait_for comes back with the mutex held, so run() cannot go from Pending to Running between
    // this test and the drop.
    if (call->state == TGuiCall::Pending) {
        call->state = TGuiCall::Dropped;
        return false;
    }
    call->changed.wait(lock, [&] { return call->state == TGuiCall::Finished; });
    return true;
}

} // namespace NS_Shell
