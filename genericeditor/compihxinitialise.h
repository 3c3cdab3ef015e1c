#pragma once
// The shell's main component: what the host creates for one document through the plug-in
// factory. It owns the Qt application server reference, the preferences, the add-ons, the
// user-interface server, the console and the host MIDI port pairs, and carries the other host
// interfaces in five aggregated objects.

#include "componentobject.h"

#include <QList>
#include <QObject>
#include <QMdiArea>
#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

class IMemAPI;
class QMdiArea;
class QRect;
class QUuid;
struct TAddOnDescriptor;
class QRecursiveMutex;
class QWidget;
class CompIHXNotificationSink;
class CompISpecifyPropertyPages;
class CompIHXEventFilter;
class CompIPersistStream;
class CompIHXServices;
class CUserInterfaceServer;
class EditorIPrefsQuery;
class TInputOutput;
class TDisposalSignal;
struct TCompIHXInitialisePrivate;

class CompIHXInitialise : public TComponentObject<IHXInitialise> {
public:
    // 27BCAAFD-5FDD-4E72-B9BB-AC16CA8FBA51, the class of the main component.
    static const Z_GUID guid;

    CompIHXInitialise(IUnknown* outer, const Z_GUID& factoryId, bool registerFactory);

    HRESULT HXConnect(IUnknown* host, IHXAsyncOutput* output, _HXINITIALISE_MODE mode, ULONG value,
                      ULONG* flags) override;
    HRESULT HXDisconnect() override;

    HRESULT Init_CompIHXInitialise();
    void Destroy_CompIHXInitialise();
    // The final deletion, on the GUI thread only.
    void deleteSelf();

    bool documentDirty() const;
    void setDocumentDirty(bool dirty);

    static HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    HRESULT AggrQueryInterface(CFUUIDBytes iid, void** out);

    // The port pair at an index, under the component lock; null past the end.
    TInputOutput* inputOutput(int index) const;
    void forceUpdatePortInformationForAll();

    IMemAPI* console() const { return m_console; }
    IUnknown* host() const { return m_host.get(); }
    IHXAsyncOutput* asyncOutput() const { return m_asyncOutput.get(); }
    EditorIPrefsQuery* preferences() const { return m_preferences; }
    CUserInterfaceServer* userInterfaceServer() const;
    CompIHXEventFilter* eventFilter() const { return m_eventFilter.get(); }
    QRecursiveMutex* componentLock() const { return m_lock; }
    bool disposed() const { return m_disposed != 0; }

    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    void setPageSize(int width, int height);
    // Read by reopen requests from host threads, cleared by the GUI thread's first reopen.
    bool firstShowing() const
    {
        return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(m_firstShowing)).load() != 0;
    }
    void setFirstShowing(bool first) { std::atomic_ref<uint8_t>(m_firstShowing).store(first ? 1 : 0); }

    // The add-ons found at construction, in discovery order (the list, not a copy).
    QList<TAddOnDescriptor*>& modules();
    bool addOnsInitialised() const;
    // Initialises every add-on with the console and the client services, once: the first call
    // that finds a console does it.
    void initializeAddOnModules(CUserInterfaceServer* server);

    // The workspace of the editor windows: created in `parent` on the first call, moved into
    // `parent` (or kept hidden under the server's step parent when it is null) afterwards.
    QMdiArea* workspace(QWidget* parent);
    QMdiArea* currentWorkspace() const;
    // The menus of the add-ons' editor descriptions, the Windows menu, then UI event 0.
    void createUIElements(CUserInterfaceServer* server);
    // Opens editors of the add-ons of a module (every add-on's default editors when it is null).
    void createEditorByCLSID(unsigned flags, bool show, const QUuid& module, int editorId,
                             QWidget** out, CUserInterfaceServer* server, const QRect* rect);
    // UI event to every add-on and the console: 0 interface built, 1 removed, 2 windows reopened.
    void doNotifyAboutUIEvent(unsigned code);

    // A project load that the host asked for before connecting reaches the GUI thread ahead of
    // the connection: the stream is kept (with a reference) and read once the connection has
    // made the console. A later one replaces an earlier one. GUI thread only.
    void deferProjectLoad(IStream* stream);

protected:
    ~CompIHXInitialise() override;
    void finalRelease() override { Destroy_CompIHXInitialise(); }

private:
    QRecursiveMutex* m_lock = nullptr;
    TCOMPtr<CompIHXNotificationSink> m_notificationSink;
    TCOMPtr<CompISpecifyPropertyPages> m_propertyPages;
    IUnknown* m_consoleFactory = nullptr;
    IMemAPI* m_console = nullptr;
    TCOMPtr<CompIHXEventFilter> m_eventFilter;
    TCOMPtr<CompIPersistStream> m_persistence;
    TCOMPtr<CompIHXServices> m_services;
    std::vector<TInputOutput*> m_portProxies;
    TCOMPtr<IUnknown> m_host;
    TCOMPtr<IHXAsyncOutput> m_asyncOutput;
    ULONG m_sinkCookie = 0;
    IStream* m_deferredProjectLoad = nullptr;
    TCompIHXInitialisePrivate* m_private = nullptr;
    EditorIPrefsQuery* m_preferences = nullptr;
    QPointer<CUserInterfaceServer> m_userInterface;
    QPointer<QMdiArea> m_workspace;
    int32_t m_pageWidth = -1;
    int32_t m_pageHeight = -1;
    uint8_t m_firstShowing = 1;
    uint8_t m_disposed = 0;
    // Shared with a host thread that waits for the disposal, so that the thread can still wake
    // from it after the component has gone.
    std::shared_ptr<TDisposalSignal> m_waitCondition;

    HRESULT connectOnGuiThread(IUnknown* host, IHXAsyncOutput* output, ULONG* flags);
    HRESULT disconnectOnGuiThread();
    void releasePortProxies();
    void runDeferredProjectLoad();
};

// Carries the component into the GUI thread during its destruction.
class ObjectWrapper : public QObject {
    Q_OBJECT
public:
    explicit ObjectWrapper(CompIHXInitialise* target);
    CompIHXInitialise* target() const { return m_target; }

public Q_SLOTS:
    void doReleaseSelf();
    void doDiposeSelfAndFramework();

private:
    CompIHXInitialise* m_target;
};

void doReleaseSelfCallback(QObject* wrapper);

// Register and unregister a sink with a connection point of the host.
bool ConnectionAdvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepReference,
                      ULONG* cookie);
bool ConnectionUnadvise(IUnknown* source, CFUUIDBytes iid, IUnknown* sink, bool keepReference,
                        ULONG cookie);

// One more (one less) user of the Qt application server.
void InitializeFramework();
void TerminateFramework();

// Components that finished their initialisation and whose Qt application has not ended yet.
extern int32_t g_cComponents;
void componentCountPostRoutine();

// The plug-in factory and the host's unload check, exported by the shell library.
extern "C" __attribute__((visibility("default"))) void* MacLoaderFactory(CFAllocatorRef allocator,
                                                                         CFUUIDRef typeId);
extern "C" __attribute__((visibility("default"))) HRESULT HXCanUnloadNow();
void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef typeId);

namespace NS_Shell {
// Component objects alive or still disposing; the library may be unloaded only at 0.
void objectCreated();
void objectGone();
int liveObjects();
} // namespace NS_Shell
