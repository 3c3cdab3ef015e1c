#include "compihxinitialise.h"

#include "addondescriptor.h"
#include "addondiscovery.h"
#include "appserver.h"
#include "carbonservices.h"
#include "compihxeventfilter.h"
#include "compipersiststream.h"
#include "compipropertypage.h"
#include "docusaveload.h"
#include "editoriprefsquery.h"
#include "genericeditorplugin.h"
#include "guithreadcall.h"
#include "hostservices.h"
#include "imemapi.h"
#include "marshallevent.h"
#include "quarnimemapi.h"
#include "tinputoutput.h"
#include "userinterfaceserver.h"
#include "utilities.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QList>
#include <QMdiArea>
#include <QRecursiveMutex>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>

const Z_GUID CompIHXInitialise::guid(0xFDAABC27, 0xDD5F, 0x724E, 0xB9, 0xBB, 0xAC, 0x16, 0xCA,
                                     0x8F, 0xBA, 0x51);

int32_t g_cComponents = 0;

namespace {

// The framework instance: the application server of the first InitializeFramework.
CAppServer* s_framework = nullptr;

std::atomic<int> s_liveObjects{0};

// The shell registers the bundle it lies in, so that the module folder (and with it the
// definitions and the add-ons) is found from the library's own file. A bundle registered
// under the identifier before the library loaded (a host or test with an installation of its
// own) is kept.
const bool s_bundleRegistered = [] {
    static const char anchor = 0;
    if (CFStringRef identifier = CFStringCreateWithCString(
            kCFAllocatorDefault, NS_Utilities::kPluginBundleIdentifier.toUtf8().constData(),
            kCFStringEncodingUTF8)) {
        const bool known = CFBundleGetBundleWithIdentifier(identifier) != nullptr;
        CFRelease(identifier);
        if (known)
            return true;
    }
    return KtPlatform::registerBundleOfLibrary(NS_Utilities::kPluginBundleIdentifier, &anchor);
}();

} // namespace

// A host thread waiting for the disposal on the GUI thread. Shared between the component and
// every waiting thread: the component may be gone when a waiter wakes.
class TDisposalSignal {
public:
    void signal()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
    }
    bool waitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
};

// The add-on list and whether the add-ons have been initialised.
struct TCompIHXInitialisePrivate {
    QList<TAddOnDescriptor*> addOns;
    bool addOnsInitialised = false;
};

namespace NS_Shell {
void objectCreated()
{
    ++s_liveObjects;
}
void objectGone()
{
    --s_liveObjects;
}
int liveObjects()
{
    return s_liveObjects.load();
}
} // namespace NS_Shell

// ---------------------------------------------------------------------------------------------
// Framework and factory

void InitializeFramework()
{
    CAppServer* server = CAppServer::Instance();
    if (!s_framework)
        s_framework = server;
}

void TerminateFramework()
{
    if (CAppServer* server = CAppServer::s_singleton)
        server->release();
    if (!CAppServer::s_singleton) {
        s_framework = nullptr;
        // A document handler's watcher (Help > Manual) would report into the plug-in's code
        // after the host has let it go.
        KtPlatform::endDocumentHandlers();
    }
}

void componentCountPostRoutine()
{
    InterlockedExchangeAdd(&g_cComponents, -1);
}

void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef typeId)
{
    const Z_GUID unknownId = guidOfBytes(kIID_IUnknown);
    CFUUIDRef pageType = CFUUIDGetConstantUUIDWithBytes(
        kCFAllocatorDefault, 0xB1, 0x96, 0xB2, 0x8D, 0xBA, 0xB4, 0x10, 0x1A, 0xB6, 0x9C, 0x00,
        0xAA, 0x00, 0x34, 0x1D, 0x07);
    CFUUIDRef pluginType = CFUUIDGetConstantUUIDWithBytes(
        kCFAllocatorDefault, 0x09, 0x58, 0xEC, 0xA1, 0x67, 0x09, 0x42, 0x67, 0x96, 0x96, 0x33,
        0xD5, 0x6F, 0xEC, 0x4F, 0x6A);
    if (CFEqual(typeId, pageType))
        return static_cast<IPropertyPage*>(new CompIPropertyPage(nullptr, unknownId, false));
    if (CFEqual(typeId, pluginType))
        return static_cast<IHXInitialise*>(new CompIHXInitialise(nullptr, unknownId, false));
    return nullptr;
}

