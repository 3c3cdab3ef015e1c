/*
 * Declares the abstract operations on an instrument's memory, in which a parameter is named by
 * element, param and channel. Callers turn a text address into these indices, read and write
 * values with them, and register observers under one key packed from the same three numbers.
 * Locking, undo, recall, MIDI traffic and the links to editor windows go through the same object.
 * A result code comes back as the return value, or through an error pointer in many operations
 * whose return value is the answer itself.
 */
#pragma once
// The memory API: the one interface through which the shell, the add-ons, the controls and the
// console's own objects reach the instrument's memory. Operations keep their slot order; other
// libraries call through this vtable. Codes are the 32-bit KtResult codes widened to long.

#include "cfplugincom.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdint>

// Names are enough here because the operations take these types by pointer or reference. A caller
// that uses one of the objects includes its header itself.
class QBuffer;
class QDataStream;
class QMdiArea;
class QObject;
class QPixmap;
class QTimer;
class QUuid;
class QWidget;

class IClientServices;
class IHXClientProgressHandler;
class IPrefsQuery;
class IStream;
class MemAPITask;
class TMIDIProxyInOut;
class TMemProxy;
class TMemProxyBasic;
class TObserverProxy;
class TResponseHandler;
struct tagHXMSG;

// Key of the observer dictionary: 10 bits element, 11 bits param, 11 bits channel.
inline constexpr quint32 ObserverKey(int element, int param, int channel)
{
    // Element 3, param 5, channel 2 gives 3 * 4194304 + 5 * 2048 + 2 = 12593154. Nothing is
    // masked, so the caller keeps element within 0 to 1023 and param and channel within 0 to 2047:
    // channel 2048 would give the key of the next param's channel 0, and a negative channel or
    // param sets the bits of the fields above it. Relative and unresolved addresses therefore have
    // to be resolved before a key is built.
    return (quint32(element) << 22) | (quint32(param) << 11) | quint32(channel);
}

// The position of each operation is part of the binary contract. Putting a new one before slot 38
// would move MAPI_setIndParam to 39, and a library built earlier would then run the new operation
// in its place; so additions go after the last slot, and signatures stay as they are. A virtual
// destructor would take up slots too, and none is declared: an object is never deleted through
// this pointer, its lifetime goes through the reference counting of IUnknown.
class IMemAPI : public IUnknown {
public:
    // A resolved parameter address. In a parsed entry a channel of -2 or -3 is relative to the
    // server channel and a negative param is a relative parameter number; -1 is unresolved.
    struct TSingleBaseAddress {
        // Sixteen signed bits hold the indices that ObserverKey can pack, up to 1023 and 2047, and
        // leave the negative numbers free as markers.
        int16_t element;
        int16_t channel;
        int16_t param;
    };

    // The same, with the range of server channels the entry covers.
    struct TSingleAddress : TSingleBaseAddress {
        // A start and a length, not a start and an end.
        int16_t rangeStart;
        int16_t rangeLength;
    };

    // A parsed named address; entries allocated with new[] by MAPI_parse, freed by the holder.
    struct TCompleteAddress {
        // The struct has no destructor and no initial values. A copy shares the array, so just one
        // holder may release it, with delete[]; a holder that may be released before any parse
        // sets entries to null first, on which delete[] does nothing.
        int32_t count;
        TSingleAddress* entries;
    };

    // Passed to MAPI_setIndParam with each write.
    enum EPostAction {
        ePostNothing = 0,
        ePostMarkSendDirty = 1 // also mark the send-to-instrument dirty bits (MAPI_smFlags)
    };

    // "group/param" text in, element and param indices out (element -1 asks for resolution).
    struct TSymbolQuery {
        // A plain pointer that owns nothing: the caller keeps the text alive for the length of the
        // call.
        const char* name;
        int16_t element;
        int16_t param;
    };

