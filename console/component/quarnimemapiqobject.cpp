// The document object's events, one-pending gates, dirty state, edit-voice name notifiers,
// editor windows that no longer fit the voice type, the end of a total recall and the inert
// remote-control paths.

#include "quarnimemapiqobject.h"
#include "threadannotations.h"

#include "documentevents.h"
#include "iclientservices.h"
#include "moduleguids.h"
#include "nativeparamshelper.h"
#include "parameternametable.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "remotectrlmng.h"
#include "simplenotifier.h"
#include "synthmemory.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMutexLocker>
#include <QTimer>

#include <utility>

namespace {

// Named addresses of the edit voice's name characters, by voice type; the number 1 .. 10 follows.
const char* const kNameAddresses[] = {
    "00kNormalCommonExtra/kNrmComVoiceName",
    "00kDrumCommonExtra/kDrmComVoiceName",
    "00kPluginCommonExtra/kPlgComVoiceName",
};
const char* const kNameSlots[] = {
    "1voiceNameChangedNormal(int)",
    "1voiceNameChangedDrum(int)",
    "1voiceNameChangedPlugin(int)",
};

// The editors that show one voice type's parameters, closed when the edit buffer's type changes.
struct EditorRange {
    const QUuid* module;
    int first;
    int last;
};
const EditorRange kVoiceTypeEditors[] = {
    {&NormalElementModule::guid, 1, NormalElementModule::kEditorCount},
    {&DetailDialogsModule::guid, 1, DetailDialogsModule::kEditorCount},
    {&DrumKeyModule::guid, 1, DrumKeyModule::kEditorCount},
    {&LFOModule::guid, 1, LFOModule::kEditorCount},
};

// Every part of the control surface.
constexpr unsigned long kRefreshAll = 15;

} // namespace

QuarnIMemAPIQObject::QuarnIMemAPIQObject(QuarnIMemAPI* owner)
    : m_owner(owner), m_nativeParams(std::make_unique<NativeParamsHelper>())
{
    setObjectName(QStringLiteral("QuarnIMemAPIQObject"));
    // A voice's send begun inside a key's press goes out at once (runVoiceSend).
    NS_Utilities::watchPresses();
    // The host's application quits: the instrument gets the edit back before the project is
    // saved, and nothing else goes out after it.
    NS_Utilities::whenSessionEnds(this, [this] { endSession(); });
    m_bulkTimer = new QTimer(this);
    m_bulkTimer->setSingleShot(true);
    connect(m_bulkTimer, SIGNAL(timeout()), this, SLOT(bulkTimer()));
    if (CSynthMemory* front = memory())
        front->connectRemoteNotifier(this, SLOT(internalOpenGuiWindow(int, int, int)));
    m_specialRequestTimer = new QTimer(this);
    m_specialRequestTimer->setSingleShot(true);
    m_identityTimer = new QTimer(this);
    m_identityTimer->setSingleShot(true);
    connect(m_identityTimer, SIGNAL(timeout()), this, SLOT(identityReplyTimeOut()));
    if (CSynthMemory* front = memory(); front && front->controller()) {
        front->controller()->m_originReplaced = [this] { editBufferSourceReplaced(); };
        front->controller()->m_placesWritten = [this](int category, int first, int last) {
            m_instrument.placesWritten(category, first, last);
        };
        front->controller()->m_editBufferReceiveBegun = [this] {
            m_instrument.editBufferReceiveBegun();
        };
        front->controller()->m_editBufferReceived = [this] { m_instrument.editBufferReceived(); };
    }
}

// The notifiers are children and go with the object.
QuarnIMemAPIQObject::~QuarnIMemAPIQObject()
{
    if (CSynthMemory* front = memory(); front && front->controller()) {
        front->controller()->m_originReplaced = nullptr;
        front->controller()->m_placesWritten = nullptr;
        front->controller()->m_editBufferReceiveBegun = nullptr;
        front->controller()->m_editBufferReceived = nullptr;
    }
}

CSynthMemory* QuarnIMemAPIQObject::memory() const
{
    return m_owner ? m_owner->synthMemory() : nullptr;
}

QWidget* QuarnIMemAPIQObject::mainWidget() const
{
    if (!m_owner || !NS_Utilities::mainThreadRunning())
        return nullptr;
    return m_owner->MAPI_workspace(nullptr);
}

