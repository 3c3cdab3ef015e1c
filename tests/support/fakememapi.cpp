/*
 * Keeps parameter values in one hash and named addresses in another, and binds proxies to them.
 * MAPI_assignServer walks an object tree and hands each proxy to MAPI_assignServerChannel, which
 * gets the entries for the proxy's name from MAPI_parse and copies the one that covers the server
 * channel into the proxy. A later MAPI_setIndParam stores its value and alerts observers through
 * the task object. Names therefore have to be defined before the tree is assigned; a proxy whose
 * name was unknown stays unbound until it is assigned again.
 */
#include "fakememapi.h"

#include "memapitask.h"
#include "memproxy.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QRecursiveMutex>
#include <cstring>

namespace {

// Runs fn on root and every descendant that is a parameter proxy, each with its silent count
// raised for the step.
template <typename Fn>
void forEachProxy(QObject* root, Fn fn)
{
    // root is added by hand because findChildren returns descendants only. The list of raw
    // pointers is taken once, so fn must not delete any of these objects.
    QList<QObject*> objects{root};
    objects += root->findChildren<QObject*>();
    for (QObject* object : objects) {
        // The cast goes from the QObject side of an object to its proxy side at run time; it gives
        // null for plain objects, which are skipped.
        if (auto* proxy = dynamic_cast<TMemProxy*>(object)) {
            TMemSilentHelper silent(proxy->silentCount(), 0);
            fn(object, proxy);
        }
    }
}

} // namespace

CFakeMemAPI::CFakeMemAPI()
{
    initialize();
    // document() casts m_qself back without a check, so this must stay a CFakeDocument.
    m_qself = new CFakeDocument;
}

CFakeMemAPI::~CFakeMemAPI()
{
    // The task object was given a pointer to this memory, so it goes first, while the memory is
    // still whole. If no alert ever needed one, deleting null does nothing.
    delete m_taskObject;
    m_taskObject = nullptr;
    terminate();
}

// The channel comes before the param here, but after it in defineParam() and param(). All are
// shorts, so swapped arguments compile without a word.
IMemAPI::TSingleAddress CFakeMemAPI::entry(short element, short channel, short param,
                                          short rangeStart, short rangeLength)
{
    IMemAPI::TSingleAddress address{};
    address.element = element;
    address.channel = channel;
    address.param = param;
    address.rangeStart = rangeStart;
    address.rangeLength = rangeLength;
    return address;
}

void CFakeMemAPI::defineAddress(const QString& name,
                                const QList<IMemAPI::TSingleAddress>& entries)
{
    // Defining a name again replaces its entries, but a proxy that has already parsed the name
    // keeps the ones it holds. An empty list makes MAPI_parse fail, just as an unknown name does.
    m_addresses.insert(name, entries);
}

void CFakeMemAPI::defineParam(short element, short param, short channel, const TParam& info)
{
    m_params.insert(ObserverKey(element, param, channel), info);
}

CFakeMemAPI::TParam CFakeMemAPI::param(short element, short param, short channel) const
{
    // A parameter nobody defined comes back as a default TParam: value 0, range 0 to 127, visible
    // and enabled. The getters below therefore report Ok for it too.
    return m_params.value(ObserverKey(element, param, channel));
}

HRESULT CFakeMemAPI::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return KtResult::InvalidArgument;
    // The ids are compared byte by byte, and one id alone is served; another gets a null pointer
    // and leaves the count as it was.
    if (std::memcmp(&iid, &kIID_IMemAPI, sizeof iid) != 0) {
        *object = nullptr;
        return KtResult::NoInterface;
    }
    *object = static_cast<IMemAPI*>(this);
    AddRef();
    return KtResult::Ok;
}

// The test owns the fake; the count is only kept.
ULONG CFakeMemAPI::AddRef() { return ULONG(InterlockedExchangeAdd(&m_refCount, 1) + 1); }
// InterlockedExchangeAdd returns the count before the change, so 1 is taken off again: at 2 it
// returns 2 and the answer is 1. Reaching 0 deletes nothing.
ULONG CFakeMemAPI::Release() { return ULONG(InterlockedExchangeAdd(&m_refCount, -1) - 1); }

long CFakeMemAPI::MAPI_pairCopy(short, int, int, bool) { return KtResult::NotImplemented; }
long CFakeMemAPI::MAPI_pairBreak(short, int, int) { return KtResult::NotImplemented; }

// The other count queries and MAPI_frequency pass their error pointer on to this method for the
// same answer of 0 with Ok.
int CFakeMemAPI::MAPI_getNumElements(long* error) const
{
    if (error)
        *error = KtResult::Ok;
    return 0;
}

int CFakeMemAPI::MAPI_getNumParams(short, long* error) const { return MAPI_getNumElements(error); }
int CFakeMemAPI::MAPI_getNumChannels(short, long* error) const
{
    return MAPI_getNumElements(error);
}

