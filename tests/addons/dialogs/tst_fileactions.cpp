// The library file actions against the real console: the file dialogs and questions they show,
// what reaches the console's document object, the file on disk, and bad input that must leave
// the library and the old file as they were.

#include "appserver.h"
#include "bytestream.h"
#include "consolerig.h"
#include "dialogsaddon.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "fifowriter.h"
#include "filesizelimit.h"
#include "openrefusals.h"
#include "filestatus.h"
#include "fileactions.h"
#include "memorylimit.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "moduleguids.h"
#include "resultcodes.h"
#include "synthmemory.h"
#include "vxatoktvxaconverter.h"
#include "vxdfixture.h"
#include "withoutfilepowers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

using Type = FileIEditorExtensions::SaveType;

const QString kOpenError = QStringLiteral("KT5/KT7 Editor|Error opening file");
// A file of the system, regular by its type, that no file can be made beside.
const QString kSystemFile = QStringLiteral("/proc/kmsg");

const QString kSaveError = QStringLiteral("KT5/KT7 Editor|Error saving file");
const QString kOpenCaption = QStringLiteral("Choose a File to Open");
const QString kSaveCaption = QStringLiteral("Choose a filename to save under");
const QString kOpenFilter = QStringLiteral(
    "KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa);;QUARN-RACK ZT Voice Editor Files "
    "(*.vxb);;QUARN-RACK Voice Editor files (*.vxc);;QUARN Voice Editor files (*.vxd);;KT5/KT7 & "
    "QUARN ZT6/7/8 Multi Part Editor files (*.vxm *.vxn);;All files (*.*)");
const QString kSaveFilter = QStringLiteral("KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa)");
// What Save As says of a name that cannot be a library file's.
QString unusableName(const QString& name)
{
    return QStringLiteral("KT5/KT7 Editor|'%1' cannot be the name of a library file: the name "
                          "must not begin with a dot.")
        .arg(name);
}
// The permission bits of a file's mode (QFileInfo adds what this process may do).
constexpr QFile::Permissions kModeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
    | QFile::ExeOther;
// The size of a library file of this editor.
constexpr qint64 kLibraryFileSize = 522624;
// Voices of the library categories 0 to 5.
constexpr int kLibraryVoices[] = {128, 128, 32, 64, 64, 64};

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An action that tells whether any of its signals is still connected.
class TProbedAction : public FileIEditorExtensions {
public:
    using FileIEditorExtensions::FileIEditorExtensions;
    bool anySignalConnected() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&FileIEditorExtensions::fileNew))
            || isSignalConnected(QMetaMethod::fromSignal(&FileIEditorExtensions::fileOpen))
            || isSignalConnected(QMetaMethod::fromSignal(&FileIEditorExtensions::fileSave));
    }
};

// The console with client services, answered dialogs, a parent window and a folder for files.
struct ActionRig {
    ConsoleRig rig;
    FakeClientServices services;
    FakeDialogs dialogs;
    QTemporaryDir folder;
    QWidget parent;
    QuarnIMemAPIQObject* doc;
    CSynthMemory& front;
    QString folderPath; // the rig's folder, or that of the session before a restart

    explicit ActionRig(const QString& earlierFolder = {})
        : doc(rig.console->qself()), front(*rig.console->synthMemory()),
          folderPath(earlierFolder.isEmpty() ? folder.path() : earlierFolder)
    {
        rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    }

    QString path(const QString& name) const { return QDir(folderPath).filePath(name); }

    // Runs one action as the add-on does (made, given the console, executed) and checks that
    // it left no connection behind and goes away.
    void run(Type type, IMemAPI* console)
    {
        QPointer<TProbedAction> action = new TProbedAction(type, nullptr, &parent);
        action->EX_postInitialize(console);
        QVERIFY(QMetaObject::invokeMethod(action, "EX_execute"));
        QVERIFY(action);
        QVERIFY(!action->anySignalConnected());
        QCoreApplication::sendPostedEvents(action, QEvent::DeferredDelete);
        QVERIFY(!action);
    }
    void run(Type type) { run(type, rig.api()); }

    QString voiceName(int category, int voice) const
    {
        QString text, categoryText;
        front.GetVoiceNameInBank(category, voice, text, categoryText);
        return text;
    }
    QByteArray library() const
    {
        QByteArray all;
        for (int category = 0; category < int(std::size(kLibraryVoices)); ++category) {
            for (int voice = 0; voice < kLibraryVoices[category]; ++voice) {
                int size = 0;
                const unsigned char* bytes =
                    front.controller()->GetVoiceMem(short(category), short(voice), &size);
                all += QByteArray(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
            }
        }
        return all;
    }
    // The message boxes shown, as "caption|text".
    QStringList shown() const
    {
        QStringList texts;
        for (const ShownMessage& message : dialogs.messages)
            texts << message.caption + QLatin1Char('|') + message.text;
        return texts;
    }
    // A library saved under the name, with a clean document afterwards.
    void saveLibrary(const QString& file)
    {
        dialogs.fileNames = {file};
        run(Type::SaveAs);
        dialogs.messages.clear();
        dialogs.fileDialogs.clear();
    }
};

// Makes a file unwritable even for the superuser (immutable); undone when it goes.
struct TUnwritableFile {
    QString path;
    bool made = false;
    explicit TUnwritableFile(const QString& file) : path(file)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        if (!QFileInfo(path).isWritable())
            made = true;
        else
            made = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0
                && !QFileInfo(path).isWritable();
    }
    ~TUnwritableFile()
    {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// What a file holds before a step of the file table: "own" a library this editor saved, "own+"
// the same with 2,048 bytes after it, "vxa" the earlier model line's image (the same layout
// under another header), "vxn" the multi-part editor's file (that image and a 2,048-byte
// trailer), "vxd" the family's first editor's file, "text" anything else.
QByteArray fileHolding(CSynthMemory& front, const QString& kind)
{
    if (kind == QLatin1String("vxd"))
        return VxdFixture::vxdFile();
    if (kind == QLatin1String("text"))
        return QByteArray("another program's file, never opened");
    QTemporaryDir scratch;
    const QString saved = scratch.filePath(QStringLiteral("saved.vxa"));
    if (!front.saveFile(saved))
        return QByteArray();
    QByteArray image = readBytes(saved);
    const QByteArray trailer(2048, '\x3C');
    if (kind == QLatin1String("own"))
        return image;
    if (kind == QLatin1String("own+"))
        return image + trailer;
    const CQuarnFileConverter::HeaderBlock& header = CVXAToKTVXAConverter::referenceBlock();
    image.replace(0, int(header.size()),
                  QByteArray(reinterpret_cast<const char*>(header.data()), int(header.size())));
    return kind == QLatin1String("vxn") ? image + trailer : image;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(QDir(folder).filePath(name)));
    return files;
}

} // namespace

class TestFileActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void newStartsAnEmptyLibrary();
    void savedLibraryOpensAgain();
    void openAndImportAskForAFile_data();
    void openAndImportAskForAFile();
    void saveAsNames_data();
    void saveAsNames();
    void savedNameIsTheFileWritten_data();
    void savedNameIsTheFileWritten();
    void openedFileIsTheFileSaved_data();
    void openedFileIsTheFileSaved();
    void openAsksToStoreTheModifiedVoice_data();
    void openAsksToStoreTheModifiedVoice();
    void saveWritesTheCurrentFileWithoutQuestions();
    void saveWithoutCurrentFileAsksLikeSaveAs();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void badInputLeavesLibraryAndFile_data();
    void badInputLeavesLibraryAndFile();
    void withoutConsoleOnlyGoesAway_data();
    void withoutConsoleOnlyGoesAway();
    void moduleIsTheAddOn();
    void addOnRunsTheActionAfterItsRequest();
    void promptedSaveThenNewOrNothing_data();
    void promptedSaveThenNewOrNothing();
    void filesAreWrittenOnlyWhereNamed_data();
    void filesAreWrittenOnlyWhereNamed();
    void saveKeepsTheFilesModeAndOwner_data();
    void saveKeepsTheFilesModeAndOwner();
    void saveAsAsksOnceAboutTheFileWritten_data();
    void saveAsAsksOnceAboutTheFileWritten();
};

