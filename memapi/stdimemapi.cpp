/*
 * Keeps the state that memory APIs share and answers the calls an implementation does not supply,
 * many of them with NotImplemented. Registering finds or makes the observer for a key and connects
 * its trigger signal to the proxy's process slot, so that one observer serves the proxies
 * registered under its key. The recursive lock guards the observers, the editor associations, the
 * closing-down flag and the suspend count. initialize() creates that lock and terminate() deletes
 * it, so direct locking through MAPI_lock() is valid only between the two.
 */
#include "stdimemapi.h"

#include "iprefsquery.h"
#include "memproxybasic.h"
#include "observerproxy.h"
#include "resultcodes.h"
#include "zguard.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QRecursiveMutex>
#include <QThread>
#include <QTimer>

namespace {

// Takes the memory-API lock when it exists; before initialize() and after terminate() the
// operations that use it run unlocked.
class TLockIfPresent {
public:
    // Keeps its own copy of the pointer, so the destructor unlocks exactly the mutex that the
    // constructor locked.
    explicit TLockIfPresent(QRecursiveMutex* mutex) : m_mutex(mutex)
    {
        if (m_mutex)
            m_mutex->lock();
    }
    ~TLockIfPresent()
    {
        if (m_mutex)
            m_mutex->unlock();
    }
    // A copy would unlock the same mutex a second time.
    TLockIfPresent(const TLockIfPresent&) = delete;
    TLockIfPresent& operator=(const TLockIfPresent&) = delete;

private:
    QRecursiveMutex* m_mutex;
};

// Associations are keyed by the decimal address and index, e.g. "12;3;0;1".
QString associationKey(short element, short param, short channel, int index)
{
    // The separators keep keys apart: without them element 1, param 23 and element 12, param 3
    // would both begin with "123".
    return QStringLiteral("%1;%2;%3;%4").arg(element).arg(param).arg(channel).arg(index);
}

// Qt looks these signatures up as text at run time. Connecting and disconnecting share them, so
// that a disconnect matches what was connected.
const char* const kTriggerSignal = SIGNAL(trigger(const quint8*, int, quint32));
const char* const kProcessSlot = SLOT(process(const quint8*, int, quint32));

void setError(long* error, long code)
{
    if (error)
        *error = code;
}

} // namespace

StdIMemAPI::StdIMemAPI()
{
    m_observers.reserve(17);
}

// Refreshes stop before the observers are deleted. This also works after terminate(), because
// setting the closing-down flag takes the lock only if there is one. The lock and the document
// object are not freed here; terminate() does that.
StdIMemAPI::~StdIMemAPI()
{
    stopRefreshes();
    m_editorAssociations.clear();
    m_workspace.clear();
    // Deletes the observers, which drops their connections to proxies; clear() then removes the
    // dangling pointers.
    qDeleteAll(m_observers);
    m_observers.clear();
}

// The flag comes before the cancelling: the other way round, a post could slip in between and stay
// queued. A second call finds no guards left to cancel.
void StdIMemAPI::stopRefreshes()
{
    // A post checks the flag under the memory-API lock: nothing is posted once it is set.
    MAPI_closingDown(true);
    // Refreshes posted for this memory API and still waiting in the GUI thread's queue would
    // lock it when they run.
    Z_Guard::cancelFor(this);
}

// Puts the state back to its starting values; observers and editor associations are left as they
// are. The document object pointer is reset too, so an implementation has to assign m_qself after
// this call.
long StdIMemAPI::initialize()
{
    m_lock = new QRecursiveMutex;
    m_qself = nullptr;
    m_blinkTimer = nullptr;
    m_taskObject = nullptr;
    m_ioProxy = nullptr;
    m_prefs = nullptr;
    m_cs = nullptr;
    m_consoleId = 0;
    m_closingDown = false;
    m_ignoreIntermediateChanges = false;
    m_blinkState = false;
    m_online = 1;
    m_suspendCount = 0;
    m_workspace.clear();
    return KtResult::Ok;
}

// Each member is nulled before its object is deleted, so code that runs during the deletion sees
// null, and a second call does nothing. No thread may hold the lock at this point, since
// destroying a locked mutex is undefined. The document object goes after the lock, so its
// destructor must not call MAPI_lock().
long StdIMemAPI::terminate()
{
    if (QRecursiveMutex* lock = m_lock) {
        m_lock = nullptr;
        delete lock;
    }
    if (QObject* face = m_qself) {
        m_qself = nullptr;
        m_blinkTimer = nullptr; // a child of the face
        delete face;
    }
    return KtResult::Ok;
}