long CFakeMemAPI::MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const
{
    return KtResult::NotImplemented;
}
long CFakeMemAPI::MAPI_setLibData(int, short, short, const unsigned char*, int, bool)
{
    return KtResult::NotImplemented;
}
long CFakeMemAPI::MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const
{
    return KtResult::NotImplemented;
}

int CFakeMemAPI::MAPI_getIndParamDefault(short element, short param, short channel, bool,
                                         long* error) const
{
    if (error)
        *error = KtResult::Ok;
    // this-> is needed because the argument named param hides the method of that name.
    return this->param(element, param, channel).defaultValue;
}

int CFakeMemAPI::MAPI_getIndParamMin(short element, short param, short channel,
                                     long* error) const
{
    if (error)
        *error = KtResult::Ok;
    return this->param(element, param, channel).min;
}

int CFakeMemAPI::MAPI_getIndParamMax(short element, short param, short channel,
                                     long* error) const
{
    if (error)
        *error = KtResult::Ok;
    return this->param(element, param, channel).max;
}

int CFakeMemAPI::MAPI_getIndParam(short element, short param, short channel, bool,
                                  long* error) const
{
    if (error)
        *error = KtResult::Ok;
    return this->param(element, param, channel).value;
}

// As the console does: store, then alert the address's observers in the calling thread and
// wake the task object, unless notifications are suspended.
long CFakeMemAPI::MAPI_setIndParam(short element, short param, short channel, int value,
                                   unsigned int, EPostAction)
{
    // The lock is taken again inside MAPI_memApiTaskObject while it is held here, so it has to let
    // the same thread in more than once.
    MAPI_lock(true);
    // operator[] makes a missing parameter with TParam's defaults. The value is not clamped: 200
    // is stored as 200 even where max is 127.
    m_params[ObserverKey(element, param, channel)].value = value;
    m_writes.append({element, param, channel, value});
    // Ok here means that notifications are suspended. The value and its record are kept all the
    // same, but this write alerts nobody.
    if (MAPI_blocked() != KtResult::Ok) {
        MemAPITask* task = MAPI_memApiTaskObject(nullptr);
        task->alertProxy(element, param, channel);
        task->alert();
    }
    MAPI_lock(false);
    return KtResult::Ok;
}

// Both flags below together: 0x2 | 0x1 = 0x3.
unsigned int CFakeMemAPI::MAPI_dirtyAllFlags(long*) const { return 0x3u; }
unsigned int CFakeMemAPI::MAPI_lcdFlags(long*) const { return 0x2u; }
unsigned int CFakeMemAPI::MAPI_smFlags(long*) const { return 0x1u; }

long CFakeMemAPI::MAPI_parse(TCompleteAddress& address, const QString* namedAddress) const
{
    // Counted before the lookup, so failed parses are included.
    ++m_parseCalls;
    // The old entries pointer is overwritten, not freed, so the caller must pass an address that
    // owns no array. MAPI_assignServerChannel keeps to this by parsing only when count is 0.
    address = {0, nullptr};
    const auto found = namedAddress ? m_addresses.constFind(*namedAddress)
                                    : m_addresses.constEnd();
    if (found == m_addresses.constEnd() || found->isEmpty())
        return KtResult::Failure;
    address.count = int32_t(found->size());
    // The caller's address takes over this array; being a copy, it does not follow later changes
    // to m_addresses.
    address.entries = new IMemAPI::TSingleAddress[found->size()];
    std::copy(found->cbegin(), found->cend(), address.entries);
    return KtResult::Ok;
}

// A channel of -2 or -3 in a parsed entry stands for the server channel here.
long CFakeMemAPI::MAPI_assignServerChannel(TMemProxy* proxy, int serverChannel) const
{
    if (serverChannel < 0)
        return KtResult::Failure;
    MAPI_lock(true);
    proxy->setMemAPI(const_cast<CFakeMemAPI*>(this));
    // The old binding goes before the search, because when no entry covers the new channel nothing
    // below connects the proxy again.
    if (proxy->isConnected())
        proxy->disconnectMemAPI();
    IMemAPI::TCompleteAddress& parsed = proxy->parsedAddress();
    // Entries stay with the proxy, so moving it to another server channel needs no second parse. A
    // failed parse leaves count at 0 and is tried again at the next assignment.
    if (parsed.count == 0)
        MAPI_parse(parsed, &proxy->namedAddress());
    for (int i = 0; i < parsed.count; ++i) {
        const IMemAPI::TSingleAddress& entry = parsed.entries[i];
        // The range is half open: start 4 with length 2 covers channels 4 and 5, not 6. Where
        // ranges overlap, the first entry wins through the break below.
        if (serverChannel < entry.rangeStart || serverChannel >= entry.rangeStart + entry.rangeLength)
            continue;
        static_cast<IMemAPI::TSingleAddress&>(*proxy) = entry;
        // An entry channel of -1 is kept as it is. With -2 and server channel 5, the proxy's
        // channel becomes 5.
        if (entry.channel < -1)
            proxy->channel = int16_t(serverChannel);
        proxy->setConnected(true);
        break;
    }
    // Reached with or without a match, and the answer is Ok in both cases; isConnected() on the
    // proxy tells them apart.
    proxy->applyConnection(serverChannel);
    MAPI_lock(false);
    return KtResult::Ok;
}