void TestFileActions::newStartsAnEmptyLibrary()
{
    ActionRig r;
    r.saveLibrary(r.path(QStringLiteral("bank")));
    QVERIFY(!r.doc->getCurrentFileName().isEmpty());
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    QSignalSpy name(r.doc, &QuarnIMemAPIQObject::currentFileNameChanged);
    r.run(Type::New);
    QCOMPARE(newDoc.count(), 1);
    QCOMPARE(name.count(), 1);
    QCOMPARE(r.doc->getCurrentFileName(), QString());
    QVERIFY(r.dialogs.fileDialogs.isEmpty());
}

void TestFileActions::savedLibraryOpensAgain()
{
    ActionRig r;
    r.doc->setVoiceName(0, 0, QStringLiteral("FileAct 1"));
    const QByteArray saved = r.library();
    QSignalSpy savedSpy(r.doc, &QuarnIMemAPIQObject::voiceLibrarySaved);
    r.saveLibrary(r.path(QStringLiteral("roundtrip")));
    const QString file = r.path(QStringLiteral("roundtrip.vxa"));
    QCOMPARE(savedSpy.count(), 1);
    QCOMPARE(QFileInfo(file).size(), kLibraryFileSize);
    QCOMPARE(r.doc->getCurrentFileName(), file);

    r.doc->setVoiceName(0, 0, QStringLiteral("Changed"));
    r.doc->setVoiceLibraryDirty(false);
    QVERIFY(r.library() != saved);
    QSignalSpy opened(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);
    r.dialogs.fileNames = {file};
    r.run(Type::Open);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(r.voiceName(0, 0), QStringLiteral("FileAct 1"));
    QCOMPARE(r.library(), saved);
    QCOMPARE(r.shown(), QStringList());
}

void TestFileActions::openAndImportAskForAFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << int(Type::Open) << kOpenFilter << false;
    QTest::newRow("import") << int(Type::Import) << QString() << true;
}

void TestFileActions::openAndImportAskForAFile()
{
    QFETCH(int, type);
    QFETCH(QString, filter);
    QFETCH(bool, import);
    ActionRig r;
    r.saveLibrary(r.path(QStringLiteral("start.vxa")));

    // The dialog starts in the folder of the current library file.
    r.dialogs.fileNames = {r.path(QStringLiteral("start.vxa"))};
    QPointer<FileIEditorExtensions> action =
        new FileIEditorExtensions(Type(type), nullptr, &r.parent);
    QSignalSpy opens(action.data(), &FileIEditorExtensions::fileOpen);
    QSignalSpy opened(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);
    action->EX_postInitialize(r.rig.api());
    action->EX_execute();
    QCOMPARE(r.dialogs.fileDialogs.size(), 1);
    QCOMPARE(r.dialogs.fileDialogs[0].start, QDir(r.folder.path()).absolutePath());
    QCOMPARE(r.dialogs.fileDialogs[0].filter, filter);
    QCOMPARE(r.dialogs.fileDialogs[0].caption, kOpenCaption);
    QCOMPARE(opens.count(), 1);
    QCOMPARE(opens[0][0].toString(), r.path(QStringLiteral("start.vxa")));
    QCOMPARE(opens[0][1].toBool(), import);
    QCOMPARE(opened.count(), 1);

    // A cancelled dialog opens nothing.
    r.run(Type(type));
    QCOMPARE(r.dialogs.fileDialogs.size(), 2);
    QCOMPARE(opened.count(), 1);
}

void TestFileActions::saveAsNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // empty: nothing is saved
    QTest::addColumn<bool>("refused");    // said to be no name, and the dialog comes again
    QTest::newRow("no extension") << "bank" << "bank.vxa" << false;
    QTest::newRow("other extension") << "bank.txt" << "bank.txt.vxa" << false;
    QTest::newRow("two extensions") << "bank.old.vxa" << "bank.old.vxa" << false;
    QTest::newRow("extension alone") << ".vxa" << "" << true;
    QTest::newRow("cancelled") << "" << "" << false;
}

void TestFileActions::saveAsNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, refused);
    ActionRig r;
    QSignalSpy saved(r.doc, &QuarnIMemAPIQObject::voiceLibrarySaved);
    r.dialogs.fileNames = {typed.isEmpty() ? QString() : r.path(typed)};
    r.run(Type::SaveAs);
    QCOMPARE(r.dialogs.fileDialogs.size(), refused ? 2 : 1);
    if (refused)
        QCOMPARE(r.dialogs.fileDialogs[1].start, r.path(typed));
    QCOMPARE(r.dialogs.fileDialogs[0].filter, kSaveFilter);
    QCOMPARE(r.dialogs.fileDialogs[0].caption, kSaveCaption);
    QCOMPARE(r.dialogs.fileDialogs[0].start, QDir::currentPath());
    const QStringList files = QDir(r.folder.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    QCOMPARE(saved.count(), written.isEmpty() ? 0 : 1);
    if (!written.isEmpty())
        QCOMPARE(QFileInfo(r.path(written)).size(), kLibraryFileSize);
    QCOMPARE(r.shown(), refused ? QStringList {unusableName(typed)} : QStringList());
}

void TestFileActions::savedNameIsTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");     // the name given to Save As
    QTest::addColumn<QString>("written");   // the file written, opened and saved again
    QTest::addColumn<QString>("bystander"); // a file that must stay as it was
    QTest::newRow("no suffix") << "bank" << "bank.vxa" << "bank";
    QTest::newRow("dotted") << "v1.2" << "v1.2.vxa" << "v1.vxa";
    QTest::newRow(".vxa") << "lib.vxa" << "lib.vxa" << "lib.vxm";
    QTest::newRow(".vxm") << "lib.vxm" << "lib.vxm" << "lib.vxa";
    QTest::newRow(".vxn") << "lib.vxn" << "lib.vxn" << "lib.vxa";
    QTest::newRow("upper case .VXA") << "LIB.VXA" << "LIB.VXA" << "LIB.vxa";
    QTest::newRow("converted format") << "old.vxd" << "old.vxd.vxa" << "old.vxa";
    // Names at the file system's limit save as often as any other.
    const QString at250 = QString(246, QLatin1Char('b')) + QStringLiteral(".vxa");
    const QString at255 = QString(251, QLatin1Char('b')) + QStringLiteral(".vxa");
    QTest::newRow("a name of 250 bytes") << at250 << at250 << "bank.vxa";
    QTest::newRow("a name of 255 bytes") << at255 << at255 << "bank.vxa";
}

