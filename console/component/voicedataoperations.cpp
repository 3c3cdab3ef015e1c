// The document object's voice data (IQuarnVoiceData): banks and names, the edit buffer and its
// store, compare and monitor modes, moves and imports of voices, the dirty states, expansion
// boards and the native-parameter dialogs. The clipboard and file operations are in
// documentfiles.cpp, the bulk stop in documentbulk.cpp.
//
// The operations run on the GUI thread; the MIDI input thread writes the same memory during a
// bulk receive, so every step that reads or writes it holds the memory-API lock. Editors are
// opened and signals emitted outside the lock.

#include "quarnimemapiqobject.h"
#include "threadannotations.h"

#include "banklayout.h"
#include "blkrecords.h"
#include "comparemode.h"
#include "dialogs.h"
#include "documentevents.h"
#include "iclientservices.h"
#include "libraryfile.h"
#include "memapilocker.h"
#include "moduleguids.h"
#include "nativeparamshelper.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "simplenotifier.h"
#include "synthmemory.h"
#include "utilities.h"
#include "vcemem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {

// Parameters whose links flush() re-evaluates: 44 ee 00 of the four elements, then 4A kk 00.
constexpr unsigned char kElementEQ = 0x44;
constexpr unsigned char kDrumKeyEQ = 0x4A;
constexpr int kElements = 4;

