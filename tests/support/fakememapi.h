/*
 * Gives a test an in-memory parameter store that code under test can use through the console's
 * memory interface. The test first defines parameters and named addresses, then lets the code bind
 * proxies and write values, and at the end reads back what was recorded. The lists and counters
 * only grow, since no method clears them, so a test that checks one step compares with the state
 * before it or starts with a new object. Some records are mutable because the interface declares
 * the calls that fill them const.
 */
#pragma once
// A small memory for tests: parameters in a table, named addresses defined by the test, the
// binding and alerting the console performs, and a record of what was written and locked.

#include "stdimemapi.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <atomic>

// The QObject face of the fake memory: a signal and a slot to connect to by name.
class CFakeDocument : public QObject {
    Q_OBJECT
public:
    // The values passed to poke(), in order of arrival, repeats included.
    QList<int> pokes;

public Q_SLOTS:
    void poke(int value) { pokes.append(value); }

Q_SIGNALS:
    // For the test to emit: a parameter write in CFakeMemAPI does not raise it.
    void changed(int value);
};

// The reference count does not keep this object alive. Its lifetime is the test's to manage, and
// it must outlast the proxies bound to it.
class CFakeMemAPI : public StdIMemAPI {
public:
    // One MAPI_setIndParam call, recorded even if the value did not change or notifications were
    // suspended. defineParam() leaves no such record.
    struct TWrite {
        short element, param, channel;
        int value;
    };

    // These defaults are also the answer for a parameter that was never defined. min and max are
    // reported to callers but not enforced on writes.
    struct TParam {
        int value = 0;
        int min = 0;
        int max = 127;
        int defaultValue = 0;
        bool visible = true;
        bool enabled = true;
    };

    CFakeMemAPI();
    ~CFakeMemAPI() override;

    // ---- set-up by the test
    // One parsed entry: the address for server channels start .. start + length - 1.
    static IMemAPI::TSingleAddress entry(short element, short channel, short param,
                                         short rangeStart = 0, short rangeLength = 1);
    // Named address -> parsed entries (ranges of server channels).
    void defineAddress(const QString& name, const QList<IMemAPI::TSingleAddress>& entries);
    // Adds or replaces a parameter without alerting anybody.
    void defineParam(short element, short param, short channel, const TParam& info);
    // Returned for whichever elements are asked about, until it is set again.
    void setIdenticalElementsAnswer(long answer) { m_identicalAnswer = answer; }
    // Sets the return code alone; the visible and enabled states still come from the parameter's
    // TParam.
    void setEditStateAnswer(long answer) { m_editStateAnswer = answer; }

    // ---- what happened
    QList<TWrite> writes() const { return m_writes; }
    // One array for each accepted MAPI_writeMIDI call. A null pointer or a length of 0 or less is
    // refused and adds nothing.
    QList<QByteArray> midiOut() const { return m_midiOut; }
    // Each MAPI_identicalElements question: the proxy's element and param, the record's element.
    QList<QList<int>> identicalElementsQuestions() const { return m_identicalQuestions; }
    // The fake's own locking is counted too: one notifying write locks in MAPI_setIndParam and
    // again in MAPI_memApiTaskObject. Comparing the growth of this count with that of
    // unlockCalls() shows whether a step was balanced.
    int lockCalls() const { return m_lockCalls.load(); }
    int unlockCalls() const { return m_unlockCalls.load(); }
    // Does not grow when a proxy that already holds parsed entries is assigned again.
    int parseCalls() const { return m_parseCalls; }
    // The handler passed last, or null if there was none; it is not owned.
    TResponseHandler* responseHandler() const { return m_responseHandler; }
    CFakeDocument* document() const { return static_cast<CFakeDocument*>(m_qself); }
    TParam param(short element, short param, short channel) const;

    // ---- IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ---- memory operations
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
    long MAPI_parse(TCompleteAddress& address, const QString* namedAddress) const override;
    long MAPI_assignServerChannel(TMemProxy* proxy, int serverChannel) const override;
    long MAPI_assignServer(QObject* root, int serverChannel) const override;
    long MAPI_lock(bool lock) const override;
    long MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const override;
    MemAPITask* MAPI_memApiTaskObject(long* error) const override;
    long MAPI_writeMIDI(const void* bytes, int length) const override;
    long MAPI_readMIDI(const void* bytes, int length, bool, bool) override;
    long MAPI_getIndParamDirectMemAPI(int&, short, short, short) const override;
    long MAPI_getElementDirty(short, unsigned int) override;
    long MAPI_getIndParamDirty(short, short, short, unsigned int, bool) override;
    long MAPI_getIndFloatParam(int, float, int) override;
    long MAPI_getDisplayStringForValue(short channel, int table, QString* text, QPixmap* pixmap,
                                       int value, int, short element,
                                       short param) const override;
    int MAPI_frequency(long* error) const override;
    long MAPI_faderConvertLinearToNonLinear(int& value, short, short, int) override;
    long MAPI_faderConvertNonLinearToLinear(int& value, short, short, int) override;
    void* MAPI_xtndInterface(long* error) override;
    long MAPI_translateSymbolicNames(TSymbolQuery*) const override;
    int MAPI_maxAllChannels(long* error) const override;
    long MAPI_postParamChangeMIDImsg(short, short, short, int) const override;
    long MAPI_identicalElements(short, short, short, long* error) const override;
    long MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                   bool& enabled) override;

private:
    // Keyed by ObserverKey(element, param, channel), in that order; each lookup has to build its
    // key the same way.
    QHash<quint32, TParam> m_params;
    QHash<QString, QList<IMemAPI::TSingleAddress>> m_addresses;
    QList<TWrite> m_writes;
    mutable QList<QByteArray> m_midiOut;
    mutable std::atomic<int> m_lockCalls{0};
    mutable std::atomic<int> m_unlockCalls{0};
    mutable int m_parseCalls = 0;
    mutable TResponseHandler* m_responseHandler = nullptr;
    long m_identicalAnswer = 0;
    mutable QList<QList<int>> m_identicalQuestions;
    long m_editStateAnswer = 0;
    // Starts at 1 for the test's own hold, so matched AddRef and Release calls bring it back to 1.
    int32_t m_refCount = 1;
};