// Save As writes a file that opens again; afterwards the current name is exactly that file, and
// Save and Open go to it and to no other.
void TestFileActions::savedNameIsTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, bystander);
    ActionRig r;
    const QByteArray untouched("another library, never opened");
    QVERIFY(writeBytes(r.path(bystander), untouched));
    r.doc->setVoiceName(0, 0, QStringLiteral("Named 1"));
    const QByteArray library = r.library();

    r.dialogs.fileNames = {r.path(typed)};
    r.run(Type::SaveAs);
    QCOMPARE(QFileInfo(r.path(written)).size(), kLibraryFileSize);
    QCOMPARE(r.doc->getCurrentFileName(), r.path(written));

    // Open it again.
    r.doc->setVoiceName(0, 0, QStringLiteral("Changed"));
    r.doc->setVoiceLibraryDirty(false);
    r.dialogs.fileNames = {r.path(written)};
    r.run(Type::Open);
    QCOMPARE(r.library(), library);
    QCOMPARE(r.doc->getCurrentFileName(), r.path(written));
    QVERIFY(!r.doc->isVoiceLibraryDirty());

    // Save writes it at once.
    r.doc->setVoiceName(0, 0, QStringLiteral("Saved 2"));
    r.run(Type::Save);
    QVERIFY(readBytes(r.path(written)).contains("Saved 2"));
    QCOMPARE(r.doc->getCurrentFileName(), r.path(written));

    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(r.dialogs.fileDialogs.size(), 2); // Save As and Open
    QCOMPARE(readBytes(r.path(bystander)), untouched);
    QStringList files{written, bystander};
    files.sort();
    QCOMPARE(QDir(r.folder.path()).entryList(QDir::Files, QDir::Name), files);
}

void TestFileActions::openedFileIsTheFileSaved_data()
{
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("converted");  // a file of the first editor, else this editor's
    QTest::addColumn<QString>("current"); // the current name after the open, which Save writes
    QTest::addColumn<bool>("existing");   // the file `current` exists before the Save
    QTest::addColumn<int>("answer");      // to the overwrite question, when one is asked
    QTest::newRow(".vxm: the file opened")
        << "other.vxm" << false << "other.vxm" << true << int(QMessageBox::NoButton);
    QTest::newRow(".vxn: the file opened")
        << "other.vxn" << false << "other.vxn" << true << int(QMessageBox::NoButton);
    QTest::newRow("converted, new name")
        << "old.vxd" << true << "old.vxa" << false << int(QMessageBox::NoButton);
    QTest::newRow("converted, existing name, overwrite refused")
        << "old.vxd" << true << "old.vxa" << true << int(QMessageBox::No);
    QTest::newRow("converted, existing name, overwritten")
        << "old.vxd" << true << "old.vxa" << true << int(QMessageBox::Yes);
}

// After an Open the current name is the file opened; a converted file's offered name is written
// without a question only when no such file exists. The library file next to the opened one
// ("other.vxa") stays as it was.
void TestFileActions::openedFileIsTheFileSaved()
{
    QFETCH(QString, opened);
    QFETCH(bool, converted);
    QFETCH(QString, current);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    ActionRig r;
    const QString openedPath = r.path(opened);
    if (converted) {
        QVERIFY(writeBytes(openedPath, VxdFixture::vxdFile()));
    } else {
        // The file's content only: the library is not modified.
        r.front.SetVoiceName(0, 0, QStringLiteral("In Other"));
        QVERIFY(r.front.saveFile(openedPath));
    }
    const QByteArray openedBytes = readBytes(openedPath);
    const QString neighbour = r.path(QFileInfo(opened).completeBaseName() + ".vxa");
    const QByteArray untouched("another library, never opened");
    if (existing)
        QVERIFY(writeBytes(neighbour, untouched));

    r.dialogs.fileNames = {openedPath};
    r.run(Type::Open);
    QCOMPARE(r.shown(), QStringList());
    QCOMPARE(r.doc->getCurrentFileName(), r.path(current));
    QCOMPARE(r.doc->isVoiceLibraryDirty(), converted);

    r.doc->setVoiceName(0, 0, QStringLiteral("Saved 3"));
    if (answer != QMessageBox::NoButton)
        r.dialogs.answers = {QMessageBox::StandardButton(answer)};
    r.run(Type::Save);
    QCOMPARE(r.dialogs.fileDialogs.size(), 1); // the Open's only
    QStringList questions;
    if (answer != QMessageBox::NoButton)
        questions << QStringLiteral("KT5/KT7 Editor|Overwrite \n'%1'?").arg(r.path(current));
    QCOMPARE(r.shown(), questions);
    const bool written = answer != QMessageBox::No;
    QCOMPARE(readBytes(r.path(current)).contains("Saved 3"), written);
    QCOMPARE(r.doc->isVoiceLibraryDirty(), !written);
    if (r.path(current) != openedPath)
        QCOMPARE(readBytes(openedPath), openedBytes);
    if (existing && (neighbour != r.path(current) || !written))
        QCOMPARE(readBytes(neighbour), untouched);

    // Once written, the file is this session's: the next Save asks nothing.
    if (written) {
        r.dialogs.messages.clear();
        r.doc->setVoiceName(0, 0, QStringLiteral("Saved 4"));
        r.run(Type::Save);
        QCOMPARE(r.shown(), QStringList());
        QVERIFY(readBytes(r.path(current)).contains("Saved 4"));
    }
}

void TestFileActions::openAsksToStoreTheModifiedVoice_data()
{
    QTest::addColumn<bool>("dirty"); // the edit buffer holds an unstored edit
    QTest::addColumn<int>("answer"); // to "Store the modified voice?"
    QTest::addColumn<bool>("stores"); // the store dialog stores the edit
    QTest::addColumn<bool>("opens");
    QTest::newRow("clean edit buffer") << false << int(QMessageBox::NoButton) << false << true;
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("escape") << true << int(QMessageBox::Escape) << false << false;
    QTest::newRow("no: the edit is dropped") << true << int(QMessageBox::No) << false << true;
    QTest::newRow("yes, not stored") << true << int(QMessageBox::Yes) << false << false;
    QTest::newRow("yes, stored") << true << int(QMessageBox::Yes) << true << true;
}

// Opening a library puts its first voice into the edit buffer: an unstored edit is offered for
// storing first, as opening a voice from the library does; Cancel leaves everything as it was.
void TestFileActions::openAsksToStoreTheModifiedVoice()
{
    QFETCH(bool, dirty);
    QFETCH(int, answer);
    QFETCH(bool, stores);
    QFETCH(bool, opens);
    ActionRig r;
    const QString file = r.path(QStringLiteral("opened.vxa"));
    r.doc->setVoiceName(0, 0, QStringLiteral("In File"));
    r.saveLibrary(file);
    r.doc->setVoiceName(0, 0, QStringLiteral("Before"));
    r.doc->setCurrentFileName(QString());
    r.doc->setVoiceLibraryDirty(false);
    QVERIFY(r.doc->loadToEditBuffer(0, 5, false));
    r.doc->setEditBufferDirty(dirty);
    const QByteArray library = r.library();
    r.services.onOpen = [&r, stores](const QUuid& module, int id) {
        if (module == DialogsModule::guid && id == DialogsModule::kStoreDialogEditor && stores)
            QVERIFY(r.doc->storeEditBuffer(0, 5));
    };
    // A stored edit modifies the library: its own question comes next and is answered No.
    r.dialogs.answers = {QMessageBox::StandardButton(answer), QMessageBox::No};
    QSignalSpy opened(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);

    r.dialogs.fileNames = {file};
    r.run(Type::Open);

    QStringList expected;
    if (dirty)
        expected << QStringLiteral("Store Voice|Store the modified voice?");
    if (stores)
        expected << QStringLiteral("Voice Library|Save the modified Voice Library?");
    QCOMPARE(r.shown(), expected);
    if (dirty) {
        const ShownMessage& asked = r.dialogs.messages.first();
        QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(asked.defaultButton, QMessageBox::Yes);
        QCOMPARE(asked.parent, &r.parent);
    }
    QList<QPair<QUuid, int>> storeDialogs;
    if (answer == QMessageBox::Yes)
        storeDialogs.append({DialogsModule::guid, DialogsModule::kStoreDialogEditor});
    QCOMPARE(r.services.openedIds(), storeDialogs);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    short category = -1, voice = -1;
    bool notStored = true;
    r.doc->getEditBufferVoice(category, voice, notStored);
    QCOMPARE(voice, short(opens ? 0 : 5));
    QCOMPARE(r.voiceName(0, 0), opens ? QStringLiteral("In File") : QStringLiteral("Before"));
    if (!opens) {
        QCOMPARE(r.library(), library);
        QVERIFY(r.doc->isEditBufferDirty());
        QCOMPARE(r.doc->getCurrentFileName(), QString());
    }
}