void* MacLoaderFactory(CFAllocatorRef allocator, CFUUIDRef typeId)
{
    return MyFactoryFunction(allocator, typeId);
}

HRESULT HXCanUnloadNow()
{
    const bool idle = s_liveObjects.load() == 0 && InterlockedExchangeAdd(&g_cComponents, 0) == 0
        && !CAppServer::s_singleton;
    return idle ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// Construction, query and destruction

CompIHXInitialise::CompIHXInitialise(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory)
    : TComponentObject(outer, factoryId, registerFactory, &NonDelegatingQueryInterface)
{
    NS_Shell::objectCreated();
    COMPRINTF("CompIHXInitialise::CompIHXInitialise() Constructor called - useCount: %ld\n", 1L);
    Init_CompIHXInitialise();
}

HRESULT CompIHXInitialise::Init_CompIHXInitialise()
{
    InitializeFramework();
    m_waitCondition = std::make_shared<TDisposalSignal>();
    m_lock = new QRecursiveMutex;
    m_firstShowing = 1;
    m_disposed = 0;
    m_pageHeight = 716;
    m_pageWidth = 996;
    m_preferences = new EditorIPrefsQuery(this);
    m_private = new TCompIHXInitialisePrivate;
    // Qt objects belong to the GUI thread, whichever thread the host creates the component on.
    NS_Shell::runOnGuiThread([this] { m_userInterface = new CUserInterfaceServer(this); },
                             NS_Shell::waitLimit(NS_Shell::TWait::Connect));
    // The add-ons too: their factories may make Qt objects, and they are released there.
    NS_Shell::runOnGuiThread([this] { NS_Shell::discoverAddOns(m_private->addOns); },
                             NS_Shell::waitLimit(NS_Shell::TWait::Connect));
    m_consoleFactory = MemAPI_Factory();
    m_console = nullptr;
    m_sinkCookie = 0;

    const Z_GUID unknownId = guidOfBytes(kIID_IUnknown);
    // Each aggregated object keeps exactly the one reference of its pointer member.
    const auto adopt = [](auto& member, auto* object) {
        member = object;
        object->Release();
    };
    adopt(m_notificationSink, new CompIHXNotificationSink(this, unknownId, false));
    adopt(m_propertyPages, new CompISpecifyPropertyPages(this, unknownId, false));
    adopt(m_eventFilter, new CompIHXEventFilter(this, unknownId, false));
    adopt(m_persistence, new CompIPersistStream(this, unknownId, false));
    adopt(m_services, new CompIHXServices(this, unknownId, false));
    InterlockedExchangeAdd(&g_cComponents, 1);
    return KtResult::Ok;
}

CompIHXInitialise::~CompIHXInitialise()
{
    m_workspace = nullptr;
    m_userInterface = nullptr;
    m_asyncOutput.reset();
    m_host.reset();
    m_portProxies.clear();
    m_services.reset();
    m_persistence.reset();
    m_eventFilter.reset();
    m_propertyPages.reset();
    m_notificationSink.reset();
}

HRESULT CompIHXInitialise::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out)
{
    if (!out)
        return KtResult::NoInterface;
    auto* component = static_cast<CompIHXInitialise*>(static_cast<IHXInitialise*>(self));
    if (SameIID(iid, kIID_IUnknown) || SameIID(iid, kIID_IHXInitialise)) {
        component->AddRef();
        *out = static_cast<IHXInitialise*>(component);
        return KtResult::Ok;
    }
    return component->AggrQueryInterface(iid, out);
}

HRESULT CompIHXInitialise::AggrQueryInterface(CFUUIDBytes iid, void** out)
{
    if (ProxyQueryInterface(m_services.get(), iid, out) == KtResult::Ok
        || ProxyQueryInterface(m_eventFilter.get(), iid, out) == KtResult::Ok
        || ProxyQueryInterface(m_persistence.get(), iid, out) == KtResult::Ok
        || ProxyQueryInterface(m_notificationSink.get(), iid, out) == KtResult::Ok
        || ProxyQueryInterface(m_propertyPages.get(), iid, out) == KtResult::Ok)
        return KtResult::Ok;
    *out = nullptr;
    return KtResult::NoInterface;
}