    // Named by MAPI_getLibInfo; no memory fills it.
    struct TLibData {
        int32_t reserved;
    };

    // slots 0..2 come from IUnknown
    virtual long MAPI_stringList(int, QStringList*) const = 0;                                // 3
    virtual long MAPI_translateErrorCode(long code, QString* text) = 0;                       // 4
    virtual long MAPI_forceRecursiveUpdate(QWidget*) = 0;                                     // 5
    virtual long MAPI_associateEditor(short element, short param, short channel, int index,
                                      const QUuid& module, int editor) = 0;                   // 6
    // Takes the same four-part key as MAPI_associateEditor, with the module and editor number as
    // outputs. Together these two name one window, in the form in which CS_openEditor expects it.
    virtual long MAPI_getAssociatedEditor(short element, short param, short channel, int index,
                                          QUuid& module, int& editor) = 0;                    // 7
    virtual long MAPI_registerWindowControl(const char* name, const QUuid& module, int) = 0;  // 8
    virtual long MAPI_sendWindowControl(const char* name, unsigned short) = 0;                // 9
    virtual long MAPI_performUndoRedo(bool) = 0;                                              // 10
    virtual long MAPI_save4undo(TMemProxy*) = 0;                                              // 11
    virtual long MAPI_pushUndoObject(QBuffer*) = 0;                                           // 12
    virtual long MAPI_flushUndoBuffers() = 0;                                                 // 13
    // There are two places for an outcome here, the returned code and the one behind error.
    virtual long MAPI_totalRecall(void*, bool upload, unsigned int interval,
                                  IHXClientProgressHandler*, long* error) = 0;                // 14
    virtual long MAPI_recallFeatureSet(unsigned long*, unsigned short** names, unsigned long*,
                                       bool*, unsigned long* preferred) = 0;                  // 15
    // Returns nothing, so the caller learns from this call neither whether a recall was running
    // nor whether it has ended.
    virtual void MAPI_cancelRecall() = 0;                                                     // 16
    virtual long MAPI_ignoreIntermediateChanges() const = 0;                                  // 17
    virtual long MAPI_setIgnoreIntermediateChanges(bool) const = 0;                           // 18
    virtual long MAPI_closingDown(bool set) const = 0;                                        // 19
    // This interface is no QObject, so code that needs one for connections, child objects or a
    // QPointer asks for it here. replaceEditBufferInTurn and editBufferMayBeReplaced hold the
    // result in a QPointer and test it again after running an event loop, because the document can
    // go away meanwhile.
    virtual QObject* MAPI_qself() const = 0;                                                  // 20
    virtual int MAPI_online() const = 0;                                                      // 21
    virtual long MAPI_setOnline(unsigned int) = 0;                                            // 22
    virtual long MAPI_pairCopy(short, int, int, bool) = 0;                                    // 23
    virtual long MAPI_pairBreak(short, int, int) = 0;                                         // 24
    // Here the return value is the count, so the code has to come out through error. The same
    // holds for the operations below that end in an error pointer and return a value.
    virtual int MAPI_getNumElements(long* error) const = 0;                                   // 25
    virtual int MAPI_getNumParams(short element, long* error) const = 0;                      // 26
    virtual int MAPI_getNumChannels(short element, long* error) const = 0;                    // 27
    virtual long MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const = 0; // 28
    virtual long MAPI_setLibData(int, short, short, const unsigned char*, int, bool) = 0;     // 29
    virtual long MAPI_getLibInfo(int, short, QObject**, TLibData*, bool,
                                 unsigned char) const = 0;                                    // 30
    // The key is the one ObserverKey builds. Registering and looking up must pack the same
    // element, param and channel, or the observer is not found.
    virtual long MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int key,
                                       TObserverProxy* observer) = 0;                         // 31
    virtual long MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int key) = 0;        // 32
    // Null when no observer is found, which callers check. MemAPITask::alertProxy passes null for
    // error and holds MAPI_lock from the look-up until it has finished with the returned pointer.
    virtual TObserverProxy* MAPI_findObserver(unsigned int key, long* error) const = 0;       // 33
    virtual int MAPI_getIndParamDefault(short element, short param, short channel,
                                        bool alternative, long* error) const = 0;             // 34
    virtual int MAPI_getIndParamMin(short element, short param, short channel,
                                    long* error) const = 0;                                   // 35
    virtual int MAPI_getIndParamMax(short element, short param, short channel,
                                    long* error) const = 0;                                   // 36
    // The return type has no room for a code beside the value, so a caller that must tell a
    // failure from a stored number passes error.
    virtual int MAPI_getIndParam(short element, short param, short channel, bool,
                                 long* error) const = 0;                                      // 37
    // With ePostMarkSendDirty the bits of MAPI_smFlags are marked besides those in dirtyFlags, so
    // the caller need not fetch that mask and merge it in.
    virtual long MAPI_setIndParam(short element, short param, short channel, int value,
                                  unsigned int dirtyFlags, EPostAction action) = 0;           // 38
    // The flag masks are asked of the memory at run time; this header defines no constants for
    // them.
    virtual unsigned int MAPI_dirtyAllFlags(long* error) const = 0;                           // 39
    virtual unsigned int MAPI_lcdFlags(long* error) const = 0;                                // 40
    virtual unsigned int MAPI_smFlags(long* error) const = 0;                                 // 41
    virtual long MAPI_parse(TCompleteAddress& address, const QString* namedAddress) const = 0; // 42
    virtual long MAPI_assignServerChannel(TMemProxy* proxy, int serverChannel) const = 0;     // 43
    virtual long MAPI_assignServer(QObject* root, int serverChannel) const = 0;               // 44
    // The lock is recursive, so each true needs its own false: two nested scopes call true, true,
    // false, false, and only the last call lets other threads in. TMemAPILocker makes the pairs,
    // also when an exception leaves the scope. The operation is const so that holders of a const
    // pointer can lock.
    virtual long MAPI_lock(bool lock) const = 0;                                              // 45
    // Returns a result code, not a bool, so it is compared with KtResult::Ok.
    virtual long MAPI_tryLock() const = 0;                                                    // 46
    virtual long MAPI_suspendNotifications(bool suspend) const = 0;                           // 47
    virtual long MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const = 0;       // 48
    virtual MemAPITask* MAPI_memApiTaskObject(long* error) const = 0;                         // 49
    // Also a result code: MemAPITask::alertProxy activates an observer only when this differs from
    // KtResult::Ok.
    virtual long MAPI_blocked() const = 0;                                                    // 50
    virtual long MAPI_writeMIDI(const void* bytes, int length) const = 0;                     // 51
    virtual long MAPI_readMIDI(const void* bytes, int length, bool, bool) = 0;                // 52
    // The index tells the MIDI proxies apart, and MAPI_ioProxy takes an index too, while MAPI_cs
    // and MAPI_prefs take none.
    virtual long MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                                IClientServices* services) = 0;                               // 53
    virtual long MAPI_setWorkspace(QMdiArea* workspace) = 0;                                  // 54
    virtual QMdiArea* MAPI_workspace(long* error) const = 0;                                  // 55
    virtual TMIDIProxyInOut* MAPI_ioProxy(int index) const = 0;                               // 56
    virtual int MAPI_proxiesNeeded() const = 0;                                               // 57
    virtual IClientServices* MAPI_cs() const = 0;                                             // 58
    virtual IPrefsQuery* MAPI_prefs() const = 0;                                              // 59
    // The value comes out through the first reference and the code is returned, the reverse of
    // MAPI_getIndParam.
    virtual long MAPI_getIndParamDirectMemAPI(int&, short, short, short) const = 0;           // 60
    virtual long MAPI_getElementDirty(short, unsigned int) = 0;                               // 61
    virtual long MAPI_getIndParamDirty(short element, short param, short channel,
                                       unsigned int mask, bool) = 0;                          // 62
    virtual long MAPI_getIndFloatParam(int, float, int) = 0;                                  // 63
    virtual long MAPI_getDisplayStringForValue(short channel, int table, QString* text,
                                               QPixmap* pixmap, int value, int, short element,
                                               short param) const = 0;                        // 64
    virtual int MAPI_frequency(long* error) const = 0;                                        // 65
    // Both fader conversions overwrite value in place; a caller that still needs the original
    // keeps a copy.
    virtual long MAPI_faderConvertLinearToNonLinear(int& value, short, short, int) = 0;       // 66
    virtual long MAPI_faderConvertNonLinearToLinear(int& value, short, short, int) = 0;       // 67
    // An untyped pointer: the caller's cast has to name the right type, which the compiler cannot
    // check.
    virtual void* MAPI_xtndInterface(long* error) = 0;                                        // 68
    virtual long MAPI_translateSymbolicNames(TSymbolQuery*) const = 0;                        // 69
    virtual int MAPI_maxAllChannels(long* error) const = 0;                                   // 70
    virtual QTimer* MAPI_blinkingTimer(bool* state, long* error) const = 0;                   // 71
    virtual long MAPI_postParamChangeMIDImsg(short element, short param, short channel,
                                             int value) const = 0;                            // 72
    virtual long MAPI_identicalElements(short, short, short, long* error) const = 0;          // 73
    // Ties a signal of the memory to the receiver's slot, and MAPI_slotSignal goes the other way,
    // from the sender's signal to a slot of the memory. Both ends are named by text, so a misspelt
    // name still compiles and shows only at run time.
    virtual long MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                 bool connect) const = 0;                                     // 74
    virtual long MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                                 bool connect) const = 0;                                     // 75
    virtual long MAPI_serviceFrequentTasks() = 0;                                             // 76
    virtual long MAPI_HXNotify(const tagHXMSG&) = 0;                                          // 77
    virtual long MAPI_saveViaStream(QDataStream&) = 0;                                        // 78
    virtual long MAPI_loadViaStream(QDataStream&) = 0;                                        // 79
    virtual long MAPI_getIndParamEditState(short element, short param, short channel,
                                           bool& visible, bool& enabled) = 0;                 // 80
    virtual long MAPI_saveIStream(IStream*) = 0;                                              // 81
    virtual long MAPI_loadIStream(IStream*) = 0;                                              // 82
    virtual long MAPI_readMIDIFromPort(int port, const void* bytes, int length, bool,
                                       bool) = 0;                                             // 83
    virtual long MAPI_setPortsFromPreferences() = 0;                                          // 84
    virtual int MAPI_getKV208FromInpatch(short, short, short, bool*, TSingleBaseAddress*,
                                         long* error) = 0;                                    // 85
    virtual long MAPI_setKV208FromInpatch(short, short, short, int) = 0;                      // 86
    virtual long MAPI_reqMeterData(bool, TMemProxyBasic*, short, short, short) const = 0;     // 87
    virtual int MAPI_meterTable(int, int&, long* error) const = 0;                            // 88
    virtual long MAPI_reqTimeCodeCounter(bool, TMemProxyBasic*) const = 0;                    // 89
    virtual void* MAPI_fsNotifier(long* error) const = 0;                                     // 90
    // The last slot; a new operation follows here as 92.
    virtual long MAPI_uiEvent(unsigned int event) = 0;                                        // 91
};

// 276D36C7-A738-442A-A2E4-A54D6C41E304
inline constexpr CFUUIDBytes kIID_IMemAPI = {0x27, 0x6D, 0x36, 0xC7, 0xA7, 0x38, 0x44, 0x2A,
                                             0xA2, 0xE4, 0xA5, 0x4D, 0x6C, 0x41, 0xE3, 0x04};