CLibraryFile* libraryFile(void* handle) { return static_cast<CLibraryFile*>(handle); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Import files

int QuarnIMemAPIQObject::importFormatCode(const void* handle, const QString& name)
{
    const auto* file = static_cast<const CLibraryFile*>(handle);
    if (!file->IsConvertModule())
        return BankLayout::kOwnFormat;
    const int converted = file->GetConvertedFormatCode();
    return converted >= 0 ? converted : CLibraryFile::GetFormatCode(name);
}

void* QuarnIMemAPIQObject::loadImportFile(QString fileName)
{
    // The name decides which files are opened at all; what the file holds decides its banks.
    const int named = CLibraryFile::GetFormatCode(fileName);
    if (named < 0 || named > BankLayout::kLastOpenable) {
        CLibraryFile::TellFileError(
            topLevelWidget(), "Error opening file", fileName,
            QCoreApplication::translate("@default",
                                        "Its name is not of a file this editor opens. Choose a "
                                        "file of a kind the dialog lists."));
        return nullptr;
    }
    CSynthMemory* front = memory();
    if (!m_owner || !front)
        return nullptr;
    QString cause;
    CLibraryFile* file = front->GetVoiceImportLibrary(fileName, &cause);
    if (!file) {
        if (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        CLibraryFile::TellOpenError(topLevelWidget(), fileName, cause);
        return nullptr;
    }
    const int code = importFormatCode(file, fileName);
    if (code == BankLayout::kOwnFormat)
        return file;
    // Banks the older format lacks are completed with template voices.
    TMemAPILocker lock(m_owner);
    for (int column = 0; column < BankLayout::kColumns; ++column) {
        const int category = BankLayout::kCategory[column];
        if (category < 0)
            continue;
        unsigned long size = 0;
        const unsigned char* init = front->GetInitVoiceData(category, size);
        if (!init || size == 0)
            continue;
        for (int voice = BankLayout::voices(code, column);
             voice < BankLayout::voices(BankLayout::kOwnFormat, column); ++voice) {
            int blockList = 0;
            unsigned char* slot = file->GetVoiceAddress(short(category), short(voice), blockList);
            if (!slot)
                continue;
            std::memcpy(slot, init, size);
            file->SetVoiceDirectory(short(category), short(voice), slot);
        }
    }
    return file;
}

// An audition of one of its voices ends with it.
void QuarnIMemAPIQObject::closeImportFile(void* handle)
{
    if (!handle)
        return;
    endAudition(AuditionEnd::ImportVoice, handle);
    {
        TMemAPILocker lock(m_owner);
        m_instrument.importFileClosed(handle);
    }
    delete libraryFile(handle);
}

bool QuarnIMemAPIQObject::copyToMainVoices(void* handle, short srcCategory, short srcVoice,
                                           short dstCategory, short dstVoice, bool notify)
{
    CSynthMemory* front = memory();
    CLibraryFile* file = libraryFile(handle);
    if (!front || !file || !front->controller())
        return false;
    const AuditionFollowsWrites following(*this);
    {
        TMemAPILocker lock(m_owner);
        if (srcVoice < 0 || srcVoice >= file->GetDirectorySize(srcCategory)
            || !front->HasVoice(dstCategory, dstVoice))
            return false;
        CPrmCtrl* previous = file->AttachPrmCtrl(front->controller());
        file->CopyVoiceDataToLibrary(srcCategory, srcVoice, dstCategory, dstVoice, false);
        file->AttachPrmCtrl(previous);
        front->forgetReplacedEditBufferSource(dstCategory, dstVoice, dstVoice);
        markLibraryChanged(true);
    }
    if (notify && m_owner)
        m_owner->notifyAllObservers();
    return true;
}

QString QuarnIMemAPIQObject::importBankName(void*, short category)
{
    return isBankEditable(category) ? bankName(category) : QString();
}

int QuarnIMemAPIQObject::importBankType(void*, short category)
{
    return isBankEditable(category) ? bankType(category) : -1;
}

QString QuarnIMemAPIQObject::importVoiceName(void* handle, short category, short voice)
{
    CLibraryFile* file = libraryFile(handle);
    if (!file || voice < 0)
        return QString();
    TMemAPILocker lock(m_owner);
    return voice < file->GetDirectorySize(category) ? file->GetDirectryName(category, voice)
                                                    : QString();
}

// ---------------------------------------------------------------------------------------------
// Banks and names

QString QuarnIMemAPIQObject::bankName(short category)
{
    CSynthMemory* front = memory();
    QString name;
    if (!front || category < 0)
        return name;
    TMemAPILocker lock(m_owner);
    front->GetBankName(category, name);
    return name;
}

int QuarnIMemAPIQObject::bankType(short category)
{
    CSynthMemory* front = memory();
    if (!front || category < 0)
        return -1;
    TMemAPILocker lock(m_owner);
    return front->GetBankType(category);
}

QString QuarnIMemAPIQObject::shortBankName(int msb, int lsb)
{
    CSynthMemory* front = memory();
    QString name;
    if (!front)
        return name;
    TMemAPILocker lock(m_owner);
    if (!front->GetShortBankName(msb, lsb, name))
        name = QString();
    return name;
}

int QuarnIMemAPIQObject::bankTableID(int part)
{
    CSynthMemory* front = memory();
    int tableId = 0;
    if (!front)
        return 0;
    TMemAPILocker lock(m_owner);
    return front->GetBankTableID(part, tableId) ? tableId : 0;
}

bool QuarnIMemAPIQObject::isBankEditable(short category)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    TMemAPILocker lock(m_owner);
    return front->IsBankEditable(category);
}

QString QuarnIMemAPIQObject::nthDisplayBank(short n, short& tableId, short& msb, short& lsb)
{
    tableId = msb = lsb = 0;
    CSynthMemory* front = memory();
    if (!front)
        return QString();
    QString text;
    int type = 0, bankMsb = 0, bankLsb = 0, table = 0;
    {
        TMemAPILocker lock(m_owner);
        if (!front->GetDisplayBankInfo(n, text, type, bankMsb, bankLsb, table))
            return QString();
    }
    tableId = short(table);
    msb = short(bankMsb);
    lsb = short(bankLsb);
    return type == 1 ? bankName(tableId) : text;
}

QString QuarnIMemAPIQObject::voiceName(short category, short voice)
{
    CSynthMemory* front = memory();
    QString text;
    if (!front)
        return text;
    TMemAPILocker lock(m_owner);
    if (!front->GetVoiceNameInBank(category, voice, text))
        return QString();
    return text;
}

QString QuarnIMemAPIQObject::voiceNameCategory(short category, short voice, QString& text)
{
    CSynthMemory* front = memory();
    QString name;
    text = QString();
    if (!front)
        return name;
    TMemAPILocker lock(m_owner);
    if (!front->GetVoiceNameInBank(category, voice, name, text)) {
        text = QString();
        return QString();
    }
    return name;
}

QString QuarnIMemAPIQObject::voiceNameAndCategory(short msb, short lsb, short voice,
                                                  QString& categoryText)
{
    CSynthMemory* front = memory();
    if (!front)
        return QString();
    for (int n = 0;; ++n) {
        QString shortName;
        int type = 0, bankMsb = 0, bankLsb = 0, tableId = 0;
        {
            TMemAPILocker lock(m_owner);
            if (!front->GetDisplayBankInfo(n, shortName, type, bankMsb, bankLsb, tableId))
                return QString();
        }
        if (bankMsb != msb || bankLsb != lsb)
            continue;
        if (type == 1)
            return voiceNameCategory(short(tableId), voice, categoryText);
        categoryText = QString();
        // A voice past the preset table's end is missing, as any other missing voice.
        QString name;
        TMemAPILocker lock(m_owner);
        front->voiceBanks().GetPresetVoiceName(tableId, voice, name);
        return name;
    }
}

void QuarnIMemAPIQObject::setVoiceName(short category, short voice, const QString& name)
{
    CSynthMemory* front = memory();
    if (!front)
        return;
    const AuditionFollowsWrites following(*this);
    TMemAPILocker lock(m_owner);
    // Preset banks are the instrument's own: only a receive changes them. A name committed as it
    // was (the same text, or one the voice stores the same way) changes nothing and marks nothing.
    if (front->IsBankEditable(category) && front->HasVoice(category, voice)) {
        QString before;
        front->GetVoiceNameInBank(category, voice, before);
        front->SetVoiceName(category, voice, name);
        QString after;
        front->GetVoiceNameInBank(category, voice, after);
        if (after != before)
            m_instrument.placesWritten(category, voice, voice);
        markLibraryChanged(after != before);
    }
}

// Each voice in a hold of its own: the first marks the library.
bool QuarnIMemAPIQObject::initVoice(short category, short voice)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    const AuditionFollowsWrites following(*this);
    TMemAPILocker lock(m_owner);
    return markLibraryChanged(front->InitVoice(category, voice));
}