CUserInterfaceServer* CompIHXInitialise::userInterfaceServer() const
{
    return m_userInterface.data();
}

void CompIHXInitialise::setPageSize(int width, int height)
{
    m_pageWidth = width;
    m_pageHeight = height;
}

// ---------------------------------------------------------------------------------------------
// Connection

HRESULT CompIHXInitialise::HXConnect(IUnknown* host, IHXAsyncOutput* output, _HXINITIALISE_MODE,
                                     ULONG, ULONG* flags)
{
    if (!host || !flags)
        return KtResult::InvalidArgument;
    // The console, its translator and timers, the port pairs and the add-ons are Qt objects:
    // they are made on the GUI thread while the host thread waits, with a bound.
    HRESULT result = KtResult::TimedOut;
    NS_Shell::runOnGuiThread([&] { result = connectOnGuiThread(host, output, flags); },
                             NS_Shell::waitLimit(NS_Shell::TWait::Connect));
    return result;
}

HRESULT CompIHXInitialise::connectOnGuiThread(IUnknown* host, IHXAsyncOutput* output, ULONG* flags)
{
    HRESULT result = KtResult::Ok;
    // A host that connects again after its application quit begins another session.
    NS_Utilities::beginSession();
    {
        QMutexLocker lock(m_lock);
        *flags &= 0x40;
        if (m_host)
            disconnectOnGuiThread();
        m_host = host;
        m_asyncOutput = output;
        if (!m_console) {
            if (!m_consoleFactory) {
                result = KtResult::Unexpected;
            } else {
                void* object = nullptr;
                result = m_consoleFactory->QueryInterface(kIID_IMemAPI, &object);
                m_console = result == KtResult::Ok ? static_cast<IMemAPI*>(object) : nullptr;
            }
        }
        if (m_console) {
            const int needed = m_console->MAPI_proxiesNeeded();
            m_portProxies.assign(size_t(std::max(needed, 0)), nullptr);
            m_eventFilter->resizePortPairs(needed);
            for (int i = 0; i < needed; ++i) {
                auto* proxy = new TInputOutput(this, output, i);
                m_portProxies[size_t(i)] = proxy;
                m_console->MAPI_associate(proxy, m_preferences, i, m_userInterface.data());
                proxy->setConsole(m_console);
                m_eventFilter->setPortPair(i, proxy);
            }
            initializeAddOnModules(m_userInterface.data());
            result = KtResult::Ok;
        }
    }
    ConnectionAdvise(m_host.get(), kIID_IHXNotificationSink, static_cast<IHXInitialise*>(this), true,
                     &m_sinkCookie);
    if (result != KtResult::Ok)
        releasePortProxies();
    if (m_eventFilter)
        m_eventFilter->setEnable(result == KtResult::Ok);
    if (result == KtResult::Ok)
        runDeferredProjectLoad();
    return result;
}

void CompIHXInitialise::deferProjectLoad(IStream* stream)
{
    if (stream)
        stream->AddRef();
    if (m_deferredProjectLoad)
        m_deferredProjectLoad->Release();
    m_deferredProjectLoad = stream;
}

void CompIHXInitialise::runDeferredProjectLoad()
{
    IStream* stream = m_deferredProjectLoad;
    m_deferredProjectLoad = nullptr;
    if (!stream)
        return;
    // As for any load: its result has no one to go to but the host's stream being read.
    if (m_persistence)
        m_persistence->Load(stream);
    stream->Release();
}

HRESULT CompIHXInitialise::HXDisconnect()
{
    // The port pairs are Qt objects of the GUI thread: they go there.
    HRESULT result = KtResult::TimedOut;
    NS_Shell::runOnGuiThread([&] { result = disconnectOnGuiThread(); },
                             NS_Shell::waitLimit(NS_Shell::TWait::Connect));
    return result;
}

