#pragma once
// Host calls carried into the GUI thread. An operation that must touch the user interface (or,
// for a project load, wait for the console) and is called on a host thread packs its arguments
// into a record, posts the record to the GUI thread and answers the host at once. The record
// holds a reference on its target until it is deleted, so the target outlives the call.

#include "hostinterfaces.h"

#include <QObject>
#include <QPointer>

class CompIPersistStream;
class CompIPropertyPage;

class TSimpleMarshaller : public QObject {
    Q_OBJECT
public:
    explicit TSimpleMarshaller(IUnknown* target);
    ~TSimpleMarshaller() override;

    // The result of the call so far. On the GUI thread 0x80000008 at once. Elsewhere, with
    // dispose false, waits (up to 60 s) until the call has run; with dispose true it does not
    // wait. With dispose true the record is handed to deleteLater().
    int32_t statusCode(bool dispose);
    void releaseWaitCondition();

    // Posts the record to the GUI thread, where `marshall` runs it; the record is deleted there.
    template <class Record>
    static void post(Record* record)
    {
        postEvent(record, &Record::marshall);
        record->statusCode(true);
    }

    // Posts a record that deletes itself once its call has run. The poster does not touch it
    // afterwards: the GUI thread may already have run and deleted it.
    template <class Record>
    static void postSelfDeleting(Record* record)
    {
        postEvent(record, &Record::marshall);
    }

    // The GUI thread's side of the handover: called before a posted record is looked at, it
    // makes everything the posting thread did before posting visible, in the C++ memory model
    // itself rather than only through the event queue's lock inside Qt.
    static void takeOver();
    // The posting thread's side: everything it did with the record and its events so far.
    static void publish();

protected:
    // A deferred deletion requested by the posting thread is taken over like a call.
    bool event(QEvent* event) override;

    static void postEvent(TSimpleMarshaller* record, void (*marshall)(QObject*));

    // The GUI thread's side of a posted call. The poster asks for the record's deletion right
    // after posting, and a pass of the GUI thread that delivers only deferred deletions may come
    // between the two events: the deletion then waits until the call has run, or the call would
    // be lost (a page never activated or shown, a resize never made). callBegins() marks the
    // call as under way; callEnded() carries out a deletion that waited, after which the record
    // is gone.
    void callBegins() { m_callBegun = true; }
    void callEnded();

    int32_t m_result = 0;
    IUnknown* m_target = nullptr;
    int32_t m_doneCount = 0;
    // Written by the poster before posting, read on the GUI thread after takeOver().
    bool m_posted = false;
    // GUI thread only.
    bool m_callBegun = false;
    bool m_deletionWaits = false;
};

// The run-time cast of the target and the GUI-thread function of every record class.
template <class Record, class Target>
class TMarshalledCall : public TSimpleMarshaller {
public:
    using TSimpleMarshaller::TSimpleMarshaller;
    Target* target() const { return m_target ? dynamic_cast<Target*>(m_target) : nullptr; }

    static void marshall(QObject* object)
    {
        takeOver();
        auto* record = dynamic_cast<Record*>(object);
        if (!record)
            return;
        record->callBegins();
        Target* target = record->target();
        if (!target) {
            record->callEnded();
            return;
        }
        // The call may run a nested event loop, which delivers the record's deferred deletion
        // as well: the target is held for the call, and the record is written only while it
        // is still there.
        QPointer<QObject> alive(record);
        target->AddRef();
        const HRESULT result = record->call(target);
        if (alive) {
            record->m_result = result;
            record->releaseWaitCondition();
        }
        target->Release();
        if (alive)
            record->callEnded();
    }
};

#define KT_MARSHALLED_RECORD(Name, Target) class Name : public TMarshalledCall<Name, Target>

KT_MARSHALLED_RECORD(IPropertyPage_Activate_params, IPropertyPage) {
public:
    IPropertyPage_Activate_params(IUnknown* target, void** window, const tagRECT* rectangle);
    HRESULT call(IPropertyPage* page) { return page->Activate(m_window, &m_rectangle, false); }

private:
    void** m_window;
    tagRECT m_rectangle;
};

KT_MARSHALLED_RECORD(IPropertyPage_Deactivate_params, IPropertyPage) {
public:
    using TMarshalledCall::TMarshalledCall;
    HRESULT call(IPropertyPage* page) { return page->Deactivate(); }
};

KT_MARSHALLED_RECORD(IPropertyPage_GetPageInfo_params, IPropertyPage) {
public:
    IPropertyPage_GetPageInfo_params(IUnknown* target, tagPROPPAGEINFO* info)
        : TMarshalledCall(target), m_info(info) {}
    HRESULT call(IPropertyPage* page) { return page->GetPageInfo(m_info); }

private:
    tagPROPPAGEINFO* m_info;
};

KT_MARSHALLED_RECORD(IPropertyPage_Show_params, IPropertyPage) {
public:
    IPropertyPage_Show_params(IUnknown* target, uint32_t command)
        : TMarshalledCall(target), m_command(command) {}
    HRESULT call(IPropertyPage* page) { return page->Show(m_command); }

private:
    uint32_t m_command;
};

KT_MARSHALLED_RECORD(IPropertyPage_SetObjects_params, IPropertyPage) {
public:
    IPropertyPage_SetObjects_params(IUnknown* target, ULONG count, IUnknown** objects)
        : TMarshalledCall(target), m_count(count), m_objects(objects) {}
    HRESULT call(IPropertyPage* page) { return page->SetObjects(m_count, m_objects); }

private:
    ULONG m_count;
    IUnknown** m_objects;
};

KT_MARSHALLED_RECORD(IPropertyPage_Move_params, IPropertyPage) {
public:
    IPropertyPage_Move_params(IUnknown* target, const tagRECT* rectangle);
    HRESULT call(IPropertyPage* page) { return page->Move(&m_rectangle); }

private:
    tagRECT m_rectangle;
};

KT_MARSHALLED_RECORD(IHXInitialise_HXConnect_params, IHXInitialise) {
public:
    IHXInitialise_HXConnect_params(IUnknown* target, IUnknown* host, IHXAsyncOutput* output,
                                   _HXINITIALISE_MODE mode, ULONG value, ULONG* flags)
        : TMarshalledCall(target), m_host(host), m_output(output), m_mode(mode), m_value(value),
          m_flags(flags) {}
    HRESULT call(IHXInitialise* component)
    {
        return component->HXConnect(m_host, m_output, m_mode, m_value, m_flags);
    }

private:
    IUnknown* m_host;
    IHXAsyncOutput* m_output;
    _HXINITIALISE_MODE m_mode;
    ULONG m_value;
    ULONG* m_flags;
};

KT_MARSHALLED_RECORD(IHXInitialise_HXDisconnect_params, IHXInitialise) {
public:
    using TMarshalledCall::TMarshalledCall;
    HRESULT call(IHXInitialise* component) { return component->HXDisconnect(); }
};

// Runs removeUI() and deletes itself at once: no result is kept.
class IPropertyPage_removeUI_params : public TSimpleMarshaller {
    Q_OBJECT
public:
    using TSimpleMarshaller::TSimpleMarshaller;
    CompIPropertyPage* target() const;
    static void marshall(QObject* object);
};

// Holds a reference on the host's stream until the load has run.
class IPersistStream_Load_params : public TSimpleMarshaller {
    Q_OBJECT
public:
    IPersistStream_Load_params(IUnknown* target, IStream* stream);
    ~IPersistStream_Load_params() override;
    CompIPersistStream* target() const;
    static void marshall(QObject* object);

private:
    IStream* m_stream;
};