void TestFileActions::saveWritesTheCurrentFileWithoutQuestions()
{
    ActionRig r;
    const QString file = r.path(QStringLiteral("current.vxa"));
    r.saveLibrary(file);
    const QByteArray before = readBytes(file);
    r.doc->setVoiceName(0, 0, QStringLiteral("Saved 2"));
    r.run(Type::Save);
    QVERIFY(r.dialogs.fileDialogs.isEmpty());
    QCOMPARE(r.shown(), QStringList());
    const QByteArray after = readBytes(file);
    QCOMPARE(after.size(), kLibraryFileSize);
    QVERIFY(after != before);
    QVERIFY(after.contains("Saved 2"));
}

void TestFileActions::saveWithoutCurrentFileAsksLikeSaveAs()
{
    ActionRig r;
    r.dialogs.fileNames = {r.path(QStringLiteral("first"))};
    r.run(Type::Save);
    QCOMPARE(r.dialogs.fileDialogs.size(), 1);
    QCOMPARE(r.dialogs.fileDialogs[0].caption, kSaveCaption);
    QCOMPARE(r.doc->getCurrentFileName(), r.path(QStringLiteral("first.vxa")));
    QCOMPARE(QFileInfo(r.path(QStringLiteral("first.vxa"))).size(), kLibraryFileSize);

    // Save As starts at the current library file.
    r.run(Type::SaveAs);
    QCOMPARE(r.dialogs.fileDialogs.size(), 2);
    QCOMPARE(r.dialogs.fileDialogs[1].start, r.path(QStringLiteral("first.vxa")));
}

void TestFileActions::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("escape") << int(QMessageBox::Escape) << false;
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
}

void TestFileActions::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    ActionRig r;
    const QString file = r.path(QStringLiteral("old.vxa"));
    const QByteArray old("an older library file");
    QVERIFY(writeBytes(file, old));
    r.dialogs.fileNames = {file};
    r.dialogs.answers = {QMessageBox::StandardButton(answer)};
    r.run(Type::SaveAs);

    QCOMPARE(r.dialogs.messages.size(), 1);
    const ShownMessage& question = r.dialogs.messages[0];
    QCOMPARE(question.caption, QStringLiteral("KT5/KT7 Editor"));
    QCOMPARE(question.text, QStringLiteral("Overwrite \n'%1'?").arg(file));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.parent, &r.parent);
    if (overwritten) {
        QCOMPARE(QFileInfo(file).size(), kLibraryFileSize);
        QCOMPARE(r.doc->getCurrentFileName(), file);
    } else {
        QCOMPARE(readBytes(file), old);
        QCOMPARE(r.doc->getCurrentFileName(), QString());
    }
}

void TestFileActions::badInputLeavesLibraryAndFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");  // the name given to the file dialog
    QTest::addColumn<QByteArray>("bytes"); // the file's bytes; empty: a folder (node "empty": a file)
    QTest::addColumn<QString>("message"); // {target}: the chosen file's path
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<int>("room");         // bytes a file may grow to; -1: as the disk allows
    // In place of the file: "fifo" a FIFO whose writer sends `bytes`, "device" a link to an
    // endless device, "device node" a device node of the test folder (the machine's null device;
    // where the test may make one), "unreadable" the file at mode 000 (read as any user reads,
    // also by root); "fifo link", "device node link": a link to such a node beside it; "empty"
    // an empty file; "system file" a link to a file of /proc; "none" no file.
    QTest::addColumn<QString>("node");
    const QByteArray text("voice names, one a line\n");
    // A failed open or save says why on its second line, after the file's path, as the system
    // gives it.
    const QString folder =
        kSaveError + QStringLiteral("\n{target}: Is a directory");
    // A file refused by its name or by what it holds is named, with the cause and what to do.
    const QString byName = kOpenError + QStringLiteral("\n{target}: ") + OpenRefusal::kName;
    const QString byContent = kOpenError + QStringLiteral("\n{target}: ") + OpenRefusal::kNoVoices;
    QTest::newRow("open: name without extension")
        << int(Type::Open) << "bank" << text << byName << false << -1 << QString();
    QTest::newRow("open: an empty file named as a library")
        << int(Type::Open) << "empty.vxa" << QByteArray()
        << kOpenError + QStringLiteral("\n{target}: ") + OpenRefusal::kEmpty << false << -1 << "empty";
    QTest::newRow("open: folder") << int(Type::Open) << "folder.vxa" << QByteArray()
                                  << kOpenError + QStringLiteral("\n{target}: Is a directory")
                                  << false << -1 << QString();
    QTest::newRow("open: text file") << int(Type::Open) << "notes.txt" << text << byName
                                     << false << -1 << QString();
    QTest::newRow("open: other bytes named as a library")
        << int(Type::Open) << "junk.vxa" << QByteArray(4096, '\x5a') << byContent << false << -1
        << QString();
    QTest::newRow("open: a FIFO named as a library")
        << int(Type::Open) << "pipe.vxa" << QByteArray(4096, '\x5a')
        << kOpenError + QStringLiteral("\n{target}: Is a named pipe (FIFO), not a regular file")
        << false << -1 << "fifo";
    QTest::newRow("import: a FIFO named as a library")
        << int(Type::Import) << "pipe.vxa" << QByteArray(4096, '\x5a')
        << kOpenError + QStringLiteral("\n{target}: Is a named pipe (FIFO), not a regular file")
        << false << -1 << "fifo";
    QTest::newRow("open: an endless device named as a library")
        << int(Type::Open) << "zero.vxa" << text
        << kOpenError + QStringLiteral("\n{target}: Is a device, not a regular file") << false
        << -1 << "device";
    QTest::newRow("open: a library nobody may read")
        << int(Type::Open) << "locked.vxa" << text
        << kOpenError + QStringLiteral("\n{target}: Permission denied") << false << -1
        << "unreadable";
    QTest::newRow("save as: folder") << int(Type::SaveAs) << "folder" << QByteArray() << folder
                                     << false << -1 << QString();
    QTest::newRow("save as: folder with extension")
        << int(Type::SaveAs) << "folder.vxa" << QByteArray() << folder << false << -1 << QString();
    // The system's cause: "Permission denied" for a user, "Operation not permitted" for an
    // immutable file (the superuser's unwritable file).
    QTest::newRow("save as: unwritable file")
        << int(Type::SaveAs) << "locked.vxa" << text
        << kSaveError + QStringLiteral("\n{target}: {denied}") << true << -1 << QString();
    QTest::newRow("save as: the disk takes part of the library")
        << int(Type::SaveAs) << "full.vxa" << text
        << kSaveError + QStringLiteral("\n{target}: File too large") << false << 100000
        << QString();
    // Never replaced by a regular file (as root, onto /dev/null, that would replace the
    // machine's device): refused with its cause, no question asked, the library still modified.
    const QString fifo =
        kSaveError + QStringLiteral("\n{target}: Is a named pipe (FIFO), not a regular file");
    const QString device =
        kSaveError + QStringLiteral("\n{target}: Is a device, not a regular file");
    QTest::newRow("save as: a FIFO")
        << int(Type::SaveAs) << "pipe.vxa" << text << fifo << false << -1 << "fifo";
    QTest::newRow("save as: a link to a FIFO")
        << int(Type::SaveAs) << "pipe.vxa" << text << fifo << false << -1 << "fifo link";
    QTest::newRow("save as: a device node")
        << int(Type::SaveAs) << "null.vxa" << text << device << false << -1 << "device node";
    QTest::newRow("save as: a link to a device node")
        << int(Type::SaveAs) << "null.vxa" << text << device << false << -1 << "device node link";
    // Regular by its type, but nothing can be made beside it: said at once, no question asked.
    QTest::newRow("save as: a link to a file of /proc")
        << int(Type::SaveAs) << "kmsg.vxa" << text
        << kSaveError
            + QStringLiteral("\n{target}: Is a file the system makes (as in /proc or /sys), not "
                             "one to save into")
        << false << -1 << "system file";
    // The system's cause, never "Unknown error".
    QTest::newRow("save as: a name longer than the file system takes")
        << int(Type::SaveAs) << QString(252, QLatin1Char('n')) + QStringLiteral(".vxa") << text
        << kSaveError + QStringLiteral("\n{target}: File name too long") << false << -1 << "none";
}

