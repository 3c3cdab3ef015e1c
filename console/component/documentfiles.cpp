// The document object's files: new, open and save with the save prompt, the current file name,
// and the clipboard of voices.
//
// Everything here runs on the GUI thread. The MIDI input thread writes the same voice memory
// during a bulk receive, so every step that reads or writes it holds the memory-API lock;
// message boxes, editors and signals come outside the lock.

#include "quarnimemapiqobject.h"

#include "banklayout.h"
#include "dialogs.h"
#include "filestatus.h"
#include "iclientservices.h"
#include "libfileio.h"
#include "libraryfile.h"
#include "memapilocker.h"
#include "moduleguids.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "synthmemory.h"
#include "voiceblock.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Open puts the first voice of the first bank into the edit buffer.
constexpr short kOpenedBank = 0;
constexpr short kOpenedVoice = 0;
// Every library file this editor writes has its own format's extension.
const QLatin1String kLibraryExtension(".vxa");

// The name a converted file is offered to be saved under: its last suffix becomes the library
// extension ("My.Lib.vxd" -> "My.Lib.vxa"). No file of that name is known to be the library's,
// so the Save action asks before it overwrites one.
QString savedFormName(const QString& converted)
{
    const QFileInfo file(converted);
    return file.dir().filePath(file.completeBaseName() + kLibraryExtension);
}

QClipboard* applicationClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

// The voice block on the clipboard; empty when it holds none.
QByteArray clipboardBlock()
{
    QClipboard* clipboard = applicationClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    const QString type = QString::fromLatin1(VoiceBlock::kMimeType);
    return data && data->hasFormat(type) ? data->data(type) : QByteArray();
}

QByteArray voiceBytes(CPrmCtrl* controller, short category, short voice)
{
    int size = 0;
    const unsigned char* bytes = controller->GetVoiceMem(category, voice, &size);
    return bytes && size > 0 ? QByteArray(reinterpret_cast<const char*>(bytes), size)
                             : QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The clipboard of voices

bool QuarnIMemAPIQObject::copyToClipboardImpl(short category, short first, short last)
{
    CSynthMemory* front = memory();
    QClipboard* clipboard = applicationClipboard();
    if (!front || !clipboard || first < 0 || last < 0)
        return false;
    QByteArray block;
    {
        TMemAPILocker lock(m_owner);
        if (!front->GetDataForClipboard(category, first, last, block))
            return false;
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(VoiceBlock::kMimeType), block);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    return true;
}

bool QuarnIMemAPIQObject::copyToClipboard(short category, short first, short last, void* handle)
{
    CSynthMemory* front = memory();
    if (!front || !front->bankController() || first < 0 || last < 0)
        return false;
    if (!handle)
        return copyToClipboardImpl(category, first, last);

    // Voices of an import file: they go through the console's voices first to last, which are
    // kept and written back afterwards, and so are the edit buffer's source voice among them,
    // its mark and the library's mark. The lock keeps a bulk receive and a capture out of the
    // exchange.
    CPrmCtrl* controller = front->bankController();
    TMemAPILocker lock(m_owner);
    const CPrmCtrl::EditBufferOrigin editBufferSource = controller->m_editBufferOrigin;
    const bool editBufferModified = isEditBufferDirty();
    const bool libraryModified = m_voiceLibraryDirty;
    std::vector<QByteArray> kept;
    for (int voice = first; voice <= last; ++voice) {
        kept.push_back(voiceBytes(controller, category, short(voice)));
        if (kept.back().isEmpty())
            return false;
    }
    bool copied = !kept.empty();
    for (int voice = first; copied && voice <= last; ++voice)
        copied = copyToMainVoices(handle, category, short(voice), category, short(voice), true);
    copied = copied && copyToClipboardImpl(category, first, last);
    for (int voice = first; voice <= last; ++voice) {
        controller->CopyVoiceMem(category,
                                 reinterpret_cast<unsigned char*>(kept[voice - first].data()),
                                 category, short(voice));
    }
    controller->m_editBufferOrigin = editBufferSource;
    putEditBufferMark(editBufferModified);
    m_voiceLibraryDirty = libraryModified;
    return copied;
}

bool QuarnIMemAPIQObject::canPasteFromClipboard(short category, short)
{
    CSynthMemory* front = memory();
    if (!front || !isBankEditable(category))
        return false;
    const QByteArray block = clipboardBlock();
    TMemAPILocker lock(m_owner);
    return VoiceBlock::fitsBankType(*front, block, category);
}

bool QuarnIMemAPIQObject::pasteFromClipboard(short category, short dest)
{
    if (!applicationClipboard() || !memory() || !isBankEditable(category))
        return false;
    const QByteArray block = clipboardBlock();
    return !block.isEmpty() && setVoiceData(category, dest, block);
}

bool QuarnIMemAPIQObject::getVoiceData(short category, short first, short last, QByteArray& block)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    TMemAPILocker lock(m_owner);
    return front->GetDataForClipboard(category, first, last, block);
}

