// The document object's bulk transfers: receives with one retry, sends after an identity check,
// pacing by the bulk timer, and the relays of the bulk engine's reports.
//
// Threads: the slots run on the GUI thread, except the engine's reports (onRcvBulk,
// onRcvProgressChanged, OnRcvErrorOccured, onRcvIdentityReply and, after a reply, the send it
// starts), which come on the MIDI input thread inside the memory-API lock. The engine is only
// touched under that lock, so a request or stop on the GUI thread never runs into a dump being
// stored. The request and identity states are read and written under the state mutex; timers are
// started and stopped through startTimer and stopTimer, which post to the GUI thread.

#include "quarnimemapiqobject.h"
#include "threadannotations.h"

#include "consolepreferences.h"
#include "dialogs.h"
#include "documentevents.h"
#include "iclientservices.h"
#include "iprefsquery.h"
#include "memapilocker.h"
#include "moduleguids.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "synthmemory.h"
#include "tmidiproxyinout.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {

// The pace without preferences, and the least pace when the instrument did not answer the
// identity request.
constexpr int kDefaultTransmitIntervalMs = 30;
constexpr int kUnansweredIdentityIntervalMs = 15;
// An interval of -1 leaves the interval byte out of a request: the retry's form.
constexpr int kNoIntervalByte = -1;

const char* const kChangesStayHereText = QT_TRANSLATE_NOOP(
    "@default", "Changes do not reach the instrument until a MIDI Out Port is chosen in Setup.");

// The values of the request state and of the identity state (the latter is idle also while the
// answer is awaited).
enum RequestState : int32_t { kRequestIdle = 0, kRequestSent = 1 };
enum IdentityState : int32_t { kIdentityIdle = 0, kIdentityTimedOut = 2, kIdentityAnswered = 3 };

// Under the memory-API lock: every message queued goes out now, unpaced.
void sendQueuedAtOnce(CSynthMemory& front)
{
    while (front.continueBulkSend()) {
    }
}

// A signal of the document object's that windows listen to: emitted at once on the GUI thread,
// else carried there.
void emitOnGuiThread(QuarnIMemAPIQObject* document, void (QuarnIMemAPIQObject::*signal)())
{
    if (NS_Utilities::mainThreadRunning())
        (document->*signal)();
    else
        QMetaObject::invokeMethod(document, [document, signal] { (document->*signal)(); },
                                  Qt::QueuedConnection);
}

// Set on the thread that hands an identity check's outcome on, while it does.
thread_local bool t_handingOnIdentityCheck = false;

