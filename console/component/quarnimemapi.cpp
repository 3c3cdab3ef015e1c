/*
 * Turns calls on the memory API into work on the synth memory, the document object, the task
 * thread and the port pairs. A console comes from the process-wide factory and lives by its
 * reference count. An edit enters through MAPI_setIndParam, is written to the synth memory and
 * reaches the observers through trigerMemAPITask; MAPI_assignServer binds a tree of widgets to
 * parameter addresses, and MAPI_associate connects the ports. The synth memory is shared between
 * threads, so the bridges to it take the recursive memory-API lock and give a fallback answer when
 * the pointer is null.
 */
#include "quarnimemapi.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "appserver.h"
#include "consolepreferences.h"
#include "corefoundation.h"
#include "iprefsquery.h"
#include "lookuputility.h"
#include "marshallevent.h"
#include "memapilocker.h"
#include "memproxy.h"
#include "modulepath.h"
#include "namedaddress.h"
#include "observerproxy.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "quarnmemapitask.h"
#include "recalllogic.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "tmidiproxyinout.h"

#include <QCoreApplication>
#include <QLocale>
#include <QThread>
#include <QTranslator>
#include <QWidget>

namespace {

// Display tables of MAPI_getDisplayStringForValue.
enum DisplayTable {
    kParameterName = 1,
    kVoiceName = 2,
    kBulkReceiveName = 3,
    kBulkSendName = 4,
    kBankName = 5,
    kVoiceShortName = 6,
    kVoiceNameOfBank = 7,
};

// Callers inside the component pass null when they don't want the code, as trigerMemAPITask does.
void setError(long* error, long code)
{
    if (error)
        *error = code;
}

// Runs when the event posted by MAPI_uiEvent is delivered. The cast yields null for a null target
// or another type, and the event is then dropped.
void deliverUiEvent(QObject* target, unsigned int event)
{
    if (auto* document = qobject_cast<QuarnIMemAPIQObject*>(target))
        document->uiEvent(event);
}

// Visits the children of `object` (in the order of its child list) before the object itself,
// running `step` on every parameter proxy with its silent count raised, so that a refresh the
// step causes is not written back.
template <typename Step>
void walkProxies(QObject* object, const Step& step)
{
    // The loop runs over a copy of the child list, so a step that adds children doesn't upset the
    // iteration; the new ones are not visited.
    const QObjectList children = object->children();
    for (QObject* child : children)
        walkProxies(child, step);
    // The cast goes from QObject across to the proxy base, so plain containers are walked through
    // without a step being run on them.
    if (auto* proxy = dynamic_cast<TMemProxy*>(object)) {
        TMemSilentHelper silent(proxy->silentCount(), 0);
        step(object, proxy);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Factory

QuarnMemAPIFactory* QuarnMemAPIFactory::s_instance = nullptr;

// Components are made and released on several host threads: taking the instance and letting
// go of its last reference are one step each under this lock.
static std::mutex& factoryLock()
{
    // A function-local static is built on first use, and the language makes that construction
    // thread-safe, so the lock is ready however early obtain() is called.
    static std::mutex lock;
    return lock;
}

QuarnMemAPIFactory* QuarnMemAPIFactory::obtain()
{
    // The null test and AddRef must stay under one lock: otherwise another thread's Release could
    // take the count from 1 to 0 between them and delete the instance handed out here. A new
    // factory starts with count 1, so the creating branch adds nothing.
    std::lock_guard lock(factoryLock());
    if (!s_instance)
        s_instance = new QuarnMemAPIFactory;
    else
        s_instance->AddRef();
    return s_instance;
}

QuarnMemAPIFactory::~QuarnMemAPIFactory() = default;

HRESULT QuarnMemAPIFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return KtResult::NoInterface;
    *object = nullptr;
    // Each successful query builds a separate console. Its count starts at 1 and that reference
    // belongs to the caller, so no AddRef follows. The result pointer is already null when the
    // identifier doesn't match.
    if (!SameIID(iid, kIID_IMemAPI))
        return KtResult::NoInterface;
    *object = static_cast<IMemAPI*>(new QuarnIMemAPI(nullptr, Z_GUID(), false));
    return KtResult::Ok;
}

ULONG QuarnMemAPIFactory::AddRef()
{
    // InterlockedExchangeAdd gives back the value before the addition, hence the + 1: with an old
    // count of 1 the answer is 2.
    return static_cast<ULONG>(InterlockedExchangeAdd(&m_refCount, 1) + 1);
}

ULONG QuarnMemAPIFactory::Release()
{
    // Kept in a local because it is still needed for the return value after the object is deleted.
    int32_t count;
    {
        std::lock_guard lock(factoryLock());
        count = InterlockedExchangeAdd(&m_refCount, -1) - 1;
        // Cleared in the same hold as the decrement, so a later obtain() finds null and builds a
        // new factory instead of reviving one about to be deleted.
        if (count == 0 && s_instance == this)
            s_instance = nullptr;
    }
    // The deletion happens outside the lock; by now no caller can get this instance from obtain().
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

IUnknown* MemAPI_Factory()
{
    return QuarnMemAPIFactory::obtain();
}

// ---------------------------------------------------------------------------------------------
// Construction, reference counting and teardown

QuarnIMemAPI::QuarnIMemAPI(IUnknown* outer, const Z_GUID& factoryId, bool registerInstance)
    : m_outer(outer), m_nonDelegatingQuery(&QuarnIMemAPI::NonDelegatingQueryInterface)
{
    // The identifier is copied byte for byte without reordering; the assertion stops the build if
    // the two layouts ever differ in size.
    CFUUIDBytes bytes;
    static_assert(sizeof bytes == sizeof factoryId);
    std::memcpy(&bytes, &factoryId, sizeof bytes);
    CFUUIDRef uuid = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes);
    // An announced instance keeps its own reference to the UUID, because Release needs it to
    // withdraw the announcement. Otherwise m_factoryId stays null and Release leaves the platform
    // factory alone.
    if (registerInstance) {
        m_factoryId = CFRetain(uuid);
        CFPlugInAddInstanceForFactory(uuid);
    }
    // Gives back the reference from the create call; a registered instance still holds the one it
    // retained above.
    CFRelease(uuid);

    COMPRINTF("QuarnIMemAPI::QuarnIMemAPI() Constructor called - useCount: 1");
    NS_LookupUtility::AddRef();
    loadTranslator();
    initialize();
    m_synthMemory = new CSynthMemory(this);
    m_remoteProxy = nullptr;
    m_qself = new QuarnIMemAPIQObject(this);
    // Must exist before the first MAPI_associate, which copies this shared pointer into the port
    // pair's callback.
    m_outputListener = std::make_shared<OutputSelectionListener>(this);
    // Comes after the synth memory, which the next call hands to it; the destructor takes the two
    // down in the opposite order.
    m_recallLogic = new RecallLogic(this);
    m_recallLogic->initialise(m_synthMemory);
}

void QuarnIMemAPI::loadTranslator()
{
    // The file sits beside the module and carries the system locale's name: for de_DE it is
    // quarn_de_DE.qm.
    const QString path = GetModulePath() + QStringLiteral("/quarn_") + QLocale::system().name()
        + QStringLiteral(".qm");
    auto* translator = new QTranslator;
    // m_translator is set only when the file loaded and an application object exists to install it
    // in. The destructor relies on this: a non-null pointer means there is a translator to remove.
    if (translator->load(path) && QCoreApplication::instance()) {
        QCoreApplication::installTranslator(translator);
        m_translator = translator;
    } else {
        delete translator;
    }
}

// Told by port pairs on the thread that selects; reaches the console only while it lives. The
// console's end waits for a telling that runs and lets nothing through after it; it writes
// nothing into a pair, which may already be gone.
class QuarnIMemAPI::OutputSelectionListener {
public:
    explicit OutputSelectionListener(QuarnIMemAPI* console) : m_console(console) {}
    void tell(const TMIDIProxyInOut* pair)
    {
        // Held during the whole call into the console, so consoleGone waits for it. The lock is
        // shared, so several pairs may tell at the same time. As it is not recursive, consoleGone
        // must not run on a thread that is inside tell.
        const std::shared_lock lock(m_mutex);
        if (m_console)
            m_console->outputSelected(pair);
    }
    void consoleGone()
    {
        const std::unique_lock lock(m_mutex);
        m_console = nullptr;
    }

private:
    std::shared_mutex m_mutex;
    QuarnIMemAPI* m_console;
};

QuarnIMemAPI::~QuarnIMemAPI()
{
    // The sources of outside calls are stopped first: the port pairs, then the refreshes, then the
    // task thread. Only after that do the objects they work on go away.
    m_outputListener->consoleGone();
    stopRefreshes();
    if (m_taskObject) {
        m_taskObject->requestTermination();
        // The thread gets 10 seconds to end by itself after the request. Past that it is
        // terminated, and the second wait has no limit, because a QThread object must not be
        // deleted while its thread runs.
        if (!m_taskObject->wait(QDeadlineTimer(10000))) {
            m_taskObject->terminate();
            m_taskObject->wait();
        }
        delete m_taskObject;
        m_taskObject = nullptr;
    }
    RecallLogic* recall = m_recallLogic;
    // The member is cleared before the deletion, so recallLogic() gives null rather than a
    // half-destroyed object while the destructor runs.
    m_recallLogic = nullptr;
    delete recall;
    {
        TMemAPILocker lock(this);
        // Cleared and deleted in one hold of the lock, so code that tests m_synthMemory under the
        // lock sees either a whole memory or null.
        CSynthMemory* memory = m_synthMemory;
        m_synthMemory = nullptr;
        delete memory;
    }
    terminate();
    NS_LookupUtility::Release();
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        m_translator = nullptr;
    }
}

HRESULT QuarnIMemAPI::QueryInterface(REFIID iid, void** object)
{
    // With an outer object, identity and lifetime belong to it: queries and both counting methods
    // are forwarded, and m_refCount here is not used.
    if (m_outer)
        return m_outer->QueryInterface(iid, object);
    return (this->*m_nonDelegatingQuery)(iid, object);
}

HRESULT QuarnIMemAPI::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object)
        return KtResult::NoInterface;
    if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IMemAPI)) {
        *object = static_cast<IMemAPI*>(this);
        // The pointer handed out carries a reference of its own. With an outer object, AddRef
        // counts it there.
        AddRef();
        return KtResult::Ok;
    }
    *object = nullptr;
    return KtResult::NoInterface;
}

