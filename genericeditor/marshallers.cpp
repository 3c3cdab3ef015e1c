/*
 * Carries host calls to the GUI thread as records that hold a reference to their target.
 * postEvent() queues a record with the function that unpacks it; that function runs the call there
 * and either deletes the record or marks it done for statusCode() to see. Because a host thread
 * may dispose of a record before its call has begun, event() holds such a deletion back until
 * callEnded(). publish() and takeOver() order the memory between the posting thread and the GUI
 * thread.
 */
#include "marshallers.h"

#include "appserver.h"
#include "compipersiststream.h"
#include "compipropertypage.h"
#include "guithreadcall.h"
#include "marshallevent.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <atomic>
#include <utility>

// The reference taken here keeps the target alive while the record waits in the queue; the
// destructor gives it back.
TSimpleMarshaller::TSimpleMarshaller(IUnknown* target) : m_target(target)
{
    if (m_target)
        m_target->AddRef();
    // Records are made on a host thread and run and deleted on the GUI thread.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

TSimpleMarshaller::~TSimpleMarshaller()
{
    InterlockedExchangeAdd(&m_doneCount, 1);
    IUnknown* target = m_target;
    m_target = nullptr;
    if (target)
        target->Release();
}

int32_t TSimpleMarshaller::statusCode(bool dispose)
{
    int32_t answer = 0;
    // The GUI thread gets Failure at once: waiting here would block the very thread that has to
    // run the call.
    if (NS_Utilities::mainThreadRunning()) {
        answer = KtResult::Failure;
    } else if (!dispose) {
        const qint64 limit = NS_Shell::waitLimit(NS_Shell::TWait::StatusCode).count();
        QElapsedTimer timer;
        timer.start();
        // Adding 0 is an atomic read of the counter, repeated every 10 ms. Any value above zero
        // means done, so it does no harm that more than one place counts it up.
        while (InterlockedExchangeAdd(&m_doneCount, 0) == 0 && timer.elapsed() <= limit)
            NS_Utilities::milisecondDelay(10);
        answer = InterlockedExchangeAdd(&m_doneCount, 0) != 0 ? m_result : 0;
    } else {
        // Disposal does not wait: it takes the result if the call is done, otherwise 0.
        answer = InterlockedExchangeAdd(&m_doneCount, 0) != 0 ? m_result : 0;
    }
    if (dispose) {
        deleteLater();
        publish();
    }
    return answer;
}

void TSimpleMarshaller::releaseWaitCondition()
{
    InterlockedExchangeAdd(&m_doneCount, 1);
}

namespace {
// Released by every posting thread once its record and event are complete, acquired by the GUI
// thread before it touches them.
std::atomic<uint32_t> s_handover{0};
} // namespace

void TSimpleMarshaller::takeOver()
{
    s_handover.load(std::memory_order_acquire);
}

void TSimpleMarshaller::publish()
{
    s_handover.fetch_add(1, std::memory_order_release);
}

bool TSimpleMarshaller::event(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete) {
        takeOver();
        // The posted event still points at this record, so a deletion that arrives before the call
        // has begun is only noted. Returning true keeps QObject from carrying it out.
        if (m_posted && !m_callBegun) {
            m_deletionWaits = true;
            return true;
        }
    }
    return QObject::event(event);
}

void TSimpleMarshaller::callEnded()
{
    // The record may be gone after this, so callEnded() has to be the last use of it.
    if (m_deletionWaits)
        delete this;
}

void TSimpleMarshaller::postEvent(TSimpleMarshaller* record, void (*marshall)(QObject*))
{
    // Set before the event is posted, because event() reads it on the GUI thread to decide whether
    // a deletion must wait.
    record->m_posted = true;
    auto* event = new TMarshallEvent(record, marshall);
    publish();
    QCoreApplication::postEvent(CAppServer::MS(), event);
}

// The rectangle is copied, so the host's own may be gone when the call runs; a null one becomes
// all zeros.
IPropertyPage_Activate_params::IPropertyPage_Activate_params(IUnknown* target, void** window,
                                                             const tagRECT* rectangle)
    : TMarshalledCall(target), m_window(window), m_rectangle(rectangle ? *rectangle : tagRECT{})
{
}

IPropertyPage_Move_params::IPropertyPage_Move_params(IUnknown* target, const tagRECT* rectangle)
    : TMarshalledCall(target), m_rectangle(rectangle ? *rectangle : tagRECT{})
{
}

CompIPropertyPage* IPropertyPage_removeUI_params::target() const
{
    return m_target ? dynamic_cast<CompIPropertyPage*>(m_target) : nullptr;
}

void IPropertyPage_removeUI_params::marshall(QObject* object)
{
    takeOver();
    auto* record = dynamic_cast<IPropertyPage_removeUI_params*>(object);
    if (!record)
        return;
    if (CompIPropertyPage* page = record->target())
        page->removeUI();
    // The record ends with its call, so whoever posted it must not use it afterwards.
    delete record;
}

IPersistStream_Load_params::IPersistStream_Load_params(IUnknown* target, IStream* stream)
    : TSimpleMarshaller(target), m_stream(stream)
{
    if (m_stream)
        m_stream->AddRef();
}

IPersistStream_Load_params::~IPersistStream_Load_params()
{
    if (m_stream)
        m_stream->Release();
}

CompIPersistStream* IPersistStream_Load_params::target() const
{
    return m_target ? dynamic_cast<CompIPersistStream*>(m_target) : nullptr;
}

void IPersistStream_Load_params::marshall(QObject* object)
{
    takeOver();
    auto* record = dynamic_cast<IPersistStream_Load_params*>(object);
    if (!record)
        return;
    record->callBegins();
    // The load may run a nested event loop, which delivers the record's deferred deletion as
    // well: the stream leaves the record with its reference first, and the persistence is held.
    IStream* stream = std::exchange(record->m_stream, nullptr);
    // Becomes null if the record is deleted during the load, which the test after the call relies
    // on.
    QPointer<QObject> alive(record);
    if (CompIPersistStream* persistence = record->target()) {
        // The record's own reference to the persistence goes when the record does; this one lasts
        // until loadOnGuiThread has returned.
        persistence->AddRef();
        persistence->loadOnGuiThread(stream);
        persistence->Release();
    }
    // This reference belongs to the local pointer since the exchange, so it is released whether
    // the record survived or not.
    if (stream)
        stream->Release();
    if (alive) {
        record->releaseWaitCondition();
        record->callEnded();
    }
}