void TestFileActions::badInputLeavesLibraryAndFile()
{
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(bool, unwritable);
    QFETCH(int, room);
    QFETCH(QString, node);
    ActionRig r;
    const QString current = r.path(QStringLiteral("current.vxa"));
    r.doc->setVoiceName(0, 0, QStringLiteral("Kept"));
    r.saveLibrary(current);
    const QByteArray library = r.library();
    const QByteArray currentBytes = readBytes(current);

    // A Save As starts on a modified library; a refused one leaves it so.
    if (Type(type) == Type::SaveAs)
        r.doc->setVoiceLibraryDirty(true);

    const QString target = r.path(chosen);
    const bool linked = node.endsWith(QLatin1String(" link"));
    const QString nodePath = linked ? r.path(QStringLiteral("node")) : target;
    const bool fifoNode = node.startsWith(QLatin1String("fifo"));
    const bool deviceNode = node.startsWith(QLatin1String("device node"));
    std::optional<TFifoWithWriter> fifo;
    if (fifoNode) {
        QVERIFY(fifo.emplace(nodePath, bytes).made());
    } else if (deviceNode) {
        if (::mknod(QFile::encodeName(nodePath).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node may be made here");
    } else if (node == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), target));
    } else if (node == QLatin1String("empty")) {
        QVERIFY(writeBytes(target, QByteArray()));
    } else if (node == QLatin1String("system file")) {
        if (!QFileInfo(kSystemFile).isFile())
            QSKIP("no /proc/kmsg here");
        QVERIFY(QFile::link(kSystemFile, target));
    } else if (node == QLatin1String("none")) {
        // Nothing at the name.
    } else if (bytes.isEmpty()) {
        QVERIFY(QDir().mkpath(target));
    } else {
        QVERIFY(writeBytes(target, bytes));
    }
    if (linked)
        QVERIFY(QFile::link(nodePath, target));
    if (node == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(target, {}));
    std::optional<TUnwritableFile> locked;
    QString denied;
    if (unwritable) {
        locked.emplace(target);
        if (!locked->made)
            QSKIP("this file system lets the user write any file");
        denied = QString::fromLocal8Bit(
            std::strerror(::access(QFile::encodeName(target).constData(), W_OK) == 0 ? 0 : errno));
    }
    QSignalSpy name(r.doc, &QuarnIMemAPIQObject::currentFileNameChanged);
    r.dialogs.fileNames = {target};
    // A question to overwrite the unwritable file is answered Yes.
    r.dialogs.answers = {QMessageBox::Yes};
    {
        std::optional<TFileSizeLimit> full;
        if (room >= 0)
            QVERIFY(full.emplace(rlim_t(room)).set());
        // A device is never read: were it read, the bound ends the read, not the machine.
        TMemoryLimit bound(rlim_t(1) << 30);
        QVERIFY(bound.set());
        std::optional<TWithoutFilePowers> asAnyUser;
        if (node == QLatin1String("unreadable"))
            asAnyUser.emplace();
        r.run(Type(type));
    }

    const QString expected = QString(message)
                                 .replace(QStringLiteral("{target}"), target)
                                 .replace(QStringLiteral("{denied}"), denied);
    QVERIFY(!r.shown().isEmpty());
    QCOMPARE(r.shown().last(), expected);
    QCOMPARE(r.library(), library);
    QCOMPARE(r.voiceName(0, 0), QStringLiteral("Kept"));
    QCOMPARE(r.doc->getCurrentFileName(), current);
    QCOMPARE(name.count(), 0);
    QCOMPARE(readBytes(current), currentBytes);
    if (Type(type) == Type::SaveAs)
        QVERIFY(r.doc->isVoiceLibraryDirty());
    if (fifoNode || deviceNode) {
        // The node is left as it was, and so is a link to it; a save asks nothing first.
        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(nodePath).constData(), &st) == 0);
        QVERIFY(fifoNode ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
        if (linked)
            QCOMPARE(QFileInfo(target).symLinkTarget(), nodePath);
        if (Type(type) == Type::SaveAs)
            QCOMPARE(r.shown(), QStringList{expected});
    } else if (node == QLatin1String("device")) {
        QCOMPARE(QFileInfo(target).symLinkTarget(), QStringLiteral("/dev/zero"));
    } else if (node == QLatin1String("system file")) {
        QCOMPARE(QFileInfo(target).symLinkTarget(), kSystemFile);
        QCOMPARE(r.shown(), QStringList{expected});
    } else if (node == QLatin1String("none")) {
        QCOMPARE(QDir(r.folderPath).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("current.vxa")});
    } else if (bytes.isEmpty() && node != QLatin1String("empty")) {
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(QDir(target).isEmpty());
        // A folder is not a file to overwrite: no question before the error.
        QCOMPARE(r.shown(), QStringList{expected});
    } else {
        if (node == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readBytes(target), bytes);
    }
    // Nothing was written next to the chosen name either.
    QVERIFY(!QFileInfo::exists(target + QLatin1String(".vxa")));
}

void TestFileActions::withoutConsoleOnlyGoesAway_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("open") << int(Type::Open);
    QTest::newRow("import") << int(Type::Import);
    QTest::newRow("save") << int(Type::Save);
    QTest::newRow("save as") << int(Type::SaveAs);
    QTest::newRow("new") << int(Type::New);
    QTest::newRow("no such action") << 5;
}

void TestFileActions::withoutConsoleOnlyGoesAway()
{
    QFETCH(int, type);
    ActionRig r;
    r.dialogs.fileNames = {r.path(QStringLiteral("never"))};
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    r.run(Type(type), type == 5 ? r.rig.api() : nullptr);
    QVERIFY(r.dialogs.fileDialogs.isEmpty());
    QVERIFY(r.dialogs.messages.isEmpty());
    QCOMPARE(newDoc.count(), 0);
}

void TestFileActions::moduleIsTheAddOn()
{
    FileIEditorExtensions action(Type::New, nullptr, nullptr);
    IGenericEditorPluginInterface* addOn = reinterpret_cast<IGenericEditorPluginInterface*>(&action);
    QCOMPARE(action.EX_module(nullptr), HRESULT(0x80000008u));
    QCOMPARE(action.EX_module(&addOn), HRESULT(0x80000008u));
    QCOMPARE(addOn, nullptr);
    QCOMPARE(action.EX_postInitialize(nullptr), 0);
    QCOMPARE(action.ppd_save(nullptr), 0);
    QCOMPARE(action.ppd_load(nullptr), 0);
}