QWidget* QuarnIMemAPIQObject::topLevelWidget() const
{
    QWidget* widget = mainWidget();
    return widget ? widget->window() : nullptr;
}

void QuarnIMemAPIQObject::setBulkTimeouts(int requestMs, int identityMs)
{
    m_requestTimeoutMs = requestMs;
    m_identityTimeoutMs = identityMs;
}

// ---------------------------------------------------------------------------------------------
// The document mix-in

QString QuarnIMemAPIQObject::DSL_moduleName() const { return QStringLiteral("Quarn Editor"); }

QString QuarnIMemAPIQObject::DSL_hostAppName() const
{
    return QStringLiteral("Quarn Editor Application Name");
}

int32_t QuarnIMemAPIQObject::DSL_newSession()
{
    if (m_owner)
        DSL_discardCurrentDocument(nullptr, 0);
    return DSL_documentDirty();
}

int32_t QuarnIMemAPIQObject::DSL_saveViaStream(QDataStream&, int) { return false; }
int32_t QuarnIMemAPIQObject::DSL_loadViaStream(QDataStream&, int) { return false; }
void QuarnIMemAPIQObject::DSL_eraseCurrentDocument(int) {}
void QuarnIMemAPIQObject::DSL_updateDocumentStatus(QString&) {}

// ---------------------------------------------------------------------------------------------
// Events from other threads, one-pending gates and timers

bool QuarnIMemAPIQObject::enterGate(int32_t& gate)
{
    // The gate rests at -1: the caller that brings it to 0 posts; the handler brings it back.
    if (InterlockedExchangeAdd(&gate, 1) + 1 > 0) {
        InterlockedExchangeAdd(&gate, -1);
        return false;
    }
    return true;
}

void QuarnIMemAPIQObject::NotifyAll()
{
    if (NS_Utilities::mainThreadRunning()) {
        if (m_owner)
            m_owner->notifyAllObservers();
        return;
    }
    if (enterGate(m_notifyAllGate))
        ktPostEvent(this, new NotifyAllMessage);
}

void QuarnIMemAPIQObject::startTimer(QTimer* timer, int milliseconds)
{
    if (!timer)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        ktPostEvent(this, new QuarnQObjTimerStartEvent(timer, milliseconds));
        return;
    }
    timer->stop();
    timer->setSingleShot(true);
    timer->start(milliseconds);
}

void QuarnIMemAPIQObject::stopTimer(QTimer* timer)
{
    if (!timer || !timer->isActive())
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        ktPostEvent(this, new QuarnQObjTimerStopEvent(timer));
        return;
    }
    timer->stop();
}