bool QuarnIMemAPIQObject::markLibraryChanged(bool changed)
{
    if (changed)
        m_voiceLibraryDirty = true;
    return changed;
}

// ---------------------------------------------------------------------------------------------
// The edit buffer

bool QuarnIMemAPIQObject::loadToEditBuffer(short category, short voice, bool audition)
{
    if (!memory() || !m_owner || !m_owner->MAPI_cs())
        return false;
    {
        TMemAPILocker lock(m_owner);
        if (!replaceEditBuffer(category, voice))
            return false;
    }
    showEditBufferLoaded(category, voice, audition);
    return true;
}

bool QuarnIMemAPIQObject::replaceEditBuffer(short category, short voice)
{
    CSynthMemory* front = memory();
    TMemAPILocker lock(m_owner);
    if (!front || !front->CopyVoiceToEditBuffer(category, voice))
        return false;
    m_instrument.editBufferWritten();
    // With the voice, under the lock a project's capture takes: unmodified, not compared.
    putEditBufferMark(false);
    front->setCompareMode(false);
    return true;
}

void QuarnIMemAPIQObject::showEditBufferLoaded(short category, short voice, bool audition)
{
    CSynthMemory* front = memory();
    IClientServices* services = m_owner ? m_owner->MAPI_cs() : nullptr;
    if (!front || !services)
        return;
    // Opening an editor below may run code that deletes this object.
    QPointer<QuarnIMemAPIQObject> self(this);
    if (audition) {
        sendEditBuffer(EditBufferPace::InProgressWindow);
        if (!self)
            return;
    }
    dirty(false);
    CloseUnwantedEditorWindows();
    if (!self)
        return;
    {
        TMemAPILocker lock(m_owner);
        front->controller()->ResetLink();
    }
    flush(false);
    if (!self)
        return;
    emit editBufferLoaded(category, voice);
    if (self)
        emit enterCompareMode(false);
    if (self)
        NotifyAll();
}

