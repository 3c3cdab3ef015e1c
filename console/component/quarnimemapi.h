#pragma once
// The console component: the instrument's implementation of the memory API. It owns the synth
// memory front, the document object, the total-recall engine, the task thread (created on first
// use), the remote port proxy and the console's translator. The shell creates it through
// MemAPI_Factory() and holds the one reference; everything else reaches it through IMemAPI.
//
// Threads: every operation that touches the memory holds the memory-API lock (recursive) and may
// be called from any thread; construction and teardown run on the thread that connects or
// releases, with nothing else using the object meanwhile.

#include "stdimemapi.h"
#include "utilities.h"

#include <array>
#include <bitset>
#include <functional>
#include <memory>

class CSynthMemory;
class QByteArray;
class QUuid;
class QVariant;
struct tagHXPORTDATA;
class QTranslator;
class QuarnIMemAPIQObject;
class RecallLogic;

class QuarnIMemAPI : public StdIMemAPI {
public:
    // Every element has this many channels (0 .. 72).
    static constexpr int kChannels = 73;
    // Element 55, params 0 .. 2 are written even when the value does not change.
    static constexpr int kAlwaysWrittenElement = 0x37;
    static constexpr int kAlwaysWrittenLastParam = 2;

    // factoryId: the platform factory the instance is announced to when registerInstance is
    // true (the console's own factory passes false).
    QuarnIMemAPI(IUnknown* outer, const Z_GUID& factoryId, bool registerInstance);

    // ---- IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object);

    // ---- parameter access
    long MAPI_pairCopy(short, int, int, bool) override;
    long MAPI_pairBreak(short, int, int) override;
    int MAPI_getNumElements(long* error) const override;
    int MAPI_getNumParams(short element, long* error) const override;
    int MAPI_getNumChannels(short element, long* error) const override;
    long MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const override;
    long MAPI_setLibData(int, short, short, const unsigned char*, int, bool) override;
    long MAPI_getLibInfo(int, short, QObject**, TLibData*, bool, unsigned char) const override;
    int MAPI_getIndParamDefault(short element, short param, short channel, bool alternative,
                                long* error) const override;
    int MAPI_getIndParamMin(short element, short param, short channel,
                            long* error) const override;
    int MAPI_getIndParamMax(short element, short param, short channel,
                            long* error) const override;
    int MAPI_getIndParam(short element, short param, short channel, bool,
                         long* error) const override;
    long MAPI_setIndParam(short element, short param, short channel, int value,
                          unsigned int dirtyFlags, EPostAction action) override;
    unsigned int MAPI_dirtyAllFlags(long* error) const override;
    unsigned int MAPI_lcdFlags(long* error) const override;
    unsigned int MAPI_smFlags(long* error) const override;
    long MAPI_getIndParamDirectMemAPI(int&, short, short, short) const override;
    long MAPI_getElementDirty(short, unsigned int) override;
    long MAPI_getIndParamDirty(short element, short param, short channel, unsigned int mask,
                               bool) override;
    long MAPI_getIndFloatParam(int, float, int) override;
    long MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap,
                                       int value, int, short element,
                                       short param) const override;
    int MAPI_frequency(long* error) const override;
    long MAPI_faderConvertLinearToNonLinear(int& value, short, short, int) override;
    long MAPI_faderConvertNonLinearToLinear(int& value, short, short, int) override;
    void* MAPI_xtndInterface(long* error) override;
    int MAPI_maxAllChannels(long* error) const override;
    long MAPI_postParamChangeMIDImsg(short element, short param, short channel,
                                     int value) const override;
    long MAPI_identicalElements(short, short, short, long* error) const override;
    long MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                   bool& enabled) override;

    // ---- the memory-API lock (recursive); a hold's nesting is counted for the release probe
    long MAPI_lock(bool lock) const override;
    long MAPI_tryLock() const override;
    // Tests: `probe` runs on the calling thread each time that thread lets go of its outermost
    // hold of the lock, once the lock is free: a point where another thread (a host's save) may
    // come in between two holds of one step. Set and cleared on that thread; empty: none.
    void setLockReleaseProbe(std::function<void()> probe);

    // ---- named addresses
    long MAPI_parse(TCompleteAddress& address, const QString* namedAddress) const override;
    long MAPI_assignServerChannel(TMemProxy* proxy, int serverChannel) const override;
    long MAPI_assignServer(QObject* root, int serverChannel) const override;
    long MAPI_translateSymbolicNames(TSymbolQuery* queries) const override;

    // ---- task thread, MIDI (consolemidi.cpp), shell objects, UI events
    MemAPITask* MAPI_memApiTaskObject(long* error) const override;
    long MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const override;
    long MAPI_writeMIDI(const void* bytes, int length) const override;
    long MAPI_readMIDI(const void* bytes, int length, bool sysEx, bool channelMessage) override;
    long MAPI_readMIDIFromPort(int port, const void* bytes, int length, bool sysEx,
                               bool channelMessage) override;
    long MAPI_setPortsFromPreferences() override;
    long MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                        IClientServices* services) override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    int MAPI_proxiesNeeded() const override;
    long MAPI_HXNotify(const tagHXMSG&) override;
    long MAPI_uiEvent(unsigned int event) override;

    // ---- total recall (consolerecall.cpp)
    long MAPI_totalRecall(void*, bool upload, unsigned int features,
                          IHXClientProgressHandler* handler, long* error) override;
    long MAPI_recallFeatureSet(unsigned long* first, unsigned short** names,
                               unsigned long* third, bool* flag,
                               unsigned long* preferred) override;
    void MAPI_cancelRecall() override;

    // ---- the host project chunk (projectchunk.cpp)
    // Save writes "HXZT", "2000", the body's length and the body; the document's dirty flag is
    // cleared only when every byte reached the stream. Load reads that form or the older one and
    // applies all of it or, for a damaged chunk, nothing. The body: preferences, document data
    // and window layout in a Qt 3 data stream.
    long MAPI_saveIStream(IStream* stream) override;
    long MAPI_loadIStream(IStream* stream) override;
    long MAPI_saveViaStream(QDataStream& stream) override;
    long MAPI_loadViaStream(QDataStream& stream) override;
    // Without a console: reads one chunk of either form from the host's stream and checks all of
    // it as a load would, on a model of its own (a host may load its project before the console
    // exists). 0 with the chunk's bytes in `chunk`, ready for a later MAPI_loadIStream; else the
    // answer that load would give.
    static long readCheckedChunk(IStream* stream, QByteArray& chunk);

    // ---- the console's own operations
    virtual int MAPI_translateElementIndex(int size, short index, long* error) const;
    virtual long MAPI_getBlkAndParamDirtyFlag(unsigned int block, unsigned int& blockFlags,
                                              unsigned char*& paramFlags);
    virtual long MAPI_getIndParamDirtyFlag(int index, unsigned char* flags);
    // 0 when the block's n-th parameter exists (its three address bytes in `address`), else 1.
    virtual long MAPI_getParamAddress(unsigned int block, int index, unsigned char* address);

    // ---- used by the console's own objects
    // Alerts the address's observers in the calling thread and wakes the task thread.
    void trigerMemAPITask(int element, int param, int channel) const;
    void readRemoteControl(const void* bytes, int length, bool sysEx);
    // On the GUI thread: every observer refreshes. Elsewhere nothing.
    void notifyAllObservers();
    // Alerts every parameter of a block and wakes the task thread. Nothing calls it.
    void notifyTaskObject(int block, bool direct);
    // A new document: the model is built again and the ports and settings given to it again.
    void resetSettings();

    // ---- ports (consolemidi.cpp)
    // The name of the port with that identity as a QVariant string; empty when not found.
    QVariant FindPortDescriptor(QUuid id, bool output, TMIDIProxyInOut* proxy);
    // Frees every entry's name and the entry array; the count is left as it was.
    static void ReleaseHXPORTMemory(tagHXPORTDATA& table);
    // Port proxy `index` exists and has a port of the direction (0 input, 1 output).
    bool connected_port(int index, int direction) const;
    // Port proxy 0 has an output port, after selecting the ports from the preferences when it
    // had none (a new document leaves them unselected).
    bool outputPortReady();
    // "KT5/KT7 Editor ports are not setup!", translated: what a transfer without ports reports.
    static QString portsNotSetUpText();
    // Under the memory-API lock, before a voice's send: every note that MAPI_writeMIDI started
    // and no note off ended yet gets its note off now, ahead of the voice, so that no note
    // sounds on into the voice that replaces the one it was played with (a key held while
    // another voice is opened or auditioned). The key's own release sends its note off again.
    void endSoundingNotes();
    // Built, called nowhere in the system.
    unsigned char put_synth_in_multi_mode();
    void autoSetRemotePorts();
    static void remoteSurfaceNotification_bridge(QObject* target);

    QuarnIMemAPIQObject* qself() const;
    CSynthMemory* synthMemory() const { return m_synthMemory; }
    RecallLogic* recallLogic() const { return m_recallLogic; }
    int32_t referenceCount() const { return InterlockedExchangeAdd(&m_refCount, 0); }