HRESULT CompIHXInitialise::disconnectOnGuiThread()
{
    if (m_host && m_sinkCookie != 0) {
        ConnectionUnadvise(m_host.get(), kIID_IHXNotificationSink, static_cast<IHXInitialise*>(this),
                           true, m_sinkCookie);
        m_sinkCookie = 0;
    }
    if (m_eventFilter)
        m_eventFilter->setEnable(false);
    // The console lets go of the port pairs while the host's output is still there: what it
    // sends as they go (the edit buffer back from an audition) still reaches the instrument.
    if (m_console) {
        const int needed = m_console->MAPI_proxiesNeeded();
        for (int i = 0; i < needed; ++i)
            m_console->MAPI_associate(nullptr, nullptr, i, nullptr);
    }
    m_asyncOutput.reset();
    m_host.reset();
    // The filter lets go of the pairs (and waits out a batch still using them) before they go.
    if (m_eventFilter)
        m_eventFilter->clearPortPairs();
    releasePortProxies();
    return KtResult::Ok;
}

// The slots are cleared under the component lock, which inputOutput() takes: a host thread
// looking a pair up never reads a slot while it is being cleared.
void CompIHXInitialise::releasePortProxies()
{
    std::vector<TInputOutput*> released;
    {
        QMutexLocker lock(m_lock);
        released = m_portProxies;
        std::fill(m_portProxies.begin(), m_portProxies.end(), nullptr);
    }
    for (TInputOutput* proxy : released)
        if (proxy)
            proxy->Release();
}

TInputOutput* CompIHXInitialise::inputOutput(int index) const
{
    QMutexLocker lock(m_lock);
    return index >= 0 && size_t(index) < m_portProxies.size() ? m_portProxies[size_t(index)]
                                                               : nullptr;
}

void CompIHXInitialise::forceUpdatePortInformationForAll()
{
    QMutexLocker lock(m_lock);
    for (auto it = m_portProxies.rbegin(); it != m_portProxies.rend(); ++it)
        if (*it)
            (*it)->updatePortInformation();
}

QList<TAddOnDescriptor*>& CompIHXInitialise::modules()
{
    // After the disposal there are no add-ons any more.
    static QList<TAddOnDescriptor*> none;
    return m_private ? m_private->addOns : none;
}

bool CompIHXInitialise::addOnsInitialised() const
{
    return m_private && m_private->addOnsInitialised;
}

void CompIHXInitialise::initializeAddOnModules(CUserInterfaceServer* server)
{
    QMutexLocker lock(m_lock);
    // Initialised means initialised with a console: a call before the first connection (menus
    // built early) leaves the flag alone, so that the connection still initialises the add-ons.
    if (!m_private || m_private->addOnsInitialised || !m_console)
        return;
    m_private->addOnsInitialised = true;
    IClientServices* services = server ? static_cast<IClientServices*>(server) : nullptr;
    for (TAddOnDescriptor* descriptor : std::as_const(m_private->addOns))
        if (descriptor && descriptor->addOn)
            descriptor->addOn->GP_initialize(m_console, services);
}

// ---------------------------------------------------------------------------------------------
// Document dirty state

bool CompIHXInitialise::documentDirty() const
{
    QMutexLocker lock(m_lock);
    if (!m_console)
        return false;
    const auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(m_console->MAPI_qself());
    return document && document->DSL_documentDirty();
}