bool QuarnIMemAPIQObject::storeEditBuffer(short category, short voice)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    {
        TMemAPILocker lock(m_owner);
        if (!front->CopyEditBufferToVoice(category, voice))
            return false;
        m_instrument.placesWritten(category, voice, voice);
        // The marks change with the voices, under the lock a project's capture takes.
        putEditBufferMark(false);
        m_voiceLibraryDirty = true;
    }
    // The windows learn the cleared mark now, so that the next change marks them again.
    if (NS_Utilities::mainThreadRunning())
        deliverDirty();
    QPointer<QuarnIMemAPIQObject> self(this);
    NotifyAll();
    emit voiceStored(category, voice);
    // The voice has a stored version now: Compare's notice that it had none goes.
    if (NS_Utilities::mainThreadRunning())
        NS_Utilities::CDialogs::current().withdrawNotice(nothingToCompareText());
    // Whatever place it went to, the person chose the edit over the audition: it ends.
    if (self)
        endAudition(AuditionEnd::Any);
    return true;
}

// Compare mode changes only with a send that reached the instrument whole: the editor never
// believes the instrument holds a voice it did not receive. Entering sends the stored voice first
// and switches only when it arrived; leaving puts the edited voice back at once (the edits are
// what matter) and, when its send did not arrive, says that the instrument still holds the
// compared voice.
void QuarnIMemAPIQObject::setCompareMode(bool on)
{
    CSynthMemory* front = memory();
    IClientServices* services = m_owner ? m_owner->MAPI_cs() : nullptr;
    if (!front || !services || !front->controller())
        return;
    if (on != front->compareMode()) {
        {
            TMemAPILocker lock(m_owner);
            m_instrument.setSwitchingCompare(true);
        }
        bool switched = false;
        bool sentBack = true;
        if (on) {
            switched = compareSendArrived(*services, DialogsModule::kSendStoredSourceEditor,
                                          InstrumentEditBuffer::Voice::ComparedVoice)
                && swapCompareVoices(true);
            if (switched) {
                TMemAPILocker lock(m_owner);
                m_instrument.comparedVoiceInEditBuffer();
            }
        } else {
            switched = swapCompareVoices(false);
            sentBack = !switched
                || compareSendArrived(*services, DialogsModule::kSendEditBufferEditor,
                                      InstrumentEditBuffer::Voice::EditBuffer);
        }
        {
            TMemAPILocker lock(m_owner);
            m_instrument.setSwitchingCompare(false);
        }
        if (switched) {
            NotifyAll();
            emit editBufferLoaded(-2, -2);
        }
        if (!sentBack)
            NS_Utilities::CDialogs::current().notice(
                QMessageBox::Warning, topLevelWidget(),
                QCoreApplication::translate("@default", "KT5/KT7 Editor"),
                QCoreApplication::translate(
                    "@default",
                    "The instrument still holds the compared voice until the edit buffer is sent."));
    }
    emit enterCompareMode(front->compareMode());
}

// The windows are told through an event: the caller may hold the memory-API lock, under which
// no signal goes out.
void QuarnIMemAPIQObject::leaveCompareModeUnsent()
{
    if (!swapCompareVoices(false))
        return;
    ktPostEvent(this, new CompareModeLeft);
}