private:
    class OutputSelectionListener;

    ~QuarnIMemAPI() override;
    void loadTranslator();
    // A port pair chose another output port (or none): the document hears of it while `pair` is
    // the console's port pair 0.
    void outputSelected(const TMIDIProxyInOut* pair);

    // The notes sounding on each MIDI channel, as MAPI_writeMIDI wrote them; under the lock.
    mutable std::array<std::bitset<128>, 16> m_soundingNotes{};
    mutable int32_t m_refCount = 1;
    IUnknown* m_outer = nullptr;
    HRESULT (QuarnIMemAPI::*m_nonDelegatingQuery)(REFIID, void**) = nullptr;
    const void* m_factoryId = nullptr; // a platform UUID while announced to the factory
    CSynthMemory* m_synthMemory = nullptr;
    TMIDIProxyInOut* m_remoteProxy = nullptr;
    RecallLogic* m_recallLogic = nullptr;
    QTranslator* m_translator = nullptr;
    // What each associated port pair tells of its output selections; the pairs share it, so
    // that the console and its pairs may go in either order without writing into each other.
    std::shared_ptr<OutputSelectionListener> m_outputListener;
    // The holder's nesting of the lock: changed under the lock only.
    mutable int32_t m_lockDepth = 0;
    // The release probe and its thread; the thread is set and read under the lock, the probe is
    // set and run on that thread only.
    std::function<void()> m_releaseProbe;
    Qt::HANDLE m_releaseProbeThread = nullptr;
};

// The console library's one entry point: the process-wide factory, created on the first call,
// with one more reference on every later call. Its QueryInterface creates a console for the
// IMemAPI identifier and for nothing else.
class QuarnMemAPIFactory : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    virtual ~QuarnMemAPIFactory();

    // The process-wide instance: created with one reference, or the existing one with one
    // reference more. Safe from any thread.
    static QuarnMemAPIFactory* obtain();
    static QuarnMemAPIFactory* instance() { return s_instance; }

private:
    QuarnMemAPIFactory() = default;

    int32_t m_refCount = 1;
    static QuarnMemAPIFactory* s_instance;
};

extern "C" __attribute__((visibility("default"))) IUnknown* MemAPI_Factory();