void CompIHXInitialise::setDocumentDirty(bool dirty)
{
    QMutexLocker lock(m_lock);
    if (!m_console)
        return;
    if (auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(m_console->MAPI_qself()))
        document->m_dirty = dirty;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void CompIHXInitialise::Destroy_CompIHXInitialise()
{
    if (m_host)
        HXDisconnect();
    if (m_console)
        m_console->MAPI_closingDown(true);

    if (NS_Utilities::mainThreadRunning()) {
        if (m_disposed)
            return;
        CUserInterfaceServer* ui = m_userInterface.data();
        if (ui && ui->modalDialogObserver()->moreProcessingNeeded()) {
            ui->modalDialogObserver()->cancelAllDialogs();
            QCoreApplication::postEvent(CAppServer::MS(),
                                        new TMarshallEvent(new ObjectWrapper(this),
                                                           &doReleaseSelfCallback));
            return;
        }
        m_disposed = 1;
        deferProjectLoad(nullptr);
        // The MIDI input thread uses the console: it ends before the console goes.
        if (m_eventFilter)
            m_eventFilter->shutDown();
        {
            QMutexLocker lock(m_lock);
            delete m_userInterface.data();
            if (m_private) {
                qDeleteAll(m_private->addOns);
                delete m_private;
                m_private = nullptr;
            }
            delete m_preferences;
            m_preferences = nullptr;
            if (m_console)
                m_console->Release();
            m_console = nullptr;
            if (m_consoleFactory)
                m_consoleFactory->Release();
            m_consoleFactory = nullptr;
        }
        QTimer::singleShot(0, new ObjectWrapper(this), SLOT(doDiposeSelfAndFramework()));
        return;
    }

    if (m_disposed)
        return;
    // Off the GUI thread: hand the disposal over and wait for it, with a bound. The signal is
    // taken first, because the component may be gone before this thread looks at it again.
    const std::shared_ptr<TDisposalSignal> signal = m_waitCondition;
    QCoreApplication::postEvent(CAppServer::MS(),
                                new TMarshallEvent(new ObjectWrapper(this), &doReleaseSelfCallback));
    if (QCoreApplication* app = QCoreApplication::instance())
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
    signal->waitFor(NS_Shell::waitLimit(NS_Shell::TWait::Disposal));
}

void CompIHXInitialise::deleteSelf()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    delete m_lock;
    m_lock = nullptr;
    const std::shared_ptr<TDisposalSignal> signal = m_waitCondition;
    delete this;
    NS_Shell::objectGone();
    signal->signal();
}

// ---------------------------------------------------------------------------------------------
// The wrapper that carries the component into the GUI thread

ObjectWrapper::ObjectWrapper(CompIHXInitialise* target) : m_target(target)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void ObjectWrapper::doReleaseSelf()
{
    doReleaseSelfCallback(this);
}

void doReleaseSelfCallback(QObject* object)
{
    auto* wrapper = qobject_cast<ObjectWrapper*>(object);
    if (!wrapper)
        return;
    if (QCoreApplication::instance() && QAbstractEventDispatcher::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (CompIHXInitialise* target = wrapper->target())
        target->Destroy_CompIHXInitialise();
    wrapper->deleteLater();
}

void ObjectWrapper::doDiposeSelfAndFramework()
{
    if (!m_target)
        return;
    m_target->deleteSelf();
    m_target = nullptr;
    deleteLater();
    qAddPostRoutine(componentCountPostRoutine);
    TerminateFramework();
}

// ---------------------------------------------------------------------------------------------
// Sink registration with the host's connection points

bool ConnectionAdvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepReference,
                      ULONG* cookie)
{
    if (!source || !sink || !cookie)
        return false;
    void* object = nullptr;
    if (source->QueryInterface(kIID_IConnectionPointContainer, &object) != KtResult::Ok || !object)
        return false;
    auto* container = static_cast<IConnectionPointContainer*>(object);
    bool advised = false;
    IConnectionPoint* point = nullptr;
    if (container->FindConnectionPoint(iid, &point) == KtResult::Ok && point) {
        advised = point->Advise(sink, cookie) == KtResult::Ok;
        point->Release();
        if (advised && !keepReference)
            sink->Release();
    }
    container->Release();
    return advised;
}

bool ConnectionUnadvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepReference,
                        ULONG cookie)
{
    if (!source || !sink)
        return false;
    if (!keepReference)
        sink->AddRef();
    bool unadvised = false;
    void* object = nullptr;
    if (source->QueryInterface(kIID_IConnectionPointContainer, &object) == KtResult::Ok && object) {
        auto* container = static_cast<IConnectionPointContainer*>(object);
        IConnectionPoint* point = nullptr;
        if (container->FindConnectionPoint(iid, &point) == KtResult::Ok && point) {
            unadvised = point->Unadvise(cookie) == KtResult::Ok;
            point->Release();
        }
        container->Release();
    }
    if (!keepReference && !unadvised)
        sink->Release();
    return unadvised;
}