// The wait cursor for a scope, where there is a GUI to show it.
class WaitCursor {
public:
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// The outcome of the identity check goes to the object's own send (connected directly) and to
// whoever else listens.
void handOnIdentityCheck(QuarnIMemAPIQObject& document, int category)
{
    const QScopedValueRollback<bool> handingOn(t_handingOnIdentityCheck, true);
    emit document.identityReplyChecked(category);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Receiving

void QuarnIMemAPIQObject::requestPresetVoiceBulk()
{
    requestBulk(BulkRequestForm::PresetVoices, 0, sender() == m_specialRequestTimer);
}

void QuarnIMemAPIQObject::requestMultiBulk()
{
    requestBulk(BulkRequestForm::Multi, 0, sender() == m_specialRequestTimer);
}

void QuarnIMemAPIQObject::requestUserVoiceBulk(int bank)
{
    requestBulk(BulkRequestForm::UserVoices, bank, false);
}

void QuarnIMemAPIQObject::specialBulkRequestTimeOuted()
{
    requestBulk(BulkRequestForm::UserVoices, -1, true);
}

// A call from the dialog always starts a new exchange, also while another request waits for its
// answer: the new bank is asked for. Only the special-request timer's time-out is the retry: the
// pending request once more, without interval byte, and then no time-out any more (the receive
// dialog's own time-out ends a receive that still gets nothing).
void QuarnIMemAPIQObject::requestBulk(BulkRequestForm form, int bank, bool retry)
{
    CSynthMemory* front = memory();
    if (!front)
        return;
    int interval = kNoIntervalByte;
    if (retry) {
        QMutexLocker locker(&m_stateMutex);
        // A dump or a stop came first: nothing is to be repeated.
        if (m_requestState != kRequestSent)
            return;
        m_requestState = kRequestIdle;
        bank = m_requestBank;
    } else {
        interval = getTransmitInterval();
        stopTimer(m_specialRequestTimer);
    }
    disconnect(m_specialRequestTimer, SIGNAL(timeout()), nullptr, nullptr);
    if (!retry) {
        // Armed before the request goes out: its answer may come on the MIDI input thread at
        // once and must find the request pending.
        {
            QMutexLocker locker(&m_stateMutex);
            m_requestState = kRequestSent;
            m_requestBank = bank;
        }
        switch (form) {
        case BulkRequestForm::UserVoices:
            connect(m_specialRequestTimer, SIGNAL(timeout()), this,
                    SLOT(specialBulkRequestTimeOuted()));
            break;
        case BulkRequestForm::PresetVoices:
            connect(m_specialRequestTimer, SIGNAL(timeout()), this, SLOT(requestPresetVoiceBulk()));
            break;
        case BulkRequestForm::Multi:
            connect(m_specialRequestTimer, SIGNAL(timeout()), this, SLOT(requestMultiBulk()));
            break;
        }
        startTimer(m_specialRequestTimer, m_requestTimeoutMs);
    }
    TMemAPILocker lock(m_owner);
    switch (form) {
    case BulkRequestForm::UserVoices:
        front->requestUserVoiceBulk(bank, this, interval);
        break;
    case BulkRequestForm::PresetVoices:
        front->requestPresetVoiceBulk(this, interval);
        break;
    case BulkRequestForm::Multi:
        front->requestMultiBulk(this, interval);
        break;
    }
}

// Every dump of the running request comes here, on the MIDI input thread: the first ends the
// wait for an answer. The timer's connection stays until the GUI thread changes it (a new
// request, the retry, a stop): a time-out that still comes finds the request answered.
void QuarnIMemAPIQObject::onRcvBulk()
{
    // Every dump of a user-voice receive changes library voices (no receive the person starts
    // takes the edit buffer); the window's refresh at the end marks nothing. The preset voices'
    // dumps go to the instrument's preset voices, which no library file holds: they mark nothing.
    CSynthMemory* front = memory();
    if (!front || !front->receivingPresetVoices())
        receiving(false);
    {
        QMutexLocker locker(&m_stateMutex);
        if (m_requestState == kRequestIdle)
            return;
        m_requestState = kRequestIdle;
    }
    stopTimer(m_specialRequestTimer);
}

void QuarnIMemAPIQObject::receiving(bool editBuffer)
{
    if (!editBuffer) {
        m_voiceLibraryDirty = true;
        return;
    }
    // The received voice replaces the edits and the compared voice alike: compare mode ends
    // here, before the dump is stored, so that no capture reads the edits it replaced from the
    // compare cache. What the instrument holds is the receive's to say (at its request and once
    // its voice is whole in the edit buffer).
    if (swapCompareVoices(false))
        ktPostEvent(this, new CompareModeLeft);
    putEditBufferMark(true);
}

void QuarnIMemAPIQObject::onRcvProgressChanged(int percent)
{
    emit bulkProgressChanged(percent);
    if (percent <= 99 || !m_owner)
        return;
    if (NS_Utilities::mainThreadRunning())
        onReceiveCompleted();
    else
        ktPostEvent(this, new ReceiveCompleted);
}

void QuarnIMemAPIQObject::OnRcvErrorOccured(int code) { emit bulkRcvErrorOccurred(code); }

void QuarnIMemAPIQObject::onReceiveCompleted()
{
    if (!m_owner)
        return;
    CSynthMemory* front = memory();
    {
        TMemAPILocker lock(m_owner);
        IPrefsQuery* prefs = m_owner->MAPI_prefs();
        if (prefs && front) {
            const CPrmCtrl* controller = front->controller();
            prefs->setProperty(ConsolePref::kPresetVoicesStored,
                               QVariant(controller && controller->m_bPresetVoiceStored ? 1 : 0));
        }
        m_dirty = true;
    }
    {
        const WaitCursor cursor;
        emit voiceLibraryModified();
    }
    stopBulkRequest();
    NotifyAll();
    // A place auditioned may have come in anew.
    endAudition(AuditionEnd::VoiceChanged);
}

void QuarnIMemAPIQObject::cancelBulkReceive()
{
    bool presets = false;
    if (CSynthMemory* front = memory(); front && m_owner) {
        TMemAPILocker lock(m_owner);
        presets = front->receivingPresetVoices();
    }
    stopBulkRequest();
    const WaitCursor cursor;
    // A user-voice receive stopped may have changed any voice of its bank; a preset receive
    // changed none of the library's.
    if (!presets)
        m_voiceLibraryDirty = true;
    emit voiceLibraryModified();
}

// ---------------------------------------------------------------------------------------------
// Sending

int QuarnIMemAPIQObject::getTransmitInterval() const
{
    IPrefsQuery* prefs = m_owner ? m_owner->MAPI_prefs() : nullptr;
    if (!prefs)
        return kDefaultTransmitIntervalMs;
    return std::max(0, prefs->getProperty(ConsolePref::kBulkTransmitInterval).toInt());
}

void QuarnIMemAPIQObject::sendMultiBulk()
{
    CSynthMemory* front = memory();
    if (!front || refuseSendWithoutPort())
        return;
    {
        TMemAPILocker lock(m_owner);
        beginSend(0);
        front->sendMultiBulk(this);
    }
    startTimer(m_bulkTimer, 0);
}

// Called twice for one send: by the dialog, which starts the identity check, and by the check's
// outcome (identityReplyChecked), which starts the send at the pace the outcome allows. After a
// reply that runs on the MIDI input thread; the messages still go out from the GUI thread, where
// the bulk timer runs.
void QuarnIMemAPIQObject::sendUserVoiceBulk(int category)
{
    CSynthMemory* front = memory();
    if (!front)
        return;
    int state = kIdentityIdle;
    {
        QMutexLocker locker(&m_stateMutex);
        state = m_identityState;
        if (state == kIdentityIdle) {
            // A stop came between the check's outcome and this call: nothing is sent.
            if (t_handingOnIdentityCheck)
                return;
            m_sendCategory = category;
        } else {
            m_identityState = kIdentityIdle;
        }
    }
    // The check's own connection is made and undone under the memory-API lock, like the
    // emission of the reply that uses it on the MIDI input thread.
    if (state == kIdentityIdle) {
        if (refuseSendWithoutPort())
            return;
        TMemAPILocker lock(m_owner);
        connect(this, SIGNAL(identityReplyChecked(int)), this, SLOT(sendUserVoiceBulk(int)),
                Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        // Armed before the request goes out, so that an early reply stops it.
        startTimer(m_identityTimer, m_identityTimeoutMs);
        front->sendIdentityReqBulk(this);
        return;
    }
    const int transmit = getTransmitInterval();
    const int interval =
        state == kIdentityTimedOut ? std::max(transmit, kUnansweredIdentityIntervalMs) : transmit;
    {
        TMemAPILocker lock(m_owner);
        disconnect(this, SIGNAL(identityReplyChecked(int)), this, SLOT(sendUserVoiceBulk(int)));
        beginSend(interval);
        front->sendUserVoiceBulk(category, this);
    }
    startTimer(m_bulkTimer, interval);
}

bool QuarnIMemAPIQObject::refuseSendWithoutPort(bool editBuffer)
{
    if (m_sessionEnded && !editBuffer) {
        emitOnGuiThread(this, &QuarnIMemAPIQObject::bulkSendStopped);
        return true;
    }
    if (m_owner->outputPortReady())
        return false;
    {
        TMemAPILocker lock(m_owner);
        m_instrument.sendRefused();
    }
    emit bulkSendErrorOccurred(QuarnIMemAPI::portsNotSetUpText());
    return true;
}

void QuarnIMemAPIQObject::onRcvIdentityReply()
{
    int category = 0;
    {
        QMutexLocker locker(&m_stateMutex);
        m_identityState = kIdentityAnswered;
        category = m_sendCategory;
    }
    stopTimer(m_identityTimer);
    handOnIdentityCheck(*this, category);
}

void QuarnIMemAPIQObject::identityReplyTimeOut()
{
    int category = 0;
    {
        QMutexLocker locker(&m_stateMutex);
        m_identityState = kIdentityTimedOut;
        category = m_sendCategory;
    }
    handOnIdentityCheck(*this, category);
}

// One queued message a run, re-armed until the queue is empty.
void QuarnIMemAPIQObject::bulkTimer()
{
    CSynthMemory* front = memory();
    if (!front)
        return;
    bool more = false;
    {
        TMemAPILocker lock(m_owner);
        more = front->continueBulkSend();
    }
    if (more)
        startTimer(m_bulkTimer, m_sendInterval);
}

// A send's first report may already be its end (nothing to send, or a single message): the
// percentage of an earlier send must not hide it, so each send starts the comparison afresh.
void QuarnIMemAPIQObject::beginSend(int interval)
{
    m_sendInterval = interval;
    m_lastSendProgress = 0;
}

void QuarnIMemAPIQObject::beginVoiceSend(InstrumentEditBuffer::Voice voice, int bank, int number,
                                         const void* file)
{
    beginSend(0);
    // A note played with the voice this one replaces ends before it.
    m_owner->endSoundingNotes();
    seeOutputPort();
    m_instrument.aim(voice, bank, number, file);
    m_instrument.sendBegun();
}

void QuarnIMemAPIQObject::seeOutputPort()
{
    const TMIDIProxyInOut* proxy = m_owner ? m_owner->MAPI_ioProxy(0) : nullptr;
    m_instrument.outputPortSelections(proxy ? proxy->outputSelections() : 0);
}

void QuarnIMemAPIQObject::beginEditBufferSend(short category)
{
    CSynthMemory* front = memory();
    short type = 0, source = 0, voice = 0;
    beginVoiceSend(InstrumentEditBuffer::Voice::EditBuffer);
    if (front->controller()->GetEditBufferInfo(type, source, voice) == 0)
        front->BulkDumpEditBuffer(this, category < 0 ? source : category);
    else
        front->sendEditBufferBulk(this);
}

// A voice's send goes out on the bulk timer, so that its progress window (shown by the add-on
// that asked, in a loop that takes no input) shows it. One begun inside a person's press, a mouse
// button's or a key's (leaving an audition by a click in another window or by a key that turns to
// one, the next voice auditioned by the Down key), is sent whole at once instead, so the press's
// release reaches its control before the voice goes. What is typed, turned or clicked meanwhile
// comes after the voice, in its order, and a key played sounds the voice sent.
void QuarnIMemAPIQObject::runVoiceSend()
{
    CSynthMemory* front = memory();
    if (!front || !NS_Utilities::mainThreadRunning() || !NS_Utilities::personPressing()) {
        startTimer(m_bulkTimer, 0);
        return;
    }
    TMemAPILocker lock(m_owner);
    sendQueuedAtOnce(*front);
}

// A change made while no output port is chosen goes nowhere: the instrument keeps the voice it
// had, so the first send once a port is back is the edit buffer whole. The person hears of it
// once, at the first such change; a change that goes out again ends that.
bool QuarnIMemAPIQObject::changeReachesInstrument()
{
    CSynthMemory* front = memory();
    CPrmCtrl* controller = front ? front->controller() : nullptr;
    // Without a port proxy the console talks to no instrument at all.
    if (!controller || !controller->MIDI(0) || m_owner->connected_port(0, 1)) {
        if (m_toldChangesStayHere)
            m_toldChangesStayHere = false;
        return true;
    }
    {
        TMemAPILocker lock(m_owner);
        m_instrument.forget();
    }
    if (!m_toldChangesStayHere.exchange(true))
        tellInOneLine(kChangesStayHereText);
    return false;
}

// A send running when another output port (or none) is selected would go on into another
// instrument, or nowhere: it stops, as its window's close stops it, and the window closes.
void QuarnIMemAPIQObject::outputPortSelected()
{
    stopRunningSend();
    if (!m_owner || !m_owner->connected_port(0, 1) || !m_toldChangesStayHere.exchange(false))
        return;
    QMetaObject::invokeMethod(
        this,
        [] {
            NS_Utilities::CDialogs::current().withdrawNotice(
                QCoreApplication::translate("@default", kChangesStayHereText));
        },
        Qt::QueuedConnection);
}

// Called by every parameter write that changes a value and by every note of an on-screen
// keyboard, before its message goes out: the one place that every input reaches (a knob's wheel,
// a click, a key, a script's step, a name typed, a host's write), whatever window had the focus.
void QuarnIMemAPIQObject::sendEditBufferBeforeChange()
{
    // The change's own message goes out after this, whatever is sent before it: a receive of
    // the instrument's edit buffer running meanwhile then no longer counts as held when whole.
    sendEditBuffer(EditBufferPace::AtOnce, [this] {
        m_instrument.messageSent();
        return !m_instrument.holdsEditBuffer();
    });
}

void QuarnIMemAPIQObject::setupApplied(bool deviceChanged)
{
    if (deviceChanged) {
        TMemAPILocker lock(m_owner);
        m_instrument.forget();
    }
    endAudition(AuditionEnd::VoiceChanged);
}

void QuarnIMemAPIQObject::sendEditBuffer(EditBufferPace pace, const std::function<bool()>& needed,
                                         short category)
{
    CSynthMemory* front = memory();
    CPrmCtrl* controller = front ? front->controller() : nullptr;
    if (!controller || !m_owner)
        return;
    if (pace == EditBufferPace::InProgressWindow) {
        IClientServices* services = m_owner->MAPI_cs();
        {
            TMemAPILocker lock(m_owner);
            seeOutputPort();
            if (!services || (needed && !needed()))
                return;
            // The monitor voice: the window's start finds the edit buffer to send.
            m_instrument.aim(InstrumentEditBuffer::Voice::EditBuffer);
        }
        QWidget* window = nullptr;
        services->CS_openEditor(VoiceLibraryModule::guid,
                                VoiceLibraryModule::kMonitorTransmissionEditor, &window, nullptr,
                                true);
        return;
    }
    if (pace == EditBufferPace::Paced) {
        if ((needed && !needed()) || refuseSendWithoutPort(true))
            return;
        {
            TMemAPILocker lock(m_owner);
            beginEditBufferSend(category);
        }
        runVoiceSend();
        return;
    }
    TMemAPILocker lock(m_owner);
    seeOutputPort();
    if ((needed && !needed()) || !controller->MIDI(0) || !m_owner->connected_port(0, 1))
        return;
    switch (front->bulkJob()) {
    case CSynthMemory::BulkJob::Request:
        // A receive of the instrument's edit buffer running gets a voice the instrument may no
        // longer hold: the message leaves it unknown, and the next one sends the edit buffer.
        return;
    case CSynthMemory::BulkJob::Send: {
        // A bank's send and the compared voice's are not cut into; the rest of an audition, or
        // of an earlier state of the edit buffer, would land over the edit buffer sent now.
        const InstrumentEditBuffer::Held& running = m_instrument.held();
        if (!running.sending || running.voice == InstrumentEditBuffer::Voice::ComparedVoice)
            return;
        front->stopBulkRequest();
        break;
    }
    case CSynthMemory::BulkJob::None:
        break;
    }
    // The model aims at the edit buffer before the send's reports go out: a window they
    // activate finds the edit buffer as the monitor voice already, and a later click on the
    // auditioned voice auditions it again.
    beginEditBufferSend(category);
    sendQueuedAtOnce(*front);
}

// Only changes of the percentage are passed on; the segment of a multi-part send is not. A send
// whose voice was cut short at a block the editor could not make whole ends as a stopped one
// does: the stop below says which voice the instrument may hold, and the next change sends the
// edit buffer first. A bank's send cut short so ends with its failure, not with 100 percent.
void QuarnIMemAPIQObject::onSendProgressChanged(int percent, int)
{
    if (percent == m_lastSendProgress)
        return;
    m_lastSendProgress = percent;
    if (percent == 100) {
        CSynthMemory* front = memory();
        const bool whole = front && front->bulkSentWhole();
        bool voiceSend = false;
        {
            TMemAPILocker lock(m_owner);
            voiceSend = m_instrument.held().sending;
            if (whole)
                m_instrument.sendArrivedWhole();
        }
        stopBulkRequest();
        // A bank's send cut short is a failed send, never reported as completed.
        if (!whole && !voiceSend) {
            emit bulkSendErrorOccurred(QCoreApplication::translate(
                "@default", "Transmit stopped: a voice could not be sent whole."));
            return;
        }
    }
    emit bulkProgressChanged(percent);
}

// ---------------------------------------------------------------------------------------------
// Stopping

// Harmless while nothing runs. The bulk timer keeps running: its next run finds nothing queued
// and does not re-arm.
void QuarnIMemAPIQObject::stopBulkRequest()
{
    {
        QMutexLocker locker(&m_stateMutex);
        m_identityState = kIdentityIdle;
        m_requestState = kRequestIdle;
    }
    stopTimer(m_identityTimer);
    stopTimer(m_specialRequestTimer);
    disconnect(m_specialRequestTimer, SIGNAL(timeout()), nullptr, nullptr);
    InstrumentEditBuffer::Held cut;
    bool sending = false;
    {
        TMemAPILocker lock(m_owner);
        // Only the object's own connection: windows may listen to identityReplyChecked too.
        disconnect(this, SIGNAL(identityReplyChecked(int)), this, SLOT(sendUserVoiceBulk(int)));
        if (CSynthMemory* front = memory()) {
            sending = front->bulkJob() == CSynthMemory::BulkJob::Send;
            front->stopBulkRequest();
        }
        cut = m_instrument.sendStopped();
    }
    tellVoiceSendStopped(cut);
    if (!sending && cut.voice == InstrumentEditBuffer::Voice::Unknown)
        return;
    // The window that listens closes on the GUI thread only (a stop may come from a host's
    // thread: another port selected, a recall).
    emitOnGuiThread(this, &QuarnIMemAPIQObject::bulkSendStopped);
}

void QuarnIMemAPIQObject::endSession()
{
    m_sessionEnded = true;
    leaveTheInstrumentOnTheEdit();
}

void QuarnIMemAPIQObject::leaveTheInstrumentOnTheEdit()
{
    // The edit follows at once: no line about the voice a stopped send left.
    const bool leaving = m_leavingTheInstrumentOnTheEdit.exchange(true);
    const auto quiet = qScopeGuard([&] { m_leavingTheInstrumentOnTheEdit = leaving; });
    stopRunningSend();
    sendEditBuffer(EditBufferPace::AtOnce, [this] {
        const CSynthMemory* front = memory();
        return front && !front->compareMode() && m_instrument.leftOnAnotherVoice();
    });
}

void QuarnIMemAPIQObject::stopRunningSend()
{
    CSynthMemory* front = memory();
    if (!front || !m_owner)
        return;
    bool running = false;
    {
        TMemAPILocker lock(m_owner);
        running = front->bulkJob() == CSynthMemory::BulkJob::Send || m_instrument.held().sending;
    }
    if (running)
        stopBulkRequest();
}

// A voice's send cut short (its progress window closed) may leave part of it in the instrument's
// edit buffer, over what was there; the next change sends the edit buffer first.
void QuarnIMemAPIQObject::tellVoiceSendStopped(const InstrumentEditBuffer::Held& cut)
{
    using Voice = InstrumentEditBuffer::Voice;
    // At the session's end the edit buffer follows at once, and nobody is left to read a line.
    if (m_sessionEnded || m_leavingTheInstrumentOnTheEdit)
        return;
    const char* text = nullptr;
    switch (cut.voice) {
    case Voice::LibraryPlace:
    case Voice::ImportVoice:
        text = QT_TRANSLATE_NOOP("@default", "The instrument may hold part of the auditioned voice "
                                             "until the edit buffer is sent.");
        break;
    case Voice::ComparedVoice:
        text = QT_TRANSLATE_NOOP("@default", "The instrument may hold part of the compared voice "
                                             "until the edit buffer is sent.");
        break;
    case Voice::EditBuffer:
        // Leaving compare mode says so itself, for the edit buffer it sends back.
        if (!m_instrument.switchingCompare())
            text = QT_TRANSLATE_NOOP("@default", "The instrument may hold only part of the edit "
                                                 "buffer until it is sent again.");
        break;
    case Voice::Unknown:
        break;
    }
    if (text)
        tellInOneLine(text);
}

void QuarnIMemAPIQObject::tellInOneLine(const char* text)
{
    const auto tell = [this, text] {
        NS_Utilities::CDialogs::current().notice(
            QMessageBox::Warning, topLevelWidget(),
            QCoreApplication::translate("@default", "KT5/KT7 Editor"),
            QCoreApplication::translate("@default", text));
    };
    if (NS_Utilities::mainThreadRunning())
        tell();
    else
        QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
}