QTEST_MAIN(TestFileActions)
// The add-on's Open answers the shell's request with no window at once; the file dialog comes
// after the request has returned.
void TestFileActions::addOnRunsTheActionAfterItsRequest()
{
    ActionRig r;
    auto* addOn = new DialogsAddOn;
    addOn->GP_initialize(r.rig.api(), &r.services);
    long err = -1;
    QCOMPARE(addOn->GP_create(DialogsModule::kOpenActionEditor, &err), nullptr);
    QCOMPARE(err, 0L);
    QVERIFY(r.dialogs.fileDialogs.isEmpty());
    QTRY_COMPARE(r.dialogs.fileDialogs.size(), 1);
    QCOMPARE(r.doc->getCurrentFileName(), QString());
    addOn->GP_terminate();
    addOn->Release();
}

void TestFileActions::promptedSaveThenNewOrNothing_data()
{
    QTest::addColumn<bool>("named");    // the Save As dialog gives a name (else cancelled)
    QTest::addColumn<bool>("overwrite"); // the name is an existing file and Yes overwrites it
    QTest::addColumn<bool>("newRuns");
    QTest::newRow("saved") << true << false << true;
    QTest::newRow("dialog cancelled") << false << false << false;
    QTest::newRow("overwrite refused") << true << true << false;
}

// The console's "save the modified library?" Yes opens the Save action, which runs later: its
// save runs the New that was asked for; a save that does not happen leaves nothing pending.
void TestFileActions::promptedSaveThenNewOrNothing()
{
    QFETCH(bool, named);
    QFETCH(bool, overwrite);
    QFETCH(bool, newRuns);
    ActionRig r;
    const QString file = r.path(QStringLiteral("prompted.vxa"));
    if (overwrite) {
        r.saveLibrary(file);
        r.doc->setCurrentFileName(QString());
    }
    r.doc->setVoiceLibraryDirty(true);
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    r.dialogs.answers << QMessageBox::Yes;
    r.doc->fileNew();
    QCOMPARE(newDoc.size(), 0);
    QCOMPARE(r.doc->pendingFileAction(), QuarnIMemAPIQObject::kNewDocument);
    if (named)
        r.dialogs.fileNames = {file};
    if (overwrite)
        r.dialogs.answers << QMessageBox::No;
    r.run(Type::Save);
    QCOMPARE(newDoc.size(), newRuns ? 1 : 0);
    QCOMPARE(r.doc->pendingFileAction(), QuarnIMemAPIQObject::kNothing);
    QCOMPARE(r.doc->isVoiceLibraryDirty(), !newRuns);
}