ULONG QuarnIMemAPI::AddRef()
{
    if (m_outer)
        return m_outer->AddRef();
    const int32_t count = InterlockedExchangeAdd(&m_refCount, 1) + 1;
    COMPRINTF("QuarnIMemAPI:: AddRef() yields:%ld", static_cast<long>(count));
    return static_cast<ULONG>(count);
}

ULONG QuarnIMemAPI::Release()
{
    if (m_outer)
        return m_outer->Release();
    const int32_t count = InterlockedExchangeAdd(&m_refCount, -1) - 1;
    COMPRINTF("QuarnIMemAPI::Release() yields:%ld", static_cast<long>(count));
    if (count == 0) {
        // Copied out first because the member dies with the object. The platform is told of the
        // instance's end only after the destructor has finished, and the release then balances the
        // constructor's retain.
        const void* factoryId = m_factoryId;
        delete this;
        if (factoryId) {
            CFPlugInRemoveInstanceForFactory(static_cast<CFUUIDRef>(factoryId));
            CFRelease(factoryId);
        }
    }
    return static_cast<ULONG>(count);
}

QuarnIMemAPIQObject* QuarnIMemAPI::qself() const
{
    // The cast is unchecked and relies on the constructor, which stores a QuarnIMemAPIQObject
    // there. The result can be null, so callers test it.
    return static_cast<QuarnIMemAPIQObject*>(m_qself);
}

