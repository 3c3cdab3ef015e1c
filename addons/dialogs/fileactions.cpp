#include "fileactions.h"

#include "dialogs.h"
#include "editorhelpers.h"
#include "replacedfile.h"
#include "storemodifiedvoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

const char* const FileIEditorExtensions::filter_open =
    "KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa);;"
    "QUARN-RACK ZT Voice Editor Files (*.vxb);;"
    "QUARN-RACK Voice Editor files (*.vxc);;"
    "QUARN Voice Editor files (*.vxd);;"
    "KT5/KT7 & QUARN ZT6/7/8 Multi Part Editor files (*.vxm *.vxn);;"
    "All files (*.*)";
const char* const FileIEditorExtensions::filter_save =
    "KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa)";
const char* const FileIEditorExtensions::file_extension = ".vxa";
const char* const FileIEditorExtensions::filter_import_voice = nullptr;

namespace {

// The texts of the file dialogs and the overwrite question.
QString translated(const char* text)
{
    return QCoreApplication::translate("@default", text);
}

// Whether the name ends in an extension of the format this editor writes: the console opens
// such a file again as it was saved (the format is read from the name's end).
bool hasLibraryExtension(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("vxa") || suffix == QLatin1String("vxm")
        || suffix == QLatin1String("vxn");
}

// The library file a name chosen in the Save As dialog stands for: a name without a library
// file's extension gets ".vxa" ("v1.2" -> "v1.2.vxa"), so that the saved file opens again, and
// the dots a name ends in go before it ("name." -> "name.vxa"). A folder keeps its name: the
// console refuses to save over it and says so. Empty for a name that begins with a dot
// (".hidden", ".vxa"), which has no name before its extension.
QString libraryFileName(const QString& chosen)
{
    const QFileInfo file(chosen);
    if (file.isDir())
        return chosen;
    QString name = file.fileName();
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return QString();
    if (!hasLibraryExtension(name))
        name += QLatin1String(FileIEditorExtensions::file_extension);
    return file.dir().filePath(name);
}

} // namespace

FileIEditorExtensions::FileIEditorExtensions(SaveType type, IGenericEditorPluginInterface* addOn,
                                             QWidget* parent)
    : QObject(parent), m_addOn(addOn), m_type(type)
{
}

FileIEditorExtensions::~FileIEditorExtensions() = default;

HRESULT FileIEditorExtensions::EX_postInitialize(IMemAPI* console)
{
    m_console = console;
    return 0;
}

HRESULT FileIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    return DialogsEditors::moduleOf(m_addOn, out);
}

HRESULT FileIEditorExtensions::EX_execute()
{
    IMemAPI* console = memapi();
    // New, Open and Import replace the edit buffer: they wait while another command that may
    // replace it runs (its question up), and the action goes once it has run.
    if (console && (m_type == New || m_type == Open || m_type == Import)) {
        replaceEditBufferInTurn(*console, this, [this] {
            const QPointer<FileIEditorExtensions> self(this);
            runAction();
            if (self)
                deleteLater();
        });
        return 0;
    }
    const QPointer<FileIEditorExtensions> self(this);
    if (console)
        runAction();
    if (self)
        deleteLater();
    return 0;
}

void FileIEditorExtensions::runAction()
{
    switch (m_type) {
    case Open:
        ExecOpen();
        break;
    case Import:
        ExecImport();
        break;
    case Save:
        ExecSave();
        break;
    case SaveAs:
        ExecSaveAs();
        break;
    case New:
        ExecNew();
        break;
    }
}

template <class Emit>
void FileIEditorExtensions::emitToConsole(const char* slot, const char* signal, Emit emitSignal)
{
    IMemAPI* console = memapi();
    if (console->MAPI_slotSignal(slot, this, signal, true) != 0)
        qWarning("file action: the console has no slot %s", slot + 1);
    // The console's slot runs inside the emission and may run editors and message boxes.
    QPointer<FileIEditorExtensions> self(this);
    emitSignal();
    if (self)
        console->MAPI_slotSignal(slot, this, signal, false);
}

QString FileIEditorExtensions::openStartFolder() const
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    const QString current = voiceData ? voiceData->getCurrentFileName() : QString();
    return current.isEmpty() ? QDir::currentPath() : QFileInfo(current).absolutePath();
}

bool FileIEditorExtensions::mayReplaceEditBuffer()
{
    IMemAPI* console = memapi();
    QPointer<FileIEditorExtensions> self(this);
    return editBufferMayBeReplaced(*console, console->MAPI_cs(), qobject_cast<QWidget*>(parent()))
        && self;
}

// The new document's voice replaces the edit buffer.
void FileIEditorExtensions::ExecNew()
{
    if (mayReplaceEditBuffer())
        emitToConsole("1fileNew()", "2fileNew()", [this] { emit fileNew(); });
}