// A file is written only where the person named it. Each row: the files the folder holds, the
// steps (open NAME, then save; save as NAME, where "A|B" answers the dialog twice; change NAME,
// as another program would: other bytes of the same size and an older time; replace NAME, as
// another program that writes a file anew would: other bytes of the same size and the same
// time in a new file renamed over it; rewrite NAME, other bytes of the same size written into
// the file itself, its time set back (its inode the same, its change time not); kept inode NAME
// and kept change time NAME, after a quit, the project's record of the file made to differ from
// the file in that alone (as a file written anew with the same size, time and change time
// would); read-only NAME, its mode made 0444; quit, the session
// ended with its project saved, and start, the next session on that project; load without
// state and load older form, a host's load into the running session of a project that keeps no
// state of the document), the answers to the questions asked, and then which questions came,
// which one file was written (holding the library saved) and that every other file is as it
// was, byte for byte.
void TestFileActions::filesAreWrittenOnlyWhereNamed_data()
{
    QTest::addColumn<QStringList>("files");    // NAME=KIND, see fileHolding
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("answers");   // to the questions, in order
    QTest::addColumn<QStringList>("asked");    // "overwrite NAME" or "name NAME"
    QTest::addColumn<QString>("written");      // empty: no file
    QTest::addColumn<bool>("modified");        // the library's mark after an open
    const QList<int> none;
    const QList<int> yes {QMessageBox::Yes};
    const QList<int> no {QMessageBox::No};
    using L = QStringList;

    // ---- Open and Save
    QTest::newRow("own file: Save writes it")
        << L {"lib.vxa=own", "other.vxa=text"} << L {"open lib.vxa", "save"} << none << L {}
        << "lib.vxa" << false;
    QTest::newRow("own format named .vxn: Save writes it")
        << L {"lib.vxn=own"} << L {"open lib.vxn", "save"} << none << L {} << "lib.vxn" << false;
    QTest::newRow("earlier editor's by name: its offered name, new")
        << L {"old.vxd=vxd"} << L {"open old.vxd", "save"} << none << L {} << "old.vxa" << true;
    QTest::newRow("earlier editor's by name: offered name taken, No")
        << L {"old.vxd=vxd", "old.vxa=text"} << L {"open old.vxd", "save"} << no
        << L {"overwrite old.vxa"} << "" << true;
    QTest::newRow("earlier editor's by name: offered name taken, Yes")
        << L {"old.vxd=vxd", "old.vxa=text"} << L {"open old.vxd", "save"} << yes
        << L {"overwrite old.vxa"} << "old.vxa" << true;
    QTest::newRow("earlier model's image named .vxa: No")
        << L {"old.vxa=vxa"} << L {"open old.vxa", "save"} << no << L {"overwrite old.vxa"}
        << "" << true;
    QTest::newRow("earlier model's image named .vxa: Yes")
        << L {"old.vxa=vxa"} << L {"open old.vxa", "save"} << yes << L {"overwrite old.vxa"}
        << "old.vxa" << true;
    QTest::newRow("first editor's file named .vxa")
        << L {"old.vxa=vxd"} << L {"open old.vxa", "save"} << no << L {"overwrite old.vxa"}
        << "" << true;
    QTest::newRow("multi-part file: bytes past the image kept")
        << L {"multi.vxn=vxn"} << L {"open multi.vxn", "save"} << none << L {} << "multi.vxa"
        << true;
    QTest::newRow("multi-part file named .vxa")
        << L {"multi.vxa=vxn"} << L {"open multi.vxa", "save"} << no
        << L {"overwrite multi.vxa"} << "" << true;
    QTest::newRow("own image and more, .vxa")
        << L {"long.vxa=own+"} << L {"open long.vxa", "save"} << no
        << L {"overwrite long.vxa"} << "" << true;
    QTest::newRow("own image and more, .vxn")
        << L {"long.vxn=own+"} << L {"open long.vxn", "save"} << none << L {} << "long.vxa"
        << true;
    QTest::newRow("own file changed on disk since opened: No")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "change lib.vxa", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file changed on disk since opened: Yes")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "change lib.vxa", "save"} << yes
        << L {"overwrite lib.vxa"} << "lib.vxa" << false;
    QTest::newRow("converted over a file this session wrote")
        << L {"old.vxd=vxd"} << L {"save as old", "open old.vxd", "save"} << no
        << L {"overwrite old.vxa"} << "" << true;
    QTest::newRow("own file replaced with the same size and time: No")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "replace lib.vxa", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file replaced with the same size and time: Yes")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "replace lib.vxa", "save"} << yes
        << L {"overwrite lib.vxa"} << "lib.vxa" << false;
    // Each of the file's inode and change time tells another state of it on its own.
    QTest::newRow("own file rewritten in place with the same size and time: No")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "rewrite lib.vxa", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file, restart, its inode alone not the one kept: No")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "quit", "kept inode lib.vxa", "start", "save"}
        << no << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file, restart, its change time alone not the one kept: No")
        << L {"lib.vxa=own"}
        << L {"open lib.vxa", "quit", "kept change time lib.vxa", "start", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    // Root may write a read-only file; it is asked about all the same. (A user who answers Yes
    // is told the file cannot be written.)
    QTest::newRow("own file made read-only: No")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "read-only lib.vxa", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file read-only when opened: No")
        << L {"lib.vxa=own"} << L {"read-only lib.vxa", "open lib.vxa", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;

    // ---- After a restart: the project keeps the file as it was opened or written
    QTest::newRow("own file, restart: Save writes it")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "quit", "start", "save"} << none << L {}
        << "lib.vxa" << false;
    QTest::newRow("written by the session before, restart: Save writes it")
        << L {} << L {"save as lib", "quit", "start", "save"} << none << L {} << "lib.vxa"
        << false;
    QTest::newRow("converted file's offered name, No, restart: asked again")
        << L {"old.vxd=vxd", "old.vxa=text"} << L {"open old.vxd", "save", "quit", "start", "save"}
        << QList<int>{QMessageBox::No, QMessageBox::No}
        << L {"overwrite old.vxa", "overwrite old.vxa"} << "" << true;
    QTest::newRow("earlier model's image named .vxa, restart: asked")
        << L {"old.vxa=vxa"} << L {"open old.vxa", "quit", "start", "save"} << no
        << L {"overwrite old.vxa"} << "" << true;
    QTest::newRow("written, then changed while the editor was closed: No")
        << L {} << L {"save as lib", "quit", "change lib.vxa", "start", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("own file opened, then changed while the editor was closed: Yes")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "quit", "change lib.vxa", "start", "save"}
        << yes << L {"overwrite lib.vxa"} << "lib.vxa" << false;
    QTest::newRow("written, then replaced with the same size and time while closed: No")
        << L {} << L {"save as lib", "quit", "replace lib.vxa", "start", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;

    // ---- A host's project load into the running session: a project that keeps no state of the
    // document does not say whose voices it holds, so the file before it is only offered
    QTest::newRow("own file, a project without its state loaded: asked")
        << L {"lib.vxa=own"} << L {"open lib.vxa", "load without state", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;
    QTest::newRow("written by this session, a project of the older form loaded: asked")
        << L {} << L {"save as lib", "load older form", "save"} << no
        << L {"overwrite lib.vxa"} << "" << false;

    // ---- Save As, and Save of the file written
    QTest::newRow("written by this session: Save writes it again")
        << L {"lib.vxn=text"} << L {"save as lib", "save"} << none << L {} << "lib.vxa" << false;
    QTest::newRow("written, then changed on disk: No")
        << L {} << L {"save as lib", "change lib.vxa", "save"} << no << L {"overwrite lib.vxa"}
        << "" << false;
    QTest::newRow("hidden name: said, and nothing written")
        << L {} << L {"save as .hidden"} << none << L {"name .hidden"} << "" << false;
    QTest::newRow("hidden name: said, then another name")
        << L {} << L {"save as .hidden|lib"} << none << L {"name .hidden"} << "lib.vxa" << false;
    QTest::newRow("extension alone")
        << L {} << L {"save as .vxa"} << none << L {"name .vxa"} << "" << false;
    QTest::newRow("name ending in a dot")
        << L {"name=text"} << L {"save as name."} << none << L {} << "name.vxa" << false;
    QTest::newRow("dotted name beside a file of that name")
        << L {"v1.2=text"} << L {"save as v1.2"} << none << L {} << "v1.2.vxa" << false;
    QTest::newRow("dotted name, its library present")
        << L {"v1.2=text", "v1.2.vxa=text"} << L {"save as v1.2"} << yes
        << L {"overwrite v1.2.vxa"} << "v1.2.vxa" << false;
    QTest::newRow("bystander.vxa present, bystander typed")
        << L {"bystander.vxa=text"} << L {"save as bystander"} << no
        << L {"overwrite bystander.vxa"} << "" << false;
    QTest::newRow("bystander.vxa present and typed")
        << L {"bystander.vxa=own"} << L {"save as bystander.vxa"} << yes
        << L {"overwrite bystander.vxa"} << "bystander.vxa" << false;
}

void TestFileActions::filesAreWrittenOnlyWhereNamed()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, written);
    QFETCH(bool, modified);
    // The session's rig, and the one a quit ended (its folder holds the files).
    auto session = std::make_unique<ActionRig>();
    std::unique_ptr<ActionRig> ended;
    const QString folder = session->folderPath;
    for (const QString& file : files) {
        const QStringList parts = file.split(QLatin1Char('='));
        const QByteArray bytes = fileHolding(session->front, parts[1]);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(writeBytes(session->path(parts[0]), bytes));
    }
    for (int answer : answers)
        session->dialogs.answers << QMessageBox::StandardButton(answer);
    // What the last step found: the steps before it make the situation it meets.
    QMap<QString, QByteArray> before;
    QString saved;
    QByteArray project;
    QStringList shown;

    for (int s = 0; s < steps.size(); ++s) {
        const QString& step = steps[s];
        const QString name = step.section(QLatin1Char(' '), -1);
        before = filesOf(folder);
        if (step == QLatin1String("quit")) {
            QDataStream out(&project, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_3_3);
            QCOMPARE(session->rig.api()->MAPI_saveViaStream(out), long(KtResult::Ok));
            ended = std::move(session);
            continue;
        }
        if (step == QLatin1String("start")) {
            session = std::make_unique<ActionRig>(folder);
            session->dialogs.answers = std::exchange(ended->dialogs.answers, {});
            shown << ended->shown();
            QDataStream in(project);
            in.setVersion(QDataStream::Qt_3_3);
            QCOMPARE(session->rig.api()->MAPI_loadViaStream(in), long(KtResult::Ok));
            continue;
        }
        if (step.startsWith(QLatin1String("load "))) {
            // The host loads a project of the document as it is: of the current form written
            // before the document's state was kept, or of the older form with a library image.
            ActionRig& r = *session;
            QByteArray body;
            QDataStream out(&body, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_3_3);
            QCOMPARE(r.rig.api()->MAPI_saveViaStream(out), long(KtResult::Ok));
            long loaded = KtResult::Failure;
            if (step.endsWith(QLatin1String("without state"))) {
                static const QByteArray stateMarker = QByteArray::fromHex("0000000a") + "DOC_STATE";
                QDataStream in(body.left(body.lastIndexOf(stateMarker)));
                in.setVersion(QDataStream::Qt_3_3);
                loaded = r.rig.api()->MAPI_loadViaStream(in);
            } else {
                // Channel and device 1 (stored as 0), no ports, image flag 1, the image.
                QByteArray image;
                QDataStream document(&image, QIODevice::WriteOnly);
                QVERIFY(r.front.saveViaStream(document));
                ByteStream older(QByteArray(280 - 4, '\0') + QByteArray::fromHex("01000000")
                                 + image.mid(4, kLibraryFileSize));
                loaded = r.rig.api()->MAPI_loadIStream(&older);
            }
            QCOMPARE(loaded, long(KtResult::Ok));
            QCoreApplication::sendPostedEvents(r.doc);
            continue;
        }
        if (step.startsWith(QLatin1String("replace "))) {
            // Another program writes the file anew and renames it over the old one: other
            // bytes, the same size, the same modification time, another inode.
            const QString path = QDir(folder).filePath(name);
            const QDateTime time = QFileInfo(path).lastModified();
            QByteArray bytes = readBytes(path);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
            const QString fresh = path + QStringLiteral(".new");
            QVERIFY(writeBytes(fresh, bytes));
            {
                QFile file(fresh);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
            }
            QVERIFY(std::rename(QFile::encodeName(fresh).constData(),
                                QFile::encodeName(path).constData())
                    == 0);
            QCOMPARE(QFileInfo(path).size(), qint64(bytes.size()));
            QCOMPARE(QFileInfo(path).lastModified(), time);
            continue;
        }
        if (step.startsWith(QLatin1String("rewrite "))) {
            const QString path = QDir(folder).filePath(name);
            const QDateTime time = QFileInfo(path).lastModified();
            const quint64 inode = KtPlatform::fileStatus(path).inode;
            QByteArray bytes = readBytes(path);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(QFileInfo(path).lastModified(), time);
            QCOMPARE(KtPlatform::fileStatus(path).inode, inode);
            continue;
        }
        if (step.startsWith(QLatin1String("kept "))) {
            // The project holds the file's inode and change time as 64-bit numbers, big-endian;
            // the file's own, which it holds once, becomes one the file does not have.
            const KtPlatform::TFileStatus status =
                KtPlatform::fileStatus(QDir(folder).filePath(name));
            const quint64 kept = step.startsWith(QLatin1String("kept inode "))
                ? status.inode
                : quint64(status.changedNsecs);
            QByteArray held(8, '\0');
            QByteArray other(8, '\0');
            qToBigEndian(kept, held.data());
            qToBigEndian(kept ^ 1, other.data());
            QCOMPARE(project.count(held), qsizetype(1));
            project.replace(held, other);
            continue;
        }
        if (step.startsWith(QLatin1String("read-only "))) {
            QVERIFY(QFile::setPermissions(QDir(folder).filePath(name),
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            continue;
        }
        if (step.startsWith(QLatin1String("change "))) {
            // Another program writes the file (also while no session runs): other bytes, the
            // same size, an older time.
            const QString path = QDir(folder).filePath(name);
            QByteArray bytes = readBytes(path);
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55);
            QVERIFY(writeBytes(path, bytes));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
            continue;
        }
        ActionRig& r = *session;
        if (step.startsWith(QLatin1String("open "))) {
            r.dialogs.fileNames = {r.path(name)};
            r.run(Type::Open);
            QCOMPARE(r.doc->isVoiceLibraryDirty(), modified);
        } else {
            // Each save writes a library of its own.
            saved = QStringLiteral("Saved %1").arg(s);
            r.doc->setVoiceName(0, 0, saved);
            if (step.startsWith(QLatin1String("save as "))) {
                for (const QString& typed : name.split(QLatin1Char('|')))
                    r.dialogs.fileNames << r.path(typed);
                r.run(Type::SaveAs);
            } else {
                r.run(Type::Save);
            }
        }
    }

    QStringList expected;
    for (const QString& question : asked) {
        const QString name = question.section(QLatin1Char(' '), 1);
        expected << (question.startsWith(QLatin1String("overwrite"))
                         ? QStringLiteral("KT5/KT7 Editor|Overwrite \n'%1'?").arg(session->path(name))
                         : unusableName(name));
    }
    QCOMPARE(shown + session->shown(), expected);
    const QMap<QString, QByteArray> after = filesOf(folder);
    QStringList names = before.keys();
    if (!written.isEmpty() && !names.contains(written)) {
        names << written;
        names.sort();
    }
    QCOMPARE(after.keys(), names);
    for (const QString& name : names) {
        if (name == written) {
            QCOMPARE(after[name].size(), kLibraryFileSize);
            QVERIFY(after[name].contains(saved.toLatin1()));
        } else {
            QVERIFY2(after[name] == before[name], qPrintable(name + " changed"));
        }
    }
}

// Save writes the library over its file and leaves the file what it was: its mode and its owner.
// Only root can write a read-only file (after the question, answered Yes) or give a file to
// another user; the rows that need it are skipped for a user.
void TestFileActions::saveKeepsTheFilesModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("asked");
    QTest::newRow("read-only, Yes")
        << int(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) << false << true;
    QTest::newRow("another user's file")
        << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) << true
        << false;
    QTest::newRow("another user's read-only file, Yes") << int(QFile::ReadOwner) << true << true;
}

