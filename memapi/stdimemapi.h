#pragma once
// Generic base of every memory API: the memory-API lock, the observer dictionary, editor
// associations, the shell's objects, and the closing-down, online and suspension state. The
// implementation supplies the memory operations and calls initialize() before anything else.

#include "imemapi.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QUuid>

class QRecursiveMutex;

struct TEditorAssociation {
    QUuid module;
    int32_t editor = 0;
};

class StdIMemAPI : public IMemAPI {
public:
    StdIMemAPI();

    long MAPI_stringList(int, QStringList*) const override;
    long MAPI_translateErrorCode(long code, QString* text) override;
    long MAPI_forceRecursiveUpdate(QWidget*) override;
    long MAPI_associateEditor(short element, short param, short channel, int index,
                              const QUuid& module, int editor) override;
    long MAPI_getAssociatedEditor(short element, short param, short channel, int index,
                                  QUuid& module, int& editor) override;
    long MAPI_registerWindowControl(const char* name, const QUuid& module, int) override;
    long MAPI_sendWindowControl(const char* name, unsigned short) override;
    long MAPI_performUndoRedo(bool) override;
    long MAPI_save4undo(TMemProxy*) override;
    long MAPI_pushUndoObject(QBuffer*) override;
    long MAPI_flushUndoBuffers() override;
    long MAPI_totalRecall(void*, bool upload, unsigned int interval, IHXClientProgressHandler*,
                          long* error) override;
    long MAPI_recallFeatureSet(unsigned long*, unsigned short** names, unsigned long*, bool*,
                               unsigned long* preferred) override;
    void MAPI_cancelRecall() override;
    long MAPI_ignoreIntermediateChanges() const override;
    long MAPI_setIgnoreIntermediateChanges(bool ignore) const override;
    long MAPI_closingDown(bool set) const override;
    QObject* MAPI_qself() const override;
    int MAPI_online() const override;
    long MAPI_setOnline(unsigned int online) override;
    long MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int key,
                               TObserverProxy* observer) override;
    long MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key) override;
    TObserverProxy* MAPI_findObserver(unsigned int key, long* error) const override;
    long MAPI_lock(bool lock) const override;
    long MAPI_tryLock() const override;
    long MAPI_suspendNotifications(bool suspend) const override;
    long MAPI_blocked() const override;
    long MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                        IClientServices* services) override;
    long MAPI_setWorkspace(QMdiArea* workspace) override;
    QMdiArea* MAPI_workspace(long* error) const override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    int MAPI_proxiesNeeded() const override;
    IClientServices* MAPI_cs() const override;
    IPrefsQuery* MAPI_prefs() const override;
    QTimer* MAPI_blinkingTimer(bool* state, long* error) const override;
    long MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                         bool connect) const override;
    long MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                         bool connect) const override;
    long MAPI_serviceFrequentTasks() override;
    long MAPI_HXNotify(const tagHXMSG&) override;
    long MAPI_saveViaStream(QDataStream&) override;
    long MAPI_loadViaStream(QDataStream&) override;
    long MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                   bool& enabled) override;
    long MAPI_saveIStream(IStream*) override;
    long MAPI_loadIStream(IStream*) override;
    long MAPI_readMIDIFromPort(int port, const void* bytes, int length, bool, bool) override;
    long MAPI_setPortsFromPreferences() override;
    int MAPI_getKV208FromInpatch(short, short, short, bool*, TSingleBaseAddress*,
                                 long* error) override;
    long MAPI_setKV208FromInpatch(short, short, short, int) override;
    long MAPI_reqMeterData(bool, TMemProxyBasic*, short, short, short) const override;
    int MAPI_meterTable(int, int&, long* error) const override;
    long MAPI_reqTimeCodeCounter(bool, TMemProxyBasic*) const override;
    void* MAPI_fsNotifier(long* error) const override;
    long MAPI_uiEvent(unsigned int event) override;

    virtual ~StdIMemAPI();
    virtual long MAPI_suspended() const;
    virtual long initialize();
    virtual long terminate();

    // The console id taken from preference 0 by the base association (0..7).
    quint8 consoleId() const { return m_consoleId; }

    // Observer registered without a proxy under this key is taken out again on unregistering.
    static constexpr unsigned int kDetachedObserverKey = 0xBEAFDEADu;

protected:
    // Closing down: nothing more is posted to refresh this memory API's controls, and the
    // refreshes still queued are cancelled. An implementation's destructor calls it first, on the
    // GUI thread, so that no refresh runs on the parts it takes down; the base calls it again.
    void stopRefreshes();

    // Fields the implementation reads and writes directly.
    QRecursiveMutex* m_lock = nullptr;
    QObject* m_qself = nullptr;              // the document object; deleted by terminate()
    mutable QTimer* m_blinkTimer = nullptr;  // child of m_qself
    mutable MemAPITask* m_taskObject = nullptr;
    TMIDIProxyInOut* m_ioProxy = nullptr;
    IPrefsQuery* m_prefs = nullptr;
    IClientServices* m_cs = nullptr;
    QHash<quint32, TObserverProxy*> m_observers; // owns its items; touched under m_lock only
    QPointer<QObject> m_workspace;               // a QMdiArea
    QMap<QString, TEditorAssociation> m_editorAssociations;
    quint8 m_consoleId = 0;
    mutable bool m_closingDown = false;
    mutable bool m_ignoreIntermediateChanges = false;
    int32_t m_online = 0;
    bool m_blinkState = false;
    mutable int32_t m_suspendCount = 0;

private:
    long connectByName(QObject* sender, const char* signal, QObject* receiver, const char* slot,
                       bool connect) const;

    StdIMemAPI(const StdIMemAPI&) = delete;
    StdIMemAPI& operator=(const StdIMemAPI&) = delete;
};