// Voices of another kind than the target's are refused even where their size would fit.
bool QuarnIMemAPIQObject::setVoiceData(short category, short dest, const QByteArray& block)
{
    CSynthMemory* front = memory();
    if (!front)
        return false;
    const AuditionFollowsWrites following(*this);
    TMemAPILocker lock(m_owner);
    return markLibraryChanged(VoiceBlock::fitsBankType(*front, block, category)
                              && front->SetDataFromClipboard(category, dest, block));
}

// ---------------------------------------------------------------------------------------------
// The current file name

void QuarnIMemAPIQObject::setCurrentFileName(const QString& name)
{
    putCurrentFileName(name, TFileKnown::AsBefore, {});
    emit currentFileNameChanged(m_currentFileName);
}

// Stored as given, made absolute: the next Save writes exactly this file. The name and what the
// session knows of the file change in one hold of the state mutex, under which the host's
// project save reads them.
void QuarnIMemAPIQObject::putCurrentFileName(const QString& name, TFileKnown known,
                                             const TFileIdentity& identity)
{
    QString current;
    if (!name.isEmpty()) {
        const QFileInfo file(name);
        m_lastFileFolder = file.absolutePath();
        QString path = m_lastFileFolder;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        current = path + file.fileName();
    }
    QMutexLocker locker(&m_stateMutex);
    m_currentFileName = current;
    switch (known) {
    case TFileKnown::AsBefore:
        break;
    case TFileKnown::Taken:
        m_filesOpenedOrSaved.insert(current, identity);
        break;
    case TFileKnown::Offered:
        m_filesOpenedOrSaved.remove(current);
        break;
    }
}

const QString& QuarnIMemAPIQObject::getCurrentFileName() { return m_currentFileName; }

QuarnIMemAPIQObject::TFileIdentity QuarnIMemAPIQObject::TFileIdentity::of(const QString& path)
{
    const KtPlatform::TFileStatus file = KtPlatform::fileStatus(path);
    if (!file.exists)
        return {};
    return {file.size, file.modifiedMsecs, file.inode, file.changedNsecs};
}

// A file another program wrote since (or removed) is no longer the one this session knew. A
// read-only file is asked about whoever runs the editor: root may write it, but its mode says
// that nobody should without being asked.
bool QuarnIMemAPIQObject::currentFileWasOpenedOrSaved()
{
    const auto known = m_filesOpenedOrSaved.constFind(m_currentFileName);
    return !m_currentFileName.isEmpty() && known != m_filesOpenedOrSaved.cend()
        && *known == TFileIdentity::of(m_currentFileName)
        && !KtPlatform::isReadOnlyByMode(KtPlatform::fileStatus(m_currentFileName));
}

// The document's file: the file opened or written, which this session now knows as its own.
void QuarnIMemAPIQObject::takeAsDocumentFile(const QString& name, const TFileIdentity& identity)
{
    putCurrentFileName(name, TFileKnown::Taken, identity);
    emit currentFileNameChanged(m_currentFileName);
}

void QuarnIMemAPIQObject::offerAsDocumentFile(const QString& name)
{
    putCurrentFileName(name, TFileKnown::Offered, {});
    emit currentFileNameChanged(m_currentFileName);
}