// A transmission that began no send (the action found nothing to send) leaves the model as it
// was; one that did answers whether its voice arrived whole. Another voice held whole is not it:
// the session's end sends the edit buffer in place of the compared voice.
bool QuarnIMemAPIQObject::compareSendArrived(IClientServices& services, int action,
                                             InstrumentEditBuffer::Voice voice)
{
    quint64 begun = 0;
    {
        TMemAPILocker lock(m_owner);
        begun = m_instrument.sendsBegun();
    }
    QWidget* window = nullptr;
    services.CS_openEditor(DialogsModule::guid, action, &window, nullptr, true);
    TMemAPILocker lock(m_owner);
    const InstrumentEditBuffer::Held& held = m_instrument.held();
    // Once the session has ended only the edit buffer goes out: a send refused then began none.
    return (m_instrument.sendsBegun() == begun && !m_sessionEnded)
        || (held.voice == voice && held.whole && !held.sending);
}

bool QuarnIMemAPIQObject::swapCompareVoices(bool on)
{
    CSynthMemory* front = memory();
    CPrmCtrl* controller = front ? front->controller() : nullptr;
    if (!controller)
        return false;
    TMemAPILocker lock(m_owner);
    if (front->compareMode() == on)
        return false;
    front->setCompareMode(on);
    // Category and voice are known when the edit buffer holds a stored voice.
    short type = -1, category = -1, voice = -1;
    const bool known = controller->GetEditBufferInfo(type, category, voice) == 0;
    m_instrument.editBufferWritten();
    if (on) {
        // The edited voice is cached whether or not there is a stored voice to show: a paste
        // over that voice while comparing forgets it, and leaving brings the edits back all
        // the same.
        controller->VceMem()->cacheEditBuffer(nullptr, true);
        if (known && front->CopyVoiceToEditBuffer(category, voice))
            controller->ResetLink();
    } else {
        controller->VceMem()->restoreEditBuffer(nullptr, true);
        front->selectEditBufferBoard();
        controller->ResetLink();
    }
    return true;
}

void QuarnIMemAPIQObject::announceCompareMode()
{
    NotifyAll();
    emit editBufferLoaded(-2, -2);
    emit enterCompareMode(compareMode());
}

bool QuarnIMemAPIQObject::compareMode()
{
    CSynthMemory* front = memory();
    return front && front->compareMode();
}

void QuarnIMemAPIQObject::setMonitorMode(bool on)
{
    const bool switchedOff = m_monitorMode && !on;
    m_monitorMode = on;
    if (switchedOff)
        endAudition(AuditionEnd::Any);
}
bool QuarnIMemAPIQObject::monitorMode() { return m_monitorMode; }

bool QuarnIMemAPIQObject::moveVoices(short category, short first, short last, short dest)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    const AuditionFollowsWrites following(*this);
    {
        TMemAPILocker lock(m_owner);
        if (!markLibraryChanged(front->MoveVoicesInBank(category, first, last, dest)))
            return false;
        // Every place between the moved voices' old and new places holds another voice now.
        m_instrument.placesWritten(category, std::min<int>(first, dest),
                                   std::max<int>(last, dest + last - first));
    }
    NotifyAll();
    return true;
}

QuarnIMemAPIQObject::AuditionFollowsWrites::AuditionFollowsWrites(QuarnIMemAPIQObject& document)
    : m_document(&document)
{
    ++document.m_writesRunning;
}

QuarnIMemAPIQObject::AuditionFollowsWrites::~AuditionFollowsWrites()
{
    if (m_document && --m_document->m_writesRunning == 0)
        m_document->endAudition(AuditionEnd::VoiceChanged);
}

// ---------------------------------------------------------------------------------------------
// Auditions: one voice sent paced by the bulk timer; refused, as every send, without an output
// port