void TestFileActions::saveKeepsTheFilesModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, asked);
    constexpr uint kNobody = 65534;
    if ((otherOwner || asked) && ::geteuid() != 0)
        QSKIP("only root can write a read-only file or give a file to another user");
    ActionRig r;
    const QString file = r.path(QStringLiteral("lib.vxa"));
    r.saveLibrary(file);
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(file).constData(), kNobody, kNobody) == 0);
    QVERIFY(QFile::setPermissions(file, QFile::Permissions(mode)));
    const uint owner = QFileInfo(file).ownerId();
    const uint group = QFileInfo(file).groupId();
    QCOMPARE(owner, otherOwner ? kNobody : uint(::geteuid()));
    // Opened as it is now: the session's own file.
    r.dialogs.fileNames = {file};
    r.run(Type::Open);
    QCOMPARE(r.doc->getCurrentFileName(), file);

    r.doc->setVoiceName(0, 0, QStringLiteral("Saved 2"));
    r.dialogs.answers = {QMessageBox::Yes};
    r.run(Type::Save);
    const QString question = QStringLiteral("KT5/KT7 Editor|Overwrite \n'%1'?").arg(file);
    QCOMPARE(r.shown(), asked ? QStringList{question} : QStringList());
    QVERIFY(readBytes(file).contains("Saved 2"));
    const QFileInfo after(file);
    QCOMPARE(after.permissions() & kModeBits, QFile::Permissions(mode));
    QCOMPARE(after.ownerId(), owner);
    QCOMPARE(after.groupId(), group);
}

// Save As through Qt's own file dialog and message boxes, answered as a person would: the name
// typed, and Yes to every question. The only question is the editor's, about the file it
// writes; Qt's dialog asks nothing of its own about the name typed.
void TestFileActions::saveAsAsksOnceAboutTheFileWritten_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("askedAbout");
    using L = QStringList;
    QTest::newRow("v1.2 beside a file v1.2") << L {"v1.2"} << "v1.2" << "v1.2.vxa" << L {};
    QTest::newRow("bystander typed, bystander.vxa present")
        << L {"bystander.vxa"} << "bystander" << "bystander.vxa" << L {"bystander.vxa"};
    QTest::newRow("bystander.vxa typed and present")
        << L {"bystander.vxa"} << "bystander.vxa" << "bystander.vxa" << L {"bystander.vxa"};
}

void TestFileActions::saveAsAsksOnceAboutTheFileWritten()
{
    QFETCH(QStringList, present);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QStringList, askedAbout);
    ActionRig r;
    const QByteArray untouched("another program's file, never opened");
    for (const QString& name : present)
        QVERIFY(writeBytes(r.path(name), untouched));
    NS_Utilities::CDialogs::replace(nullptr);

    QStringList questions;
    bool typedIn = false;
    bool acceptReturned = false;
    int turns = 0;
    QTimer person;
    connect(&person, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Typed in once; a dialog that stays after its acceptance is ended, failing the test.
            if (acceptReturned)
                dialog->reject();
            if (typedIn)
                return;
            typedIn = true;
            dialog->selectFile(r.path(typed));
            // The dialog's own acceptance, as its Save button or Return gives it; from a call
            // of its own, so that this timer goes on to answer a question that it opens.
            QTimer::singleShot(0, dialog, [dialog, &acceptReturned] {
                static_cast<QDialog*>(dialog)->accept();
                acceptReturned = true;
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            questions << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->done(QMessageBox::Ok);
        } else if (modal && ++turns > 100000) {
            // Not a dialog this test knows: end it rather than wait for ever.
            modal->close();
        }
    });
    person.start(0);
    r.run(Type::SaveAs);
    person.stop();

    QVERIFY(typedIn);
    QStringList expected;
    for (const QString& name : askedAbout)
        expected << QStringLiteral("Overwrite \n'%1'?").arg(r.path(name));
    QCOMPARE(questions, expected);
    QCOMPARE(QFileInfo(r.path(written)).size(), kLibraryFileSize);
    for (const QString& name : present) {
        if (name != written)
            QCOMPARE(readBytes(r.path(name)), untouched);
    }
}

#include "tst_fileactions.moc"