// ---------------------------------------------------------------------------------------------
// New, open, save and the save prompt

bool QuarnIMemAPIQObject::promptSaveChanges(TODO_ITEM item)
{
    if (!m_voiceLibraryDirty)
        return true;
    static const QString caption = QCoreApplication::translate("@default", "Voice Library");
    static const QString text =
        QCoreApplication::translate("@default", "Save the modified Voice Library?");
    const QMessageBox::StandardButton answer = NS_Utilities::CDialogs::current().message(
        QMessageBox::Warning, topLevelWidget(), caption, text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // No lets the New or Open replace the library; the library stays modified until one has.
    if (answer == QMessageBox::No)
        return true;
    if (answer == QMessageBox::Yes)
        openSaveAction(item);
    return false;
}

// The Save action runs after this request has returned: a save it makes runs the pending action
// through fileSave; a cancelled one drops it through fileSaveCancelled, so nothing stays pending
// for a later, unrelated save.
void QuarnIMemAPIQObject::openSaveAction(TODO_ITEM pending)
{
    IClientServices* services = m_owner ? m_owner->MAPI_cs() : nullptr;
    m_pendingFileAction = services ? pending : kNothing;
    QWidget* window = nullptr;
    if (services)
        services->CS_openEditor(DialogsModule::guid, DialogsModule::kSaveActionEditor, &window, nullptr, true);
}

void QuarnIMemAPIQObject::fileSaveCancelled() { m_pendingFileAction = kNothing; }

// New and Open leave compare mode before their question, as COMPARE off does: the edits back in
// the edit buffer and sent. A Cancel then leaves the instrument playing what the window shows.
void QuarnIMemAPIQObject::leaveCompareModeBeforeReplacing()
{
    if (compareMode())
        setCompareMode(false);
}

void QuarnIMemAPIQObject::fileNew()
{
    const AuditionFollowsWrites following(*this);
    QPointer<QuarnIMemAPIQObject> self(this);
    leaveCompareModeBeforeReplacing();
    if (!self || !promptSaveChanges(kNewDocument))
        return;
    {
        LibFileIO::WaitCursor cursor;
        // The new document's voices, marks and name in one step under the lock a host's
        // capture takes: a project holds the old document or the new one, never the new voices
        // under the old name or mark. The edit buffer holds the new document's voice:
        // unmodified, stored nowhere, and not in the instrument (nothing is sent here).
        TMemAPILocker lock(m_owner);
        if (m_owner)
            m_owner->resetSettings();
        if (CSynthMemory* front = memory())
            front->forgetEditBufferSource();
        editBufferNotSent();
        libraryReplaced();
        m_voiceLibraryDirty = false;
        putEditBufferMark(false);
        putCurrentFileName(QString(), TFileKnown::AsBefore, {});
        dropRestoredProjectState();
    }
    NotifyAll();
    deliverDirty();
    emit newDoc();
    emit currentFileNameChanged(m_currentFileName);
}

void QuarnIMemAPIQObject::fileOpen(const QString& name, const bool)
{
    CSynthMemory* front = memory();
    if (!m_owner || !front)
        return;
    const AuditionFollowsWrites following(*this);
    QPointer<QuarnIMemAPIQObject> self(this);
    leaveCompareModeBeforeReplacing();
    if (!self)
        return;
    m_pendingFileName = name;
    if (!promptSaveChanges(kOpenFile))
        return;
    // Taken before the file is read: a change made while it is read makes it another file.
    const TFileIdentity opened = TFileIdentity::of(name);
    // Unknown and unsupported names are refused, with the message, by the import open.
    void* handle = loadImportFile(name);
    if (!handle)
        return;
    // The banks come from what the file holds, whatever its name says. The file is this
    // editor's own only when its name and its content are of this editor's format and it holds
    // no more than this editor writes: anything else is converted, and saving over it would
    // lose what the file has and this editor does not keep.
    const int code = importFormatCode(handle, name);
    const auto* file = static_cast<const CLibraryFile*>(handle);
    const bool ownFile = CLibraryFile::GetFormatCode(name) == BankLayout::kOwnFormat
        && !file->IsConvertModule() && opened.size == qint64(file->GetFileSize());
    bool editBufferReplaced = false;
    {
        LibFileIO::WaitCursor cursor;
        // The file's voices, the marks, the file name and the edit buffer's new voice in one
        // step under the lock a host's capture takes: a project holds the document before the
        // Open or after it, never the file's voices under the old name or with the old edit.
        TMemAPILocker lock(m_owner);
        // The banks both the file's format and this editor have; voices the file lacks keep
        // their contents.
        for (int column = 0; column < BankLayout::kColumns; ++column) {
            const int category = BankLayout::kCategory[column];
            if (category < 0)
                continue;
            const int voices = std::min(BankLayout::voices(code, column),
                                        BankLayout::voices(BankLayout::kOwnFormat, column));
            for (int voice = 0; voice < voices; ++voice)
                copyToMainVoices(handle, short(category), short(voice), short(category),
                                 short(voice), false);
        }
        closeImportFile(handle);
        // A converted file is saved in this editor's format before it is the document's file.
        m_voiceLibraryDirty = !ownFile;
        if (ownFile)
            putCurrentFileName(name, TFileKnown::Taken, opened);
        else
            putCurrentFileName(savedFormName(name), TFileKnown::Offered, {});
        dropRestoredProjectState();
        editBufferReplaced = m_owner->MAPI_cs() && replaceEditBuffer(kOpenedBank, kOpenedVoice);
        // Open sends nothing: the instrument keeps the voice it had.
        if (editBufferReplaced)
            editBufferNotSent();
    }
    NotifyAll();
    if (!self)
        return;
    emit currentFileNameChanged(m_currentFileName);
    if (editBufferReplaced)
        showEditBufferLoaded(kOpenedBank, kOpenedVoice, false);
    if (self)
        emit voiceLibraryOpened();
}

void QuarnIMemAPIQObject::fileSave(const QString& name)
{
    CSynthMemory* front = memory();
    bool saved = false;
    bool loadedSince = false;
    bool loadTaken = false;
    QString cause;
    {
        LibFileIO::WaitCursor cursor;
        if (front) {
            // The clean mark and the file's name and identity with the voices written, under
            // the lock a host's capture takes: a project never holds the clean mark under the
            // name of another file.
            TMemAPILocker lock(m_owner);
            // A host's project load since the Save action read the document's file name put
            // the project's voices in: they are not written over the file of the voices before
            // the load. A file the person named in Save As takes them.
            loadedSince = name == m_currentFileName && restoredProjectStateWaits();
            saved = !loadedSince && front->saveFile(name, &cause);
            if (saved) {
                LibFileIO::SetFinderTypeAndCreator(name, CLibraryFile::kFileType,
                                                   CLibraryFile::kFileCreator);
                m_voiceLibraryDirty = false;
                putCurrentFileName(name, TFileKnown::Taken, TFileIdentity::of(name));
                // The file written is the document's: a loaded name waiting for the GUI thread
                // does not come over it.
                loadTaken = dropRestoredProjectState();
            }
        }
        if (loadTaken) {
            deliverDirty();
            emit documentRestored();
        }
        if (saved) {
            emit voiceLibrarySaved();
            emit currentFileNameChanged(m_currentFileName);
        }
    }
    if (loadedSince) {
        // The Save decides again, on the loaded document and its file, as it decides after its
        // own question; the New or Open its prompt left pending waits for that save.
        showRestoredProjectState();
        openSaveAction(m_pendingFileAction);
        return;
    }
    if (!saved)
        CLibraryFile::TellFileError(topLevelWidget(), "Error saving file", name, cause);
    // The New or Open the save prompt left pending runs now; after a failed save the library is
    // still dirty, so its own prompt comes up again. It is taken first: it may leave another.
    switch (std::exchange(m_pendingFileAction, kNothing)) {
    case kNewDocument:
        fileNew();
        break;
    case kOpenFile:
        fileOpen(QString(m_pendingFileName), false);
        break;
    case kNothing:
        break;
    }
}