void QuarnIMemAPIQObject::monitorImportVoice(void* handle, short category, short voice)
{
    CSynthMemory* front = memory();
    if (!front || refuseSendWithoutPort())
        return;
    {
        TMemAPILocker lock(m_owner);
        beginVoiceSend(InstrumentEditBuffer::Voice::ImportVoice, category, voice, handle);
        front->BulkDumpImportLibraryVoice(libraryFile(handle), category, voice, this);
    }
    runVoiceSend();
}

void QuarnIMemAPIQObject::monitorVoice(short category, short voice)
{
    CSynthMemory* front = memory();
    if (!front || refuseSendWithoutPort())
        return;
    {
        TMemAPILocker lock(m_owner);
        // Entering compare mode sends the stored voice that then fills the edit buffer.
        beginVoiceSend(m_instrument.switchingCompare() ? InstrumentEditBuffer::Voice::ComparedVoice
                                                       : InstrumentEditBuffer::Voice::LibraryPlace,
                       category, voice);
        front->BulkDumpVoice(category, voice, this);
    }
    runVoiceSend();
}

void QuarnIMemAPIQObject::monitorEditBuffVoice(short category, short)
{
    sendEditBuffer(EditBufferPace::Paced, {}, category);
}

void QuarnIMemAPIQObject::getEditBufferVoice(short& category, short& voice, bool& notStored)
{
    category = voice = 0;
    notStored = true;
    CSynthMemory* front = memory();
    if (!front || !front->controller())
        return;
    short type = 0;
    TMemAPILocker lock(m_owner);
    notStored = front->controller()->GetEditBufferInfo(type, category, voice) != 0;
}

void QuarnIMemAPIQObject::setCurrDrumKeyChannel(int key)
{
    m_currentDrumKey = key;
    emit signalDrumKeyNoteChange(key);
}

int QuarnIMemAPIQObject::getCurrDrumKeyChannel() { return m_currentDrumKey; }

// ---------------------------------------------------------------------------------------------
// Dirty states

void QuarnIMemAPIQObject::setEditBufferDirty(bool value) { dirty(value); }
bool QuarnIMemAPIQObject::isVoiceLibraryDirty() { return m_voiceLibraryDirty; }
void QuarnIMemAPIQObject::setVoiceLibraryDirty(bool value) { m_voiceLibraryDirty = value; }
bool QuarnIMemAPIQObject::isDocDirty() { return isVoiceLibraryDirty(); }
void QuarnIMemAPIQObject::setDocDirty(bool value) { setVoiceLibraryDirty(value); }

// ---------------------------------------------------------------------------------------------
// Edit-voice name, by the ten name notifiers of each voice type

QString QuarnIMemAPIQObject::getEditVoiceName()
{
    if (!m_nameNotifiersMade)
        return QString();
    int type = 0;
    QString text;
    getEditVoiceType(type, text);
    QString name;
    for (CSimpleNotifier* notifier : *nameNotifiers(type)) {
        const int value = notifier ? notifier->getValue() : 0;
        if (value == 0)
            break;
        name += QChar(value & 0xFF);
    }
    return name;
}

void QuarnIMemAPIQObject::setEditVoiceName(const QString& name, int type)
{
    NameNotifiers* notifiers = nameNotifiers(type);
    if (!notifiers)
        return;
    {
        // A field that loses the keyboard to compare mode's progress window commits nothing
        // into the voices being swapped.
        TMemAPILocker lock(m_owner);
        if (m_instrument.switchingCompare())
            return;
    }
    // A shorter name is padded with blanks, as the instrument's own names are: the name
    // characters take 0x20 to 0x7E only.
    const QByteArray bytes = name.toLatin1();
    for (int i = 0; i < kNameCharacters; ++i) {
        if (CSimpleNotifier* notifier = (*notifiers)[i])
            notifier->setValue(i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : ' ');
    }
}