// ---------------------------------------------------------------------------------------------
// Fixed answers: operations this instrument does not support

long QuarnIMemAPI::MAPI_pairCopy(short, int, int, bool) { return KtResult::Failure; }
long QuarnIMemAPI::MAPI_pairBreak(short, int, int) { return KtResult::Failure; }
long QuarnIMemAPI::MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const
{
    // Reports success while leaving the caller's buffer and length untouched.
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_setLibData(int, short, short, const unsigned char*, int, bool)
{
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const
{
    return KtResult::Failure;
}
long QuarnIMemAPI::MAPI_getIndParamDirectMemAPI(int&, short, short, short) const
{
    // The referenced value keeps whatever the caller put in it.
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_getElementDirty(short, unsigned int) { return 1; }
long QuarnIMemAPI::MAPI_getIndFloatParam(int, float, int) { return KtResult::Ok; }
long QuarnIMemAPI::MAPI_faderConvertLinearToNonLinear(int&, short, short, int)
{
    // The value is not converted; the caller can tell that from the result code.
    return KtResult::NotImplemented;
}
long QuarnIMemAPI::MAPI_faderConvertNonLinearToLinear(int&, short, short, int)
{
    return KtResult::NotImplemented;
}
long QuarnIMemAPI::MAPI_postParamChangeMIDImsg(short, short, short, int) const
{
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_identicalElements(short, short, short, long* error) const
{
    setError(error, KtResult::Ok);
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const
{
    return KtResult::Ok;
}
long QuarnIMemAPI::MAPI_HXNotify(const tagHXMSG&) { return 1; }
int QuarnIMemAPI::MAPI_proxiesNeeded() const { return 1; }

int QuarnIMemAPI::MAPI_getIndParamDefault(short, short, short, bool, long* error) const
{
    setError(error, KtResult::Ok);
    return 0;
}

unsigned int QuarnIMemAPI::MAPI_dirtyAllFlags(long* error) const
{
    // All bits set: as a mask in MAPI_getIndParamDirty it matches any flag that is raised.
    setError(error, KtResult::Ok);
    return ~0u;
}

unsigned int QuarnIMemAPI::MAPI_lcdFlags(long* error) const
{
    // The only flag query here that reports Failure; its 0 names no bit.
    setError(error, KtResult::Failure);
    return 0;
}

unsigned int QuarnIMemAPI::MAPI_smFlags(long* error) const
{
    // This bit is the send mark. MAPI_setIndParam strips it from the caller's flags and sets it
    // itself after a real change.
    setError(error, KtResult::Ok);
    return 1;
}

int QuarnIMemAPI::MAPI_frequency(long* error) const
{
    setError(error, KtResult::Ok);
    return 48000;
}

void* QuarnIMemAPI::MAPI_xtndInterface(long* error)
{
    setError(error, KtResult::Ok);
    return nullptr;
}

int QuarnIMemAPI::MAPI_maxAllChannels(long* error) const
{
    setError(error, KtResult::Ok);
    return 0;
}

int QuarnIMemAPI::MAPI_translateElementIndex(int, short index, long* error) const
{
    // Element numbers are not remapped: index 5 comes back as 5 whatever the size.
    setError(error, KtResult::Ok);
    return index;
}

// ---------------------------------------------------------------------------------------------
// The memory-API lock

long QuarnIMemAPI::MAPI_lock(bool lock) const
{
    if (lock) {
        // The depth is raised only once the lock is held, so no two threads change it together.
        // Two nested holds make it 2; the first release brings it to 1 and runs no probe, the
        // second brings it to 0 and may.
        StdIMemAPI::MAPI_lock(true);
        ++m_lockDepth;
        return KtResult::Ok;
    }
    // Decided while the lock is still held, run once it is free.
    const bool probe = --m_lockDepth == 0 && m_releaseProbeThread
        && m_releaseProbeThread == QThread::currentThreadId();
    StdIMemAPI::MAPI_lock(false);
    if (probe)
        m_releaseProbe();
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_tryLock() const
{
    const long result = StdIMemAPI::MAPI_tryLock();
    // Only a successful try counts, because only that one is followed by a MAPI_lock(false) that
    // counts down again.
    if (result == KtResult::Ok)
        ++m_lockDepth;
    return result;
}

void QuarnIMemAPI::setLockReleaseProbe(std::function<void()> probe)
{
    // The lock uncounted: setting the probe is no hold for it to run after.
    StdIMemAPI::MAPI_lock(true);
    // An empty function clears the thread, which is what switches the probe off in MAPI_lock. The
    // test has to come before the move below, which takes the function's content away.
    m_releaseProbeThread = probe ? QThread::currentThreadId() : nullptr;
    StdIMemAPI::MAPI_lock(false);
    m_releaseProbe = std::move(probe);
}

// ---------------------------------------------------------------------------------------------
// Parameter access: thin locked bridges to the synth memory, which takes element, channel, param

int QuarnIMemAPI::MAPI_getNumElements(long* error) const
{
    // This query and the ones below report Ok even when there is no synth memory; the caller then
    // gets 0.
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    return m_synthMemory ? m_synthMemory->GetNumElements() : 0;
}

int QuarnIMemAPI::MAPI_getNumParams(short element, long* error) const
{
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    return m_synthMemory ? m_synthMemory->GetNumParams(static_cast<unsigned int>(element)) : 0;
}

int QuarnIMemAPI::MAPI_getNumChannels(short, long* error) const
{
    // No lock is needed, since the answer is a constant that is the same for every element.
    setError(error, KtResult::Ok);
    return kChannels;
}

int QuarnIMemAPI::MAPI_getIndParam(short element, short param, short channel, bool,
                                   long* error) const
{
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    // Channel and param change places here compared with this method's own parameters. Both are
    // shorts, so the compiler wouldn't notice a mix-up.
    return m_synthMemory ? m_synthMemory->GetIndParam(element, channel, param) : 0;
}

int QuarnIMemAPI::MAPI_getIndParamMin(short element, short param, short channel,
                                      long* error) const
{
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    return m_synthMemory ? m_synthMemory->GetIndParamMin(element, channel, param) : 0;
}

int QuarnIMemAPI::MAPI_getIndParamMax(short element, short param, short channel,
                                      long* error) const
{
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    return m_synthMemory ? m_synthMemory->GetIndParamMax(element, channel, param) : 0;
}

// Writes one value, then marks it for sending if the stored value changed, then alerts the
// observers. The lock is held throughout, so the comparison of old and new value can't be
// disturbed by another thread.
long QuarnIMemAPI::MAPI_setIndParam(short element, short param, short channel, int value,
                                    unsigned int dirtyFlags, EPostAction action)
{
    const unsigned int sendBit = MAPI_smFlags(nullptr);
    // The caller can't request a send through the flags: with a send bit of 1, flags of 7 become
    // 6. The bit returns further down only for ePostMarkSendDirty and a changed value.
    const unsigned int flags = dirtyFlags & ~sendBit;
    TMemAPILocker lock(this);
    // The reads below take the lock again; it is held already, so the memory is read directly.
    const auto current = [this, element, param, channel] {
        return m_synthMemory ? m_synthMemory->GetIndParam(element, channel, param) : 0;
    };
    const int before = current();
    const bool alwaysWritten =
        element == kAlwaysWrittenElement && param <= kAlwaysWrittenLastParam;
    // Setting the value already stored ends here, so the document isn't marked as changed and no
    // observer is alerted. Element 55, param 1 goes on even then, but gets no send mark, as its
    // value doesn't differ.
    if (value == before && !alwaysWritten)
        return KtResult::Ok;

    QuarnIMemAPIQObject* document = qself();
    if (document)
        document->m_dirty = true;
    long result = KtResult::Ok;
    if (m_synthMemory) {
        // The change goes to the instrument below: it must land in the voice the window shows.
        if (document && document->changeReachesInstrument())
            document->sendEditBufferBeforeChange();
        result = m_synthMemory->SetIndParamAndDirty(element, channel, param, value, flags)
            ? KtResult::Ok
            : KtResult::Failure;
        if (document)
            document->dirty(true);
    }
    // Read back rather than taken from `value`, since what counts is what the memory really holds.
    // A write that left the old value in place is not marked for sending.
    const int after = current();
    if (action == ePostMarkSendDirty && after != before && m_synthMemory)
        m_synthMemory->SetIndParamDirty(element, channel, param, flags | sendBit);
    // This is reached after a failed write too, so the observers are alerted whether or not the
    // value was accepted.
    if (m_suspendCount <= 0) // notifications not suspended
        trigerMemAPITask(element, param, channel);
    return result;
}

long QuarnIMemAPI::MAPI_getIndParamDirty(short element, short param, short, unsigned int mask,
                                         bool)
{
    TMemAPILocker lock(this);
    if (!m_synthMemory)
        return KtResult::Failure;
    // Flags are kept per element and param, so the channel plays no part. One shared bit is
    // enough: flags 5 with mask 4 answer Ok, with mask 2 Failure, and a mask of 0 gives Failure
    // every time.
    const unsigned int flags = static_cast<unsigned int>(
        m_synthMemory->GetParamDirtyFlag(static_cast<unsigned int>(element), param));
    return flags & mask ? KtResult::Ok : KtResult::Failure;
}

long QuarnIMemAPI::MAPI_getBlkAndParamDirtyFlag(unsigned int block, unsigned int& blockFlags,
                                                unsigned char*& paramFlags)
{
    TMemAPILocker lock(this);
    // Without a memory the answer is 0 and neither reference parameter is written, so the caller
    // should set them beforehand.
    return m_synthMemory ? m_synthMemory->GetBlkAndParamDirtyFlag(block, blockFlags, paramFlags)
                         : 0;
}

long QuarnIMemAPI::MAPI_getIndParamDirtyFlag(int index, unsigned char* flags)
{
    // Goes to a static function of the memory class, so it takes no lock and works without a synth
    // memory.
    return CSynthMemory::GetParamDirtyFlag(index, flags);
}

long QuarnIMemAPI::MAPI_getParamAddress(unsigned int block, int index, unsigned char* address)
{
    TMemAPILocker lock(this);
    return m_synthMemory && m_synthMemory->GetParamAddress(block, index, address) ? 0 : 1;
}

long QuarnIMemAPI::MAPI_getIndParamEditState(short element, short param, short channel,
                                             bool& visible, bool& enabled)
{
    // Set before anything can fail: on Failure the caller still gets a visible, enabled control.
    visible = true;
    enabled = true;
    TMemAPILocker lock(this);
    bool valid = true, compare = false;
    if (!m_synthMemory
        || !m_synthMemory->GetWidgetWindowState(element, channel, param, valid, compare))
        return KtResult::Failure;
    visible = valid;
    // A parameter in the compare state stays visible but can't be edited; one that isn't valid is
    // hidden.
    enabled = !compare;
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_getDisplayStringForValue(short channel, int table, QString* text,
                                                 QPixmap*, int value, int, short element,
                                                 short param) const
{
    // A missing text is no error, and the pixmap is not used at all.
    if (!text)
        return KtResult::Ok;
    TMemAPILocker lock(this);
    CSynthMemory* memory = m_synthMemory;
    if (!memory) {
        *text = QString::number(value);
        return KtResult::Ok;
    }
    switch (table) {
    case kParameterName:
        memory->GetParameterNameString(element, channel, param, *text);
        break;
    case kVoiceName:
        memory->GetVoiceNameString(channel, value, *text);
        break;
    case kBulkReceiveName:
        memory->GetVoiceBulkReceiveName(value, *text);
        break;
    case kBulkSendName:
        memory->GetVoiceBulkSendName(value, *text);
        break;
    case kBankName:
        memory->GetBankNameString(channel, *text);
        break;
    case kVoiceShortName:
        memory->GetVoiceShortNameString(channel, value, *text);
        break;
    case kVoiceNameOfBank:
        // The overload with five arguments: it takes param before element, the reverse of this
        // method's own order.
        memory->GetVoiceNameString(channel, value, param, element, *text);
        break;
    // Any other table number asks for the parameter's own value text. If the memory has none, the
    // plain number is shown, so 12 becomes "12".
    default:
        if (!memory->GetDisplayString(element, channel, param, *text, value))
            *text = QString::number(value);
        break;
    }
    return KtResult::Ok;
}

// ---------------------------------------------------------------------------------------------
// Alerts and the task thread

MemAPITask* QuarnIMemAPI::MAPI_memApiTaskObject(long* error) const
{
    setError(error, KtResult::Ok);
    TMemAPILocker lock(this);
    // Tested and created under the lock, so two threads asking at once get the same task. It stays
    // the console's property, and the destructor stops and deletes it.
    if (!m_taskObject) {
        m_taskObject = new QuarnMemAPITask(const_cast<QuarnIMemAPI*>(this));
        m_taskObject->start();
    }
    return m_taskObject;
}

void QuarnIMemAPI::trigerMemAPITask(int element, int param, int channel) const
{
    MemAPITask* task = MAPI_memApiTaskObject(nullptr);
    if (!task)
        return;
    // A negative element alerts no address and leaves just the wake-up below. The mask keeps the
    // low 24 bits of the param, so -1 becomes 16777215.
    if (element >= 0)
        task->alertProxy(element, param & 0xFFFFFF, channel);
    // The task has work only while addresses wait, and the controller wakes it itself whenever
    // it queues one; waking it for nothing would cost a thread switch on every edit.
    CPrmCtrl* controller = m_synthMemory ? m_synthMemory->controller() : nullptr;
    // Without a controller there is no telling whether addresses wait, so the task is woken to be
    // sure.
    if (!controller || controller->HasEditorAddressChanges())
        task->alert();
}

void QuarnIMemAPI::notifyAllObservers()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    TMemAPILocker lock(this);
    // A refresh may register further observers; the walk covers those that exist now.
    const QList<TObserverProxy*> observers = m_observers.values();
    for (TObserverProxy* observer : observers)
        observer->activate(nullptr);
}

void QuarnIMemAPI::notifyTaskObject(int block, bool)
{
    TMemAPILocker lock(this);
    MemAPITask* task = MAPI_memApiTaskObject(nullptr);
    // A negative block skips the alerts and only wakes the task.
    if (block >= 0)
        task->processSingleElement(block);
    task->alert();
}

// ---------------------------------------------------------------------------------------------
// Named addresses

long QuarnIMemAPI::MAPI_parse(TCompleteAddress& address, const QString* namedAddress) const
{
    // Cleared first, so a null name gives an empty address instead of leftovers. The result is Ok
    // even if the name yields no entry.
    address.count = 0;
    address.entries = nullptr;
    if (namedAddress)
        ParseNamedAddress(*namedAddress, address);
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_assignServerChannel(TMemProxy* proxy, int serverChannel) const
{
    // The channel is checked before the proxy: a negative one fails even with a null proxy, while
    // a null proxy alone is accepted.
    if (serverChannel < 0)
        return KtResult::Failure;
    if (!proxy)
        return KtResult::Ok;
    TMemAPILocker lock(this);
    auto* self = const_cast<QuarnIMemAPI*>(this);
    proxy->setMemAPI(self);
    if (proxy->isConnected())
        proxy->disconnectMemAPI();
    // The flag keeps a proxy that is bound again from being given the filter twice. Proxies that
    // aren't widgets get none, and their flag stays false.
    if (!proxy->eventFilterInstalled()) {
        if (auto* widget = dynamic_cast<QWidget*>(proxy); widget && m_qself) {
            widget->installEventFilter(m_qself);
            proxy->setEventFilterInstalled(true);
        }
    }
    // The name is parsed only while the proxy has no entries. Binding it to another channel later
    // reuses them and just selects again.
    TCompleteAddress& parsed = proxy->parsedAddress();
    if (parsed.count == 0 && !parsed.entries && m_synthMemory && !proxy->namedAddress().isEmpty())
        MAPI_parse(parsed, &proxy->namedAddress());

    TSingleAddress bound{};
    if (SelectAddressEntry(parsed, serverChannel, bound)) {
        // Assigns only the address part of the proxy, leaving the rest of the object as it is.
        static_cast<TSingleAddress&>(*proxy) = bound;
        proxy->setConnected(true);
    } else {
        // An unbound proxy keeps no address of an earlier binding, so it can write nowhere.
        proxy->element = proxy->channel = proxy->param = -1;
    }
    // Runs for bound and unbound proxies alike, so the ones without an entry also learn of the new
    // channel.
    proxy->applyConnection(serverChannel);
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_assignServer(QObject* root, int serverChannel) const
{
    // An Ok from MAPI_closingDown means that the console is closing, so there is nothing left to
    // bind.
    if (MAPI_closingDown(false) == KtResult::Ok || !root)
        return KtResult::Ok;
    TMemAPILocker lock(this);
    // Wraps a step so that closing is checked again at each proxy. If it begins in the middle of a
    // walk, the remaining proxies are passed over.
    const auto whileOpen = [this](auto step) {
        return [this, step](QObject* object, TMemProxy* proxy) {
            if (MAPI_closingDown(false) != KtResult::Ok)
                step(object, proxy);
        };
    };
    // The document's earlier state is remembered and put back after the binding, so a block that
    // was set by the caller survives.
    const bool documentBlocked = m_qself && m_qself->blockSignals(true);
    // Three separate walks are needed: all proxies fall silent before the first is bound, so
    // binding one can't signal another that still has its old address.
    walkProxies(root, whileOpen([](QObject* object, TMemProxy*) { object->blockSignals(true); }));
    walkProxies(root, whileOpen([this, serverChannel](QObject*, TMemProxy* proxy) {
                    MAPI_assignServerChannel(proxy, serverChannel);
                }));
    if (m_qself)
        m_qself->blockSignals(documentBlocked);
    // Refreshing waits until the whole tree is bound. Each proxy is unblocked just before its own
    // refresh, while those not yet reached stay blocked.
    walkProxies(root, whileOpen([](QObject* object, TMemProxy* proxy) {
                    object->blockSignals(false);
                    proxy->process(nullptr, 0, 1);
                }));
    return KtResult::Ok;
}

long QuarnIMemAPI::MAPI_translateSymbolicNames(TSymbolQuery* queries) const
{
    return TranslateSymbolicNames(queries);
}

// ---------------------------------------------------------------------------------------------
// Shell objects and user-interface events

long QuarnIMemAPI::MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                                  IClientServices* services)
{
    // A null services pointer keeps the earlier one, which lets resetSettings connect the ports
    // again without knowing it.
    TMemAPILocker lock(this);
    if (services)
        m_cs = services;
    if (index == 0) {
        // The port pair goes (the session ends): an audition, or a send cut short, does not
        // outlive it in the instrument, which would go on playing that voice from its own keys.
        QuarnIMemAPIQObject* document = qself();
        // Comes before m_ioProxy and the memory's port are replaced, while the old pair is still
        // connected. When no pair was set, nothing needs to be left.
        if (!proxy && m_ioProxy && document)
            document->leaveTheInstrumentOnTheEdit();
        if (proxy && document)
            document->beginSession();
        // A pair let go keeps its telling, which no longer reaches the document: the console
        // writes nothing into it, as it may be gone already.
        if (proxy)
            proxy->setOutputSelected(
                [listener = m_outputListener, proxy] { listener->tell(proxy); });
        m_ioProxy = proxy;
        m_prefs = prefs;
        bool deviceChanged = false;
        if (m_synthMemory) {
            m_synthMemory->SetMIDI(proxy, 0);
            const CPrmCtrl* controller = m_synthMemory->controller();
            if (prefs) {
                prefs->setProperty(ConsolePref::kPresetVoicesStored,
                                   controller && controller->m_bPresetVoiceStored ? 1 : 0);
                const int device = prefs->getProperty(ConsolePref::kDeviceNumber).toInt();
                // Has to be compared before setDeviceID is called with the new number. Without
                // preferences or a controller it stays false.
                deviceChanged = controller && device != controller->m_nDeviceNo;
                m_synthMemory->setDeviceID(device);
                m_synthMemory->SetMidiCh(prefs->getProperty(ConsolePref::kMidiChannel).toInt());
            }
        }
        // Setup's OK, the host's connection: the audition goes on only while the instrument
        // still holds its voice through the port and device number chosen now.
        if (proxy && document)
            document->setupApplied(deviceChanged);
        return KtResult::Ok;
    }
    if (index == 1) {
        m_remoteProxy = proxy;
        m_prefs = prefs;
        // Only the remote pair is switched to receive channel messages here; the main pair is not
        // touched.
        if (proxy)
            proxy->setReceiveChannelMessages(true);
        if (m_synthMemory)
            m_synthMemory->SetMIDI(proxy, 1);
        return KtResult::Ok;
    }
    // Only 0 and 1 name a port pair; any other index changes neither of them.
    return KtResult::InvalidArgument;
}

void QuarnIMemAPI::outputSelected(const TMIDIProxyInOut* pair)
{
    QuarnIMemAPIQObject* document = nullptr;
    {
        TMemAPILocker lock(this);
        // The pair is compared by address and not dereferenced, so a late call from a replaced
        // pair is simply ignored.
        if (pair != m_ioProxy)
            return;
        document = qself();
    }
    // Called with this method's hold of the lock already released. The console can't disappear
    // meanwhile, because the listener keeps its own lock until this returns.
    if (document)
        document->outputPortSelected();
}

TMIDIProxyInOut* QuarnIMemAPI::MAPI_ioProxy(int index) const
{
    TMemAPILocker lock(this);
    if (index == 0)
        return m_ioProxy;
    return index == 1 ? m_remoteProxy : nullptr;
}

long QuarnIMemAPI::MAPI_uiEvent(unsigned int event)
{
    // The event is queued, and Qt deletes it after delivery in the dispatcher's thread, so the
    // caller may be on any thread. Without a dispatcher it is dropped and the answer is still Ok.
    if (CMarshallDispatcher* dispatcher = CAppServer::MS())
        QCoreApplication::postEvent(dispatcher,
                                    new TMarshallEvent(m_qself, &deliverUiEvent, event));
    return KtResult::Ok;
}

void QuarnIMemAPI::resetSettings()
{
    TMemAPILocker lock(this);
    if (m_synthMemory)
        m_synthMemory->InitDefaultSettings();
    // Associating the same pair again gives the rebuilt settings their port, device number and
    // MIDI channel, and starts a new document session if a pair is set. The lock is recursive, so
    // the nested hold is fine.
    MAPI_associate(m_ioProxy, m_prefs, 0, nullptr);
    MAPI_associate(m_remoteProxy, m_prefs, 1, nullptr);
}