void FileIEditorExtensions::openFile(const char* filter, bool import)
{
    const QPointer<FileIEditorExtensions> self(this);
    const QString name = NS_Utilities::CDialogs::current().openFileName(
        openStartFolder(), QString::fromLatin1(filter), translated("Choose a File to Open"), nullptr);
    // The opened library's first voice replaces the edit buffer.
    if (!self || name.isEmpty() || !mayReplaceEditBuffer())
        return;
    emitToConsole("1fileOpen(const QString&, const bool)", "2fileOpen(const QString&, const bool)",
                  [this, &name, import] { emit fileOpen(name, import); });
}

void FileIEditorExtensions::ExecOpen()
{
    openFile(filter_open, false);
}

void FileIEditorExtensions::ExecImport()
{
    openFile(filter_import_voice, true);
}

QString FileIEditorExtensions::documentFileName()
{
    QPointer<FileIEditorExtensions> self(this);
    emitToConsole("1showRestoredProjectState()", "2showRestoredProjectState()",
                  [this] { emit showRestoredProjectState(); });
    IQuarnVoiceData* voiceData = self ? voiceDataOf(memapi()) : nullptr;
    return voiceData ? voiceData->getCurrentFileName() : QString();
}

void FileIEditorExtensions::ExecSave()
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    if (!voiceData)
        return;
    const QPointer<FileIEditorExtensions> self(this);
    QString name = documentFileName();
    if (!self)
        return;
    // The file this session opened or wrote is overwritten at once; any other existing file
    // (the name offered for a converted file) only after the overwrite question.
    if (name.isEmpty())
        ExecSaveAs();
    else
        DoSave(name, !voiceData->currentFileWasOpenedOrSaved(), true);
}

void FileIEditorExtensions::ExecSaveAs()
{
    const QPointer<FileIEditorExtensions> self(this);
    QString name = getSaveFileName();
    if (self)
        DoSave(name, true);
}

QString FileIEditorExtensions::getSaveFileName()
{
    IQuarnVoiceData* voiceData = voiceDataOf(memapi());
    if (!voiceData)
        return QString();
    const QString current = voiceData->getCurrentFileName();
    QString start = current.isEmpty() ? QDir::currentPath() : current;
    NS_Utilities::CDialogs& dialogs = NS_Utilities::CDialogs::current();
    const QPointer<FileIEditorExtensions> self(this);
    for (;;) {
        const QString chosen = dialogs.saveFileName(start, QString::fromLatin1(filter_save),
                                                    translated("Choose a filename to save under"),
                                                    nullptr);
        if (!self || chosen.isEmpty())
            return QString();
        const QString name = libraryFileName(chosen);
        if (!name.isEmpty())
            return name;
        // A name the editor cannot use is said, and the dialog comes again with it.
        dialogs.message(QMessageBox::Warning, qobject_cast<QWidget*>(parent()),
                        translated("KT5/KT7 Editor"),
                        translated("'%1' cannot be the name of a library file: the name must not "
                                   "begin with a dot.")
                            .arg(QFileInfo(chosen).fileName()),
                        QMessageBox::Ok, QMessageBox::Ok);
        if (!self)
            return QString();
        start = chosen;
    }
}

void FileIEditorExtensions::DoSave(QString& name, bool ask, bool documentsFile)
{
    const auto cancelled = [this] {
        emitToConsole("1fileSaveCancelled()", "2fileSaveCancelled()",
                      [this] { emit fileSaveCancelled(); });
    };
    if (name.isEmpty()) {
        cancelled();
        return;
    }
    // Only a file that can be replaced is asked about; a save over anything else (a folder, a
    // device node, a FIFO, a file of /proc) fails in the console with its cause, the library
    // still modified.
    const QFileInfo file(name);
    if (ask && file.isFile() && KtPlatform::TReplacedFile::refusal(name).isEmpty()) {
        const QPointer<FileIEditorExtensions> self(this);
        const QMessageBox::StandardButton answer = NS_Utilities::CDialogs::current().message(
            QMessageBox::Warning, qobject_cast<QWidget*>(parent()), translated("KT5/KT7 Editor"),
            translated("Overwrite \n'%1'?").arg(name), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No);
        if (!self)
            return;
        if (answer != QMessageBox::Yes) {
            cancelled();
            return;
        }
        // A host that loaded a project while the question was up gave the document the
        // project's voices and file: they are saved as Save saves them, never under the name
        // asked about, which belongs to the voices before the load.
        if (documentsFile && documentFileName() != name) {
            if (self)
                ExecSave();
            return;
        }
    }
    emitToConsole("1fileSave(const QString&)", "2fileSave(const QString&)",
                  [this, &name] { emit fileSave(name); });
}