void QuarnIMemAPIQObject::getEditVoiceType(int& type, QString& text)
{
    short category = 0, voice = 0;
    bool notStored = false;
    getEditBufferVoice(category, voice, notStored);
    const QString name = bankName(category);
    if (name.contains(QLatin1String("Norm"))) {
        type = 0;
        text = QStringLiteral("Normal");
    } else if (name.contains(QLatin1String("Drum"))) {
        type = 1;
        text = QStringLiteral("Drum");
    } else {
        type = 2;
        text = QStringLiteral("Plugin");
    }
}

// ---------------------------------------------------------------------------------------------
// Expansion boards and their native-parameter dialogs

void QuarnIMemAPIQObject::selectPluginBoard(int board, bool check)
{
    CSynthMemory* front = memory();
    if (!front || !front->controller())
        return;
    TMemAPILocker lock(m_owner);
    front->controller()->SelectPlugInBoard(board, check);
}

void QuarnIMemAPIQObject::initPluginBoardData()
{
    CSynthMemory* front = memory();
    if (!front || !front->controller())
        return;
    TMemAPILocker lock(m_owner);
    front->controller()->InitPlugInBoardData();
    front->controller()->SelectPlugInBoard(-1, true);
}

void QuarnIMemAPIQObject::setPluginBoardCheck(bool check)
{
    CSynthMemory* front = memory();
    if (!front || !front->controller())
        return;
    TMemAPILocker lock(m_owner);
    front->controller()->m_bPlugInBoardCheck = check;
}

void QuarnIMemAPIQObject::NP_editorClosing(const QString& board)
{
    if (m_nativeParams)
        m_nativeParams->editorClosing(board);
}

void QuarnIMemAPIQObject::NP_setCurrentNativeParamsEditor(const QString& board, QWidget* window)
{
    if (m_nativeParams)
        m_nativeParams->setCurrentNativeParamsEditor(board, window);
}

bool QuarnIMemAPIQObject::NP_anyPluginNativeParamsDialogsOpen()
{
    return m_nativeParams && m_nativeParams->anyPluginNativeParamsDialogsOpen();
}