void QuarnIMemAPIQObject::customEvent(QEvent* event)
{
    ktHandedOver(event);
    if (!NS_Utilities::mainThreadRunning())
        return;
    switch (int(event->type())) {
    case WindowOpenMessage::kOpenWindow: {
        const auto* message = static_cast<WindowOpenMessage*>(event);
        if (message->a == -1 && message->b == -1 && message->c == -1)
            dirty(true);
        else
            emit openGuiWindow(message->a, message->b, message->c);
        break;
    }
    case WindowOpenMessage::kRemoteFocus:
        internalRemoteControlFocusSlot();
        break;
    case NotifyAllMessage::kType:
        InterlockedExchangeAdd(&m_notifyAllGate, -1);
        NotifyAll();
        break;
    case CompareModeLeft::kType:
        announceCompareMode();
        break;
    case ProjectStateRestored::kType:
        showRestoredProjectState();
        break;
    case ReceiveCompleted::kType:
        onReceiveCompleted();
        break;
    case RecallCompleted::kType: {
        const auto* message = static_cast<RecallCompleted*>(event);
        OnRecallComplete(message->sent, message->banks, message->editBuffer);
        break;
    }
    case QuarnQObjTimerStartEvent::kType:
        if (const auto* start = dynamic_cast<QuarnQObjTimerStartEvent*>(event);
            start && start->timer) {
            start->timer->stop();
            start->timer->setSingleShot(true);
            start->timer->start(start->milliseconds);
        }
        break;
    case QuarnQObjTimerStopEvent::kType:
        if (const auto* stop = dynamic_cast<QuarnQObjTimerStopEvent*>(event); stop && stop->timer)
            stop->timer->stop();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Dirty state of the edit buffer

void QuarnIMemAPIQObject::dirty(bool value)
{
    putEditBufferMark(value);
    // A change made elsewhere reaches the windows from the GUI thread's queue, once it runs.
    if (NS_Utilities::mainThreadRunning())
        deliverDirty();
}

void QuarnIMemAPIQObject::deliverDirtyLater()
{
    if (!m_dirtyDeliveryPending.exchange(true))
        QMetaObject::invokeMethod(this, [this] { deliverDirty(); }, Qt::QueuedConnection);
}

// Told inside the write: the windows learn it once the write is over.
void QuarnIMemAPIQObject::editBufferSourceReplaced() { putEditBufferMark(true); }

bool QuarnIMemAPIQObject::putEditBufferMark(bool value)
{
    bool changed = false;
    {
        QMutexLocker locker(&m_stateMutex);
        changed = std::exchange(m_editBufferDirty, value) != value;
    }
    // Every change of the mark reaches the windows, whichever path made it: a window that showed
    // the mark before a change it was not told of would go on showing it (or its absence) while
    // the next change, which matches the last one told, is not told either.
    if (changed)
        deliverDirtyLater();
    return changed;
}

void QuarnIMemAPIQObject::deliverDirty()
{
    m_dirtyDeliveryPending = false;
    bool value = false;
    {
        QMutexLocker locker(&m_stateMutex);
        value = m_editBufferDirty;
    }
    if (value == m_signalledDirty)
        return;
    m_signalledDirty = value;
    emit onDirty(value);
}

bool QuarnIMemAPIQObject::isEditBufferDirty()
{
    QMutexLocker locker(&m_stateMutex);
    return m_editBufferDirty;
}

// ---------------------------------------------------------------------------------------------
// The document's state in the host's project

QuarnIMemAPIQObject::TProjectState QuarnIMemAPIQObject::projectState() const
{
    TProjectState state;
    state.libraryModified = m_voiceLibraryDirty;
    QMutexLocker locker(&m_stateMutex);
    state.editBufferModified = m_editBufferDirty;
    if (m_restoredState) {
        // A load's name, not yet taken over by the GUI thread.
        state.fileName = m_restoredState->fileName;
        state.fileIdentity = m_restoredState->fileIdentity;
    } else {
        state.fileName = m_currentFileName;
        if (const auto known = m_filesOpenedOrSaved.constFind(m_currentFileName);
            !m_currentFileName.isEmpty() && known != m_filesOpenedOrSaved.cend())
            state.fileIdentity = *known;
    }
    return state;
}

void QuarnIMemAPIQObject::restoreProjectState(const TProjectState& state)
{
    m_voiceLibraryDirty = state.libraryModified;
    {
        QMutexLocker locker(&m_stateMutex);
        m_editBufferDirty = state.editBufferModified;
        m_restoredState = state;
        ++m_restoredNumber;
    }
    ktPostEvent(this, new ProjectStateRestored);
}

void QuarnIMemAPIQObject::offerFileAfterLoad()
{
    {
        QMutexLocker locker(&m_stateMutex);
        TProjectState state = m_restoredState.value_or(TProjectState{});
        if (!m_restoredState)
            state.fileName = m_currentFileName;
        state.fileIdentity.reset();
        m_restoredState = state;
        ++m_restoredNumber;
    }
    ktPostEvent(this, new ProjectStateRestored);
}

bool QuarnIMemAPIQObject::dropRestoredProjectState()
{
    QMutexLocker locker(&m_stateMutex);
    return std::exchange(m_restoredState, std::nullopt).has_value();
}

bool QuarnIMemAPIQObject::restoredProjectStateWaits() const
{
    QMutexLocker locker(&m_stateMutex);
    return m_restoredState.has_value();
}

void QuarnIMemAPIQObject::showRestoredProjectState()
{
    TProjectState state;
    quint64 number = 0;
    {
        QMutexLocker locker(&m_stateMutex);
        if (!m_restoredState)
            return;
        state = *m_restoredState;
        number = m_restoredNumber;
    }
    // A file the project's earlier session opened or wrote as its own is this session's too, as
    // it was then: Save writes it without a question while it is still that file. A name that
    // was only offered, or one kept by a project that predates the file's identity, is offered.
    if (state.fileName.isEmpty())
        setCurrentFileName(state.fileName);
    else if (state.fileIdentity)
        takeAsDocumentFile(state.fileName, *state.fileIdentity);
    else
        offerAsDocumentFile(state.fileName);
    {
        // Taken: the name is the current one now. A later restore waits for its own event.
        QMutexLocker locker(&m_stateMutex);
        if (m_restoredNumber == number)
            m_restoredState.reset();
    }
    deliverDirty();
    // The library's window and the tool bar show the library, the mark and the name, and mark
    // nothing: the marks are the project's.
    emit documentRestored();
}

// ---------------------------------------------------------------------------------------------
// Edit-voice name

QuarnIMemAPIQObject::NameNotifiers* QuarnIMemAPIQObject::nameNotifiers(int type)
{
    if (!m_nameNotifiersMade)
        return nullptr;
    return &m_nameNotifiers[type == 1 ? 1 : type == 2 ? 2 : 0];
}

void QuarnIMemAPIQObject::ObserveEditVoiceName()
{
    if (m_nameNotifiersMade || !m_owner)
        return;
    for (int type = 0; type < 3; ++type) {
        for (int i = 0; i < kNameCharacters; ++i) {
            const QString address = QLatin1String(kNameAddresses[type]) + QString::number(i + 1);
            m_nameNotifiers[type][i] =
                CSimpleNotifier::Create(*m_owner, this, address, 0, kNameSlots[type], nullptr,
                                        nullptr);
        }
    }
    m_nameNotifiersMade = true;
    m_closePending = false;
}

void QuarnIMemAPIQObject::reportEditVoiceName(int type)
{
    NameNotifiers* notifiers = nameNotifiers(type);
    if (!notifiers)
        return;
    QString name;
    for (CSimpleNotifier* notifier : *notifiers) {
        if (!notifier)
            return;
    }
    for (CSimpleNotifier* notifier : *notifiers) {
        const int value = notifier->getValue();
        if (value == 0)
            break;
        name += QChar(value & 0xFF);
    }
    emit editVoiceNameChanged(name, type);
}

void QuarnIMemAPIQObject::voiceNameChangedNormal(int) { reportEditVoiceName(0); }
void QuarnIMemAPIQObject::voiceNameChangedDrum(int) { reportEditVoiceName(1); }
void QuarnIMemAPIQObject::voiceNameChangedPlugin(int) { reportEditVoiceName(2); }

// ---------------------------------------------------------------------------------------------
// Editor windows, user-interface events and the end of a total recall

void QuarnIMemAPIQObject::CloseUnwantedEditorWindows()
{
    CSynthMemory* front = memory();
    IClientServices* services = m_owner ? m_owner->MAPI_cs() : nullptr;
    if (!front || !services || !front->controller())
        return;
    const int type = front->controller()->m_editBufferOrigin.kind;
    m_closePending = false;
    if (front->editBufferVoiceType() == -1) {
        front->setEditBufferVoiceType(type);
        return;
    }
    if (front->editBufferVoiceType() == type)
        return;
    front->setEditBufferVoiceType(type);
    for (const EditorRange& editors : kVoiceTypeEditors) {
        for (int id = editors.first; id <= editors.last; ++id) {
            QWidget* window = nullptr;
            if (services->CS_isEditorOpened(*editors.module, id, &window) == 0 && window)
                services->CS_closeEditor(window);
        }
    }
}

void QuarnIMemAPIQObject::uiEvent(unsigned int event)
{
    if (event == 2 && m_closePending)
        CloseUnwantedEditorWindows();
}

void QuarnIMemAPIQObject::OnRecallComplete(bool sent, bool banks, bool editBuffer)
{
    if (!m_owner)
        return;
    if (!NS_Utilities::mainThreadRunning()) {
        ktPostEvent(this, new RecallCompleted(sent, banks, editBuffer));
        return;
    }
    m_dirty = banks || editBuffer;
    if (sent)
        return;
    if (banks) {
        m_voiceLibraryDirty = true;
        emit voiceLibraryModified();
    }
    if (!editBuffer)
        return;
    dirty(true);
    CSynthMemory* front = memory();
    if (front)
        front->setCompareMode(false);
    QWidget* toolbar = nullptr;
    if (IClientServices* services = m_owner->MAPI_cs())
        services->CS_isEditorOpened(DialogsModule::guid, DialogsModule::kToolbarEditor, &toolbar);
    if (toolbar)
        CloseUnwantedEditorWindows();
    else
        m_closePending = true;
    if (front && front->controller())
        front->controller()->ResetLink();
    flush(true);
    emit editBufferLoaded(-2, -2);
    emit enterCompareMode(false);
    NotifyAll();
}

// ---------------------------------------------------------------------------------------------
// The voice list dialog's temporary voice

void QuarnIMemAPIQObject::getVoiceParameterData()
{
    if (CSynthMemory* front = memory())
        front->getVoiceParameterData();
}

void QuarnIMemAPIQObject::resetVoiceParameterData()
{
    if (CSynthMemory* front = memory())
        front->resetVoiceParameterData();
    NotifyAll();
}

void QuarnIMemAPIQObject::deleteVoiceParameterData()
{
    if (CSynthMemory* front = memory())
        front->deleteVoiceParameterData();
}

// ---------------------------------------------------------------------------------------------
// Remote control: reached only in remote-control mode, which is never on

void QuarnIMemAPIQObject::internalOpenGuiWindow(int a, int b, int c)
{
    if (!NS_Utilities::mainThreadRunning()) {
        ktPostEvent(this, new WindowOpenMessage(WindowOpenMessage::kOpenWindow, a, b, c));
        return;
    }
    if (a == -1 && b == -1 && c == -1)
        dirty(true);
    else
        emit openGuiWindow(a, b, c);
}

void QuarnIMemAPIQObject::internalRemoteControlFocus(int element, int channel, int param)
{
    if (NS_Utilities::mainThreadRunning()) {
        emit remoteControlFocus(element, channel, param);
        return;
    }
    {
        QMutexLocker locker(&m_stateMutex);
        m_remoteFocus[0] = element;
        m_remoteFocus[1] = channel;
        m_remoteFocus[2] = param;
    }
    if (enterGate(m_remoteFocusGate))
        ktPostEvent(this, new WindowOpenMessage(WindowOpenMessage::kRemoteFocus,
                                                                element, channel, param));
}

void QuarnIMemAPIQObject::internalRemoteControlFocusSlot()
{
    int focus[3];
    {
        QMutexLocker locker(&m_stateMutex);
        std::copy(std::begin(m_remoteFocus), std::end(m_remoteFocus), focus);
        InterlockedExchangeAdd(&m_remoteFocusGate, -1);
    }
    if (focus[0] != -1 && focus[1] != -1 && focus[2] != -1)
        emit remoteControlFocus(focus[0], focus[1], focus[2]);
}

void QuarnIMemAPIQObject::updateRemote()
{
    CSynthMemory* front = memory();
    if (front && front->controller())
        front->controller()->RemoteCtrlMng()->Refresh(kRefreshAll);
}

// ---------------------------------------------------------------------------------------------
// Re-sending a parameter group of the link-flush table

void QuarnIMemAPIQObject::flushLinkedParam(const QString& group, int channel)
{
    if (!m_owner)
        return;
    const ParamNameMap& map = ParameterNameTable::linkFlushTable().map();
    const QByteArray name = group.toLatin1();
    const auto found = map.find(name.constData());
    if (found == map.end())
        return;
    struct Entry {
        short element, channel, param;
        int value;
    };
    QList<Entry> entries;
    for (const valentry* record = found->second; record->name; ++record) {
        Entry entry{};
        if (record->block > 255) {
            entry.element = short(record->block >> 8);
            entry.channel = short(record->block & 0xFF);
        } else {
            entry.element = record->block;
            entry.channel = 0;
        }
        if (channel != -1)
            entry.channel = short(channel);
        entry.param = record->param;
        entry.value = m_owner->MAPI_getIndParam(entry.element, entry.param, entry.channel, false,
                                                nullptr);
        entries.append(entry);
    }
    if (entries.isEmpty())
        return;
    const Entry& last = entries.last();
    m_owner->MAPI_setIndParam(last.element, 0, last.channel, entries.first().value == 0 ? 1 : 0, 0,
                              IMemAPI::ePostNothing);
    for (const Entry& entry : entries)
        m_owner->MAPI_setIndParam(entry.element, entry.param, entry.channel, entry.value, 0,
                                  IMemAPI::ePostNothing);
}