long CFakeMemAPI::MAPI_assignServer(QObject* root, int serverChannel) const
{
    // While the memory is closing down, or without a root, no proxy is touched and the answer is
    // still Ok.
    if (MAPI_closingDown(false) == KtResult::Ok || !root)
        return KtResult::Ok;
    MAPI_lock(true);
    // Three passes, so that no proxy signals while others in the tree are unbound: all are
    // silenced, then all are bound, and only then is each one released and told to process.
    forEachProxy(root, [](QObject* object, TMemProxy*) { object->blockSignals(true); });
    forEachProxy(root, [this, serverChannel](QObject*, TMemProxy* proxy) {
        MAPI_assignServerChannel(proxy, serverChannel);
    });
    forEachProxy(root, [](QObject* object, TMemProxy* proxy) {
        object->blockSignals(false);
        proxy->process(nullptr, 0, 1);
    });
    MAPI_lock(false);
    return KtResult::Ok;
}

long CFakeMemAPI::MAPI_lock(bool lock) const
{
    // Counted before the lock is taken, so a call still waiting already shows. The counters are
    // atomic because the lock does not cover them here.
    ++(lock ? m_lockCalls : m_unlockCalls);
    return StdIMemAPI::MAPI_lock(lock);
}

long CFakeMemAPI::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const
{
    m_responseHandler = handler;
    return KtResult::Ok;
}

// Made on first use and never started: alerts are delivered synchronously by alertProxy.
MemAPITask* CFakeMemAPI::MAPI_memApiTaskObject(long* error) const
{
    if (error)
        *error = KtResult::Ok;
    // The check and the creation share one lock, so two threads asking at once get the same
    // object.
    MAPI_lock(true);
    if (!m_taskObject)
        m_taskObject = new MemAPITask(const_cast<CFakeMemAPI*>(this));
    MAPI_lock(false);
    return m_taskObject;
}

long CFakeMemAPI::MAPI_writeMIDI(const void* bytes, int length) const
{
    if (!bytes || length <= 0)
        return KtResult::InvalidArgument;
    // QByteArray copies the bytes, so the caller may reuse its buffer at once.
    m_midiOut.append(QByteArray(static_cast<const char*>(bytes), length));
    return KtResult::Ok;
}

long CFakeMemAPI::MAPI_readMIDI(const void*, int, bool, bool) { return KtResult::Ok; }

long CFakeMemAPI::MAPI_getIndParamDirectMemAPI(int&, short, short, short) const
{
    return KtResult::NotImplemented;
}
long CFakeMemAPI::MAPI_getElementDirty(short, unsigned int) { return KtResult::NotImplemented; }
long CFakeMemAPI::MAPI_getIndParamDirty(short, short, short, unsigned int, bool)
{
    return KtResult::NotImplemented;
}
long CFakeMemAPI::MAPI_getIndFloatParam(int, float, int) { return KtResult::NotImplemented; }

long CFakeMemAPI::MAPI_getDisplayStringForValue(short, int, QString* text, QPixmap*, int value,
                                                int, short, short) const
{
    if (!text)
        return KtResult::InvalidArgument;
    *text = QString::number(value);
    return KtResult::Ok;
}

int CFakeMemAPI::MAPI_frequency(long* error) const { return MAPI_getNumElements(error); }
long CFakeMemAPI::MAPI_faderConvertLinearToNonLinear(int&, short, short, int)
{
    return KtResult::NotImplemented;
}
long CFakeMemAPI::MAPI_faderConvertNonLinearToLinear(int&, short, short, int)
{
    return KtResult::NotImplemented;
}

void* CFakeMemAPI::MAPI_xtndInterface(long* error)
{
    if (error)
        *error = KtResult::NotImplemented;
    return nullptr;
}

long CFakeMemAPI::MAPI_translateSymbolicNames(TSymbolQuery*) const
{
    return KtResult::NotImplemented;
}

int CFakeMemAPI::MAPI_maxAllChannels(long* error) const { return MAPI_getNumElements(error); }

long CFakeMemAPI::MAPI_postParamChangeMIDImsg(short, short, short, int) const
{
    return KtResult::NotImplemented;
}

long CFakeMemAPI::MAPI_identicalElements(short element, short param, short other,
                                         long* error) const
{
    // The question is recorded whatever the answer, which is the value the test set and does not
    // depend on the elements.
    m_identicalQuestions.append({element, param, other});
    if (error)
        *error = KtResult::Ok;
    return m_identicalAnswer;
}

long CFakeMemAPI::MAPI_getIndParamEditState(short element, short param, short channel,
                                            bool& visible, bool& enabled)
{
    const TParam info = this->param(element, param, channel);
    // Both states are filled in even when the answer set by the test is a failure code.
    visible = info.visible;
    enabled = info.enabled;
    return m_editStateAnswer;
}
