/*
 * Packs a function pointer, its target and up to three arguments into a Qt event, and runs the
 * call when the dispatcher receives that event. The event type set by each constructor is the only
 * record of the function's signature and of which union member is live, so process() and the
 * destructor both branch on it. Delivery goes from CMarshallDispatcher::event() to process(), and
 * owned arguments are freed when the event is destroyed.
 */
#include "marshallevent.h"

#include "appserver.h"
#include "threadannotations.h"

#include <QString>

namespace {

// Every function type converts to and from void (*)() without loss.
template <typename Fn>
void (*erase(Fn fn))()
{
    return reinterpret_cast<void (*)()>(fn);
}

// Fn must be the exact type that erase() was given, since calling through another signature is
// undefined.
template <typename Fn>
Fn restore(void (*fn)())
{
    return reinterpret_cast<Fn>(fn);
}

} // namespace

TMarshallEvent::TMarshallEvent(QObject* target, PlainFn fn)
    : QEvent(QEvent::Type(Plain)), m_function(erase(fn))
{
    setTarget(target);
    ktHandOver(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, IntFn fn, int arg)
    : QEvent(QEvent::Type(WithInt)), m_function(erase(fn))
{
    setTarget(target);
    m_arg1.i = arg;
    ktHandOver(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, UIntFn fn, unsigned int arg)
    : QEvent(QEvent::Type(WithUInt)), m_function(erase(fn))
{
    setTarget(target);
    m_arg1.u = arg;
    ktHandOver(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, ObjectFn fn, QObject* second)
    : QEvent(QEvent::Type(WithObject)), m_function(erase(fn))
{
    setTarget(target);
    // The second object is always watched, whatever its classes.
    m_arg1.object = new QPointer<QObject>(second);
    ktHandOver(this);
}

TMarshallEvent::TMarshallEvent(QObject* target, ThreeIntFn fn, int arg1, int arg2, int arg3)
    : QEvent(QEvent::Type(WithThreeInts)), m_function(erase(fn)), m_arg2(arg2), m_arg3(arg3)
{
    setTarget(target);
    m_arg1.i = arg1;
    ktHandOver(this);
}

// Takes ownership of text, which must come from new because the destructor deletes it.
TMarshallEvent::TMarshallEvent(QObject* target, StringFn fn, QString* text)
    : QEvent(QEvent::Type(WithString)), m_function(erase(fn))
{
    setTarget(target);
    m_arg1.text = text;
    ktHandOver(this);
}

TMarshallEvent::~TMarshallEvent()
{
    // Runs for undelivered events too, so an owned argument is freed even if process() was never
    // called.
    if (type() == QEvent::Type(WithObject)) {
        delete m_arg1.object;
        m_arg1.object = nullptr;
    } else if (type() == QEvent::Type(WithString)) {
        delete m_arg1.text;
        m_arg1.text = nullptr;
    }
}

void TMarshallEvent::setTarget(QObject* target)
{
    if (target && dynamic_cast<IWithoutProtection*>(target)) {
        m_plainTarget = target;
    } else {
        // The plain pointer stays null here, which sends process() to the watched one.
        m_plainTarget = nullptr;
        m_watchedTarget = target;
    }
}

void TMarshallEvent::process()
{
    // A watched target that has been destroyed reads as null, and the function is still called, so
    // it must accept null.
    QObject* target = m_plainTarget ? m_plainTarget : m_watchedTarget.data();
    if (!m_function)
        return;
    switch (int(type())) {
    case Plain:
        restore<PlainFn>(m_function)(target);
        break;
    case WithInt:
        restore<IntFn>(m_function)(target, m_arg1.i);
        break;
    case WithUInt:
        restore<UIntFn>(m_function)(target, m_arg1.u);
        break;
    case WithObject:
        restore<ObjectFn>(m_function)(target, m_arg1.object ? m_arg1.object->data() : nullptr);
        break;
    case WithThreeInts:
        restore<ThreeIntFn>(m_function)(target, m_arg1.i, m_arg2, m_arg3);
        break;
    case WithString:
        // The string is only lent for the call: the function must neither delete it nor keep the
        // pointer.
        restore<StringFn>(m_function)(target, m_arg1.text);
        break;
    default:
        break;
    }
}

CMarshallDispatcher::CMarshallDispatcher()
    : QObject(nullptr)
{
}

CMarshallDispatcher::~CMarshallDispatcher() = default;

bool CMarshallDispatcher::event(QEvent* e)
{
    if (!e)
        return false;
    ktHandedOver(e);
    const int type = int(e->type());
    // The range test relies on the enum values being consecutive, 1256 to 1261.
    if (type >= TMarshallEvent::Plain && type <= TMarshallEvent::WithString) {
        // A plain event that only borrows one of these numbers runs nothing.
        if (auto* marshalled = dynamic_cast<TMarshallEvent*>(e))
            marshalled->process();
        return false;
    }
    return true; // the dispatcher handles nothing else
}

void release_marshalling_object()
{
    // Clearing the pointer lets a later CAppServer create a new dispatcher and register this
    // routine again.
    if (CAppServer::s_marshallDispatcher) {
        delete CAppServer::s_marshallDispatcher;
        CAppServer::s_marshallDispatcher = nullptr;
    }
}