// ---- stubs of the optional families -------------------------------------------------------

long StdIMemAPI::MAPI_stringList(int, QStringList*) const { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_forceRecursiveUpdate(QWidget*) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_registerWindowControl(const char*, const QUuid&, int)
{
    return KtResult::NotImplemented;
}
long StdIMemAPI::MAPI_sendWindowControl(const char*, unsigned short)
{
    return KtResult::NotImplemented;
}
long StdIMemAPI::MAPI_performUndoRedo(bool) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_save4undo(TMemProxy*) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_pushUndoObject(QBuffer*) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_flushUndoBuffers() { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_recallFeatureSet(unsigned long*, unsigned short**, unsigned long*, bool*,
                                       unsigned long*)
{
    return KtResult::NotImplemented;
}
long StdIMemAPI::MAPI_saveIStream(IStream*) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_loadIStream(IStream*) { return KtResult::NotImplemented; }
long StdIMemAPI::MAPI_setKV208FromInpatch(short, short, short, int)
{
    return KtResult::NotImplemented;
}
long StdIMemAPI::MAPI_reqMeterData(bool, TMemProxyBasic*, short, short, short) const
{
    return KtResult::NotImplemented;
}
long StdIMemAPI::MAPI_reqTimeCodeCounter(bool, TMemProxyBasic*) const
{
    return KtResult::NotImplemented;
}

// The return value here is data, not a result code, so the failure is reported only through error,
// which may be null.
int StdIMemAPI::MAPI_getKV208FromInpatch(short, short, short, bool*, TSingleBaseAddress*,
                                         long* error)
{
    setError(error, KtResult::NotImplemented);
    return 0;
}

int StdIMemAPI::MAPI_meterTable(int, int&, long* error) const
{
    setError(error, KtResult::NotImplemented);
    return 0;
}

void* StdIMemAPI::MAPI_fsNotifier(long* error) const
{
    setError(error, KtResult::NotImplemented);
    return nullptr;
}

// ---- plain base behaviour -----------------------------------------------------------------

long StdIMemAPI::MAPI_translateErrorCode(long code, QString* text)
{
    // The cast keeps the low 32 bits without a sign: 26 becomes "error code:0x1a" and -1 becomes
    // "error code:0xffffffff".
    if (!text)
        return KtResult::Failure;
    *text = QStringLiteral("error code:0x%1").arg(quint32(code), 0, 16);
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_totalRecall(void*, bool, unsigned int, IHXClientProgressHandler*,
                                  long* error)
{
    setError(error, KtResult::Failure);
    return KtResult::Failure;
}

void StdIMemAPI::MAPI_cancelRecall() {}

// Answers a yes/no question with a result code: Ok means yes, Failure means no. Callers have to
// compare with KtResult::Ok.
long StdIMemAPI::MAPI_ignoreIntermediateChanges() const
{
    return m_ignoreIntermediateChanges ? KtResult::Ok : KtResult::Failure;
}

long StdIMemAPI::MAPI_setIgnoreIntermediateChanges(bool ignore) const
{
    m_ignoreIntermediateChanges = ignore;
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_closingDown(bool set) const
{
    // Passing false only asks; it does not clear the flag, which initialize() does.
    // MAPI_postObserverEvent() holds the same lock from its check to its post, so a post is either
    // queued before the flag is set or not made.
    TLockIfPresent lock(m_lock);
    if (set)
        m_closingDown = true;
    return m_closingDown ? KtResult::Ok : KtResult::Failure;
}

QObject* StdIMemAPI::MAPI_qself() const { return m_qself; }
int StdIMemAPI::MAPI_online() const { return m_online; }

long StdIMemAPI::MAPI_setOnline(unsigned int online)
{
    m_online = int32_t(online);
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_serviceFrequentTasks() { return KtResult::Ok; }
long StdIMemAPI::MAPI_HXNotify(const tagHXMSG&) { return 1; }
long StdIMemAPI::MAPI_saveViaStream(QDataStream&) { return KtResult::Failure; }
long StdIMemAPI::MAPI_loadViaStream(QDataStream&) { return KtResult::Failure; }
long StdIMemAPI::MAPI_setPortsFromPreferences() { return KtResult::Ok; }
long StdIMemAPI::MAPI_uiEvent(unsigned int) { return KtResult::Ok; }

// Both outputs are filled in despite the Failure result, so a caller that ignores the result still
// has a visible, enabled control.
long StdIMemAPI::MAPI_getIndParamEditState(short, short, short, bool& visible, bool& enabled)
{
    visible = true;
    enabled = true;
    return KtResult::Failure;
}

// The port number is dropped: bytes take the same path whichever port they came from.
long StdIMemAPI::MAPI_readMIDIFromPort(int, const void* bytes, int length, bool a, bool b)
{
    return MAPI_readMIDI(bytes, length, a, b);
}

// ---- observers ------------------------------------------------------------------------------

long StdIMemAPI::MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int key,
                                       TObserverProxy* observer)
{
    // Held from the lookup to the insert, so two threads registering the same key cannot both
    // create an observer. The lookup locks again inside, which is why the mutex must be recursive.
    TLockIfPresent lock(m_lock);
    // Nothing is registered while closing down, yet the caller gets Ok.
    if (MAPI_closingDown(false) == KtResult::Ok)
        return KtResult::Ok;

    TObserverProxy* existing = MAPI_findObserver(key, nullptr);
    if (!existing) {
        // The passed observer is used only if the key is new; otherwise it is ignored and stays
        // with the caller. Once inserted it belongs to the dictionary. The thread test below is
        // needed because Qt lets an object be pushed to another thread only from the thread it
        // lives in.
        existing = observer ? observer : new TObserverProxy;
        // Alerts reach it from any thread by direct call; it belongs to the GUI thread.
        if (QCoreApplication* app = QCoreApplication::instance();
            app && existing->thread() == QThread::currentThread() &&
            existing->thread() != app->thread())
            existing->moveToThread(app->thread());
        m_observers.insert(key, existing);
    }

    // Connected on every call: a proxy registered twice is triggered twice.
    if (QObject* target = proxy ? proxy->proxyObject() : nullptr)
        QObject::connect(existing, kTriggerSignal, target, kProcessSlot, Qt::DirectConnection);
    return KtResult::Ok;
}

// Cuts the link to this proxy but keeps the observer for other proxies and later registrations.
// One call undoes repeated registrations, because Qt's disconnect removes all duplicates of a
// connection. An unknown key or a null proxy still gives Ok.
long StdIMemAPI::MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key)
{
    TLockIfPresent lock(m_lock);
    TObserverProxy* observer = MAPI_findObserver(key, nullptr);
    if (observer && proxy) {
        if (QObject* target = proxy->proxyObject())
            QObject::disconnect(observer, kTriggerSignal, target, kProcessSlot);
    }
    // Once removed from the dictionary, the observer is no longer deleted by the destructor.
    if (key == kDetachedObserverKey)
        m_observers.remove(key); // taken out, not deleted
    return KtResult::Ok;
}

// A missing key is no error: error is set to Ok and the result is null, so test the pointer. The
// lock is released before returning; a caller that goes on to change the entry holds it around the
// call, as registering does.
TObserverProxy* StdIMemAPI::MAPI_findObserver(unsigned int key, long* error) const
{
    setError(error, KtResult::Ok);
    MAPI_lock(true);
    TObserverProxy* observer = m_observers.value(key, nullptr);
    MAPI_lock(false);
    return observer;
}

// ---- lock and suspension ------------------------------------------------------------------

long StdIMemAPI::MAPI_lock(bool lock) const
{
    // Uses m_lock without a null test, so initialize() must have run. The mutex counts its depth:
    // two calls with true need two with false, on the same thread.
    if (lock)
        m_lock->lock();
    else
        m_lock->unlock();
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_tryLock() const
{
    // After Ok the caller holds the lock and must release it with MAPI_lock(false); after Failure
    // it must not.
    return m_lock->tryLock() ? KtResult::Ok : KtResult::Failure;
}

long StdIMemAPI::MAPI_suspendNotifications(bool suspend) const
{
    TLockIfPresent lock(m_lock);
    // Suspensions nest: two suspends and one resume leave 1, which is still suspended, and the
    // second resume gives 0. Calls must pair up, because an extra resume leaves -1 and the next
    // suspend then only reaches 0.
    m_suspendCount += suspend ? 1 : -1;
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_suspended() const
{
    TLockIfPresent lock(m_lock);
    return m_suspendCount > 0 ? KtResult::Ok : KtResult::Failure;
}

// Goes through the virtual MAPI_suspended(), so an override of that changes this answer as well.
long StdIMemAPI::MAPI_blocked() const { return MAPI_suspended(); }

// ---- shell objects --------------------------------------------------------------------------

long StdIMemAPI::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                                IClientServices* services)
{
    // There is one port pair, index 0, as MAPI_ioProxy() and MAPI_proxiesNeeded() also assume.
    // Other indexes change nothing. The pointers are stored without taking ownership.
    if (index != 0)
        return KtResult::InvalidArgument;
    m_ioProxy = proxy;
    m_prefs = prefs;
    m_cs = services;
    m_consoleId = 0;
    if (prefs) {
        // The low byte is taken first and the range checked after: 5 stays 5, 9 becomes 0, and 259
        // becomes 3. Without preferences the id stays 0.
        const quint8 id = quint8(prefs->getProperty(0).toInt() & 0xFF);
        m_consoleId = id > 7 ? 0 : id;
    }
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_setWorkspace(QMdiArea* workspace)
{
    m_workspace = workspace;
    return KtResult::Ok;
}

QMdiArea* StdIMemAPI::MAPI_workspace(long* error) const
{
    // The guarded pointer turns null when the workspace is destroyed, so a workspace never set and
    // one already gone both give null and Failure.
    QMdiArea* workspace = qobject_cast<QMdiArea*>(m_workspace.data());
    setError(error, workspace ? KtResult::Ok : KtResult::Failure);
    return workspace;
}

TMIDIProxyInOut* StdIMemAPI::MAPI_ioProxy(int index) const
{
    return index == 0 ? m_ioProxy : nullptr;
}

int StdIMemAPI::MAPI_proxiesNeeded() const { return 1; }
IClientServices* StdIMemAPI::MAPI_cs() const { return m_cs; }
IPrefsQuery* StdIMemAPI::MAPI_prefs() const { return m_prefs; }

// ---- editor associations --------------------------------------------------------------------

long StdIMemAPI::MAPI_associateEditor(short element, short param, short channel, int index,
                                      const QUuid& module, int editor)
{
    const QString key = associationKey(element, param, channel, index);
    MAPI_lock(true);
    // Replaces an earlier association of the same address and index.
    m_editorAssociations.insert(key, TEditorAssociation{module, editor});
    MAPI_lock(false);
    return KtResult::Ok;
}

long StdIMemAPI::MAPI_getAssociatedEditor(short element, short param, short channel, int index,
                                          QUuid& module, int& editor)
{
    const QString key = associationKey(element, param, channel, index);
    MAPI_lock(true);
    const auto found = m_editorAssociations.constFind(key);
    // The values are copied out while the lock is held, since the iterator must not be used once
    // another thread can insert. A miss also returns Ok; it shows as a null module and editor 0.
    if (found != m_editorAssociations.constEnd()) {
        module = found->module;
        editor = found->editor;
    } else {
        module = QUuid();
        editor = 0;
    }
    MAPI_lock(false);
    return KtResult::Ok;
}

// ---- connections by name --------------------------------------------------------------------

QTimer* StdIMemAPI::MAPI_blinkingTimer(bool* state, long* error) const
{
    setError(error, KtResult::Ok);
    // Made on first request as a child of the document object, so m_qself must already be set and
    // the call must come on that object's thread. terminate() deletes it along with its parent.
    if (!m_blinkTimer) {
        m_blinkTimer = new QTimer(m_qself);
        m_blinkTimer->start(512);
        // The document object may lack the slot; the timer then runs without effect.
        QObject::connect(m_blinkTimer, SIGNAL(timeout()), m_qself,
                         SLOT(toggleBlinkOnOffState()));
    }
    // The caller gets the state as it is at this moment, not a live link; null is accepted.
    if (state)
        *state = m_blinkState;
    return m_blinkTimer;
}

// Qt 3 delivered these signals in the emitting thread; receivers rely on it (bulk progress
// from the MIDI input thread is marshalled by the receiver itself).
long StdIMemAPI::connectByName(QObject* sender, const char* signal, QObject* receiver,
                               const char* slot, bool connect) const
{
    // Both strings must come from the SIGNAL() and SLOT() macros. Failure means that Qt refused
    // the connection, for example for an unknown signature or a null object, or that there was
    // nothing to disconnect.
    TLockIfPresent lock(m_lock);
    const bool ok = connect ? bool(QObject::connect(sender, signal, receiver, slot,
                                                    Qt::DirectConnection))
                            : QObject::disconnect(sender, signal, receiver, slot);
    return ok ? KtResult::Ok : KtResult::Failure;
}

long StdIMemAPI::MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                 bool connect) const
{
    // The document object is the sender here; MAPI_slotSignal() is the mirror case, with the
    // document object receiving.
    return connectByName(m_qself, signal, receiver, slot, connect);
}

long StdIMemAPI::MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                                 bool connect) const
{
    return connectByName(sender, signal, m_qself, slot, connect);
}