QWidget* QuarnIMemAPIQObject::NP_closeAllButOneNativeParamsDialog(const QString& board, bool all,
                                                                  IClientServices* services)
{
    return m_nativeParams ? m_nativeParams->closeAllButOneNativeParamsDialog(board, all, services)
                          : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Monitor voice, flush and MIDI suppression

// The monitor voice is the voice the model holds or aims at. A library place or an import voice
// is sent unless the instrument holds it at its generation (or its send runs); the edit buffer
// goes back only from an audition (one open, see InstrumentEditBuffer), or when forced with a
// stored voice in it.
bool QuarnIMemAPIQObject::setMonitorVoice(int category, int voice, void* handle, bool force)
{
    using Voice = InstrumentEditBuffer::Voice;
    TMemAPILocker lock(m_owner);
    seeOutputPort();
    if (category < 0) {
        if (m_instrument.audition().voice == Voice::Unknown) {
            // Outside an audition a voice never stored (received, or new) is left to the person
            // to send, so that the instrument's own edit buffer is not overwritten unasked.
            CSynthMemory* front = memory();
            short type = 0, stored = 0, number = 0;
            const bool notStored = !front || !front->controller()
                || front->controller()->GetEditBufferInfo(type, stored, number) != 0;
            if (!force || notStored)
                return false;
        }
        m_instrument.aim(Voice::EditBuffer);
        return true;
    }
    // Once the session has ended, no voice but the edit buffer goes out.
    if (m_sessionEnded || (!force && m_instrument.holdsPlace(category, voice, handle)))
        return false;
    m_instrument.aim(handle ? Voice::ImportVoice : Voice::LibraryPlace, category, voice, handle);
    return true;
}

void QuarnIMemAPIQObject::getMonitorVoice(int& category, int& voice, void*& handle)
{
    using Voice = InstrumentEditBuffer::Voice;
    TMemAPILocker lock(m_owner);
    const InstrumentEditBuffer::Held& held = m_instrument.held();
    switch (held.voice) {
    case Voice::ImportVoice:
        if (!held.file)
            break;
        [[fallthrough]];
    case Voice::LibraryPlace:
        category = held.bank;
        voice = held.number;
        handle = const_cast<void*>(held.file);
        return;
    case Voice::EditBuffer:
    case Voice::ComparedVoice:
        category = -1;
        voice = 0;
        handle = nullptr;
        return;
    case Voice::Unknown:
        break;
    }
    category = -2;
    voice = -1;
    handle = nullptr;
}

void QuarnIMemAPIQObject::transmitMonitorVoice(int category, int voice, void* handle, bool force)
{
    IClientServices* services = m_owner ? m_owner->MAPI_cs() : nullptr;
    if (!services || !setMonitorVoice(category, voice, handle, force))
        return;
    QWidget* window = nullptr;
    services->CS_openEditor(VoiceLibraryModule::guid,
                            VoiceLibraryModule::kMonitorTransmissionEditor, &window, nullptr, true);
}

bool QuarnIMemAPIQObject::auditionEnds(AuditionEnd end, const void* importFile) const
{
    using Voice = InstrumentEditBuffer::Voice;
    const InstrumentEditBuffer::Held& audition = m_instrument.audition();
    switch (end) {
    case AuditionEnd::Any:
    case AuditionEnd::RecallBegins:
        return audition.voice != Voice::Unknown;
    case AuditionEnd::LibraryVoice:
        return audition.voice == Voice::LibraryPlace;
    case AuditionEnd::ImportVoice:
        return audition.voice == Voice::ImportVoice && audition.file == importFile;
    case AuditionEnd::VoiceChanged:
        return m_instrument.auditionVoiceGone();
    }
    return false;
}

// A way the person took in a window that stays goes by the monitor transmission, as an audition
// click does (at once inside a press, else with its progress window). A window that closes, a
// change of the voice or of the ports, a host's recall and every call off the GUI thread send at
// once: they may come under the memory-API lock, where no progress window may wait.
void QuarnIMemAPIQObject::endAudition(AuditionEnd end, const void* importFile)
{
    sendEditBuffer(end != AuditionEnd::Any || !NS_Utilities::mainThreadRunning()
                       ? EditBufferPace::AtOnce
                       : EditBufferPace::InProgressWindow,
                   [this, end, importFile] { return auditionEnds(end, importFile); });
}

void QuarnIMemAPIQObject::flush(bool compare)
{
    CSynthMemory* front = memory();
    if (front && front->controller()) {
        CPrmCtrl* controller = front->controller();
        TMemAPILocker lock(m_owner);
        const auto relink = [controller](unsigned char element, unsigned char channel) {
            unsigned char address[3] = {element, channel, 0};
            PRMINFO info;
            unsigned char* data = nullptr;
            unsigned char size = 0;
            if (controller->GetPrmInfo(0, address, info)
                && controller->GetData(0, address, data, size) && data)
                controller->ResetLink(0, address, data, size, info.link);
        };
        for (int element = 0; element < kElements; ++element)
            relink(kElementEQ, static_cast<unsigned char>(element));
        relink(kDrumKeyEQ, static_cast<unsigned char>(m_currentDrumKey));
    }
    emit editBufferLoaded(compare ? -2 : -1, compare ? -2 : -1);
    NotifyAll();
}

void QuarnIMemAPIQObject::suppressMIDI(bool on)
{
    CSynthMemory* front = memory();
    if (!front || !front->bankController())
        return;
    m_midiSuppression += on ? 1 : -1;
    if (m_midiSuppression >= 0) {
        TMemAPILocker lock(m_owner);
        front->bankController()->SuppressMIDI(m_midiSuppression > 0);
    }
}
