/*
 * Exercises the save, load and discard protocol of TDocuSaveLoad through a small subclass whose
 * hooks log what they are asked, so that a test can check the order of the steps as well as the
 * result. A test queues file names and button answers in a FakeDialogs object, sets the document's
 * dirty and saved flags, makes one protocol call and then looks at the result, the flags, the log,
 * the recorded dialogs and the file on disk. Files are real ones in a temporary folder, written
 * and read back with helpers that share one stream format. Where a test has a "_data" function, it
 * runs once for each row.
 */
#include "docusaveload.h"

#include "carbonservices.h"
#include "fakedialogs.h"
#include "filesizelimit.h"
#include "resultcodes.h"
#include "withoutfilepowers.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

const QString kSaveCaption = QStringLiteral("Choose a filename to save under");

// A document whose payload is one text; it records what the protocol asked of it.
class Document : public NS_Utilities::TDocuSaveLoad {
public:
    Document()
    {
        // The order of registration gives the kinds their numbers: .kt7 is 0 and .mid is 1, which
        // is what "write 0" and "write 1" in the log refer to. The first is also the default
        // extension. The space that ends each label reappears in the filter text, as in "Voices (
        // *.kt7)".
        DSL_registerExtension(QStringLiteral(".kt7"), QStringLiteral("Voices "));
        DSL_registerExtension(QStringLiteral(".mid"), QStringLiteral("Songs "));
    }

    QString payload = QStringLiteral("voice data");
    // Returned by the write hook after the payload has gone into the stream, so a value other than
    // Ok plays a write that fails at its end.
    int32_t writeResult = KtResult::Ok;
    // The verdict of the test hook; a value other than Ok makes a load refuse the file before the
    // document is erased.
    int32_t testResult = KtResult::Ok;
    // One entry per logged hook call, in call order: the step and its kind, or "status " and the
    // file name. Comparing the whole list also proves that no other logged hook ran.
    QStringList calls;

    QString DSL_moduleName() const override { return QStringLiteral("Test Editor"); }
    int32_t DSL_newSession() override { return KtResult::Ok; }
    int32_t DSL_saveViaStream(QDataStream& stream, int kind) override
    {
        calls << QStringLiteral("write %1").arg(kind);
        stream << payload;
        return writeResult;
    }
    int32_t DSL_loadViaStream(QDataStream& stream, int kind) override
    {
        calls << QStringLiteral("read %1").arg(kind);
        stream >> payload;
        // A text cut short sets the stream's status to an error, and that is how a damaged file
        // becomes a failed load.
        return stream.status() == QDataStream::Ok ? KtResult::Ok : KtResult::Failure;
    }
    int32_t DSL_loadTest(QDataStream&, int kind) override
    {
        // The stream is left unread: the verdict comes from testResult, whatever the file holds.
        calls << QStringLiteral("test %1").arg(kind);
        return testResult;
    }
    void DSL_eraseCurrentDocument(int kind) override
    {
        calls << QStringLiteral("erase %1").arg(kind);
        // Emptying the payload makes an erase visible: a refused load must still find "voice data"
        // here.
        payload.clear();
    }
    // The document now belongs to the file: named after it, saved and clean.
    void DSL_updateDocumentStatus(QString& fileName) override
    {
        calls << QStringLiteral("status ") + fileName;
        m_documentName = fileName;
        m_saved = true;
        m_dirty = false;
    }
    QString DSL_hostAppName() const override { return QStringLiteral("Host"); }
    QString DSL_documentKind() const override { return kind; }

    // Stays empty unless a test sets it, and the captions then have no kind part.
    QString kind;
};

// Returns void because QVERIFY leaves a function with a plain return; the helpers below return a
// value and report a file they cannot open with a marker text instead.
void writeFile(const QString& path, const QString& payload)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    // The version has to match the one in readFile, so that what one helper writes the other can
    // read.
    stream.setVersion(QDataStream::Qt_3_3);
    stream << payload;
}

// The marker lets a file that does not exist be compared like any other: "<missing>" before and
// after a failed save means that no file was made.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString kFifoCause = QStringLiteral("Is a named pipe (FIFO), not a regular file");

// Path and cause are filled in by one arg call, which replaces both in a single pass, so a "%2"
// inside the path would not be taken for the place of the cause.
QString notSavedText(const QString& path, const QString& cause)
{
    return QStringLiteral("Document \"%1\" not saved: %2.\nThe file is as it was and the "
                          "document is kept: save it under another name or in another folder.")
        .arg(path, cause);
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_3_3);
    QString payload;
    stream >> payload;
    return payload;
}

} // namespace

class TestDocuSaveLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void untitledNameIsNumberedPerDocument()
    {
        Document first;
        QCOMPARE(first.DSL_documentName(), QStringLiteral("Untitled 1"));
        // Asking again must not use up a number, and a second document starts at 1 too: the count
        // belongs to the document, not to the program.
        QCOMPARE(first.DSL_documentName(), QStringLiteral("Untitled 1"));
        Document second;
        QCOMPARE(second.DSL_documentName(), QStringLiteral("Untitled 1"));
    }

    void promptListsTheRegisteredKinds()
    {
        Document document;
        QCOMPARE(document.DSL_prompt(), QStringLiteral("Voices ( *.kt7);;Songs ( *.mid)"));
        QCOMPARE(document.DSL_defaultExt(), QStringLiteral(".kt7"));
        document.DSL_replaceExtension(0, QStringLiteral(".vxa"));
        // With two kinds registered the valid indexes are 0 and 1; index 2 is out of range and is
        // expected to change nothing, so ".none" does not show up in the prompt.
        document.DSL_replaceExtension(2, QStringLiteral(".none"));
        QCOMPARE(document.DSL_prompt(), QStringLiteral("Voices ( *.vxa);;Songs ( *.mid)"));
    }

    void filterDecidesTheExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("kind");
        // The filter's pattern is matched without regard to case: "*.MID" finds kind 1, and the
        // name gets the extension as registered, ".mid".
        QTest::newRow("second kind replaces a typed extension") << "song.mid" << "Songs ( *.MID)" << "song.mid" << 1;
        QTest::newRow("chosen kind wins over the typed one") << "song.mid" << "Voices ( *.kt7)" << "song.kt7" << 0;
        // The dot in "folder.d" comes before the last slash, so it starts no extension: ".mid" is
        // added to "song" and the folder keeps its name.
        QTest::newRow("dot in a folder name is kept") << "folder.d/song" << "Songs ( *.mid)" << "folder.d/song.mid" << 1;
        // Falling back to kind 0 still replaces a typed extension: "song.txt" becomes "song.kt7".
        QTest::newRow("null filter gives the default") << "song.txt" << QString() << "song.kt7" << 0;
        QTest::newRow("unknown filter gives the default") << "song" << "Other (*.xyz)" << "song.kt7" << 0;
    }
    void filterDecidesTheExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QFETCH(int, kind);
        Document document;
        // DSL_appendExt changes the name in place and returns the number of the kind, so the name
        // can be compared only after this call.
        QCOMPARE(document.DSL_appendExt(name, filter), kind);
        QCOMPARE(name, expected);
    }

    void discardQuestion_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("dirtyAfter");
        // Counts message boxes; file dialogs are recorded separately and do not add to it.
        QTest::addColumn<int>("messages");
        QTest::newRow("clean document is not asked about") << false << int(QMessageBox::Yes) << KtResult::Ok << false << 0;
        QTest::newRow("no discards the changes") << true << int(QMessageBox::No) << KtResult::Ok << false << 1;
        QTest::newRow("cancel keeps the document") << true << int(QMessageBox::Cancel) << KtResult::Cancelled << true << 1;
        // Yes leads to a save, which asks for a file name because the document is unsaved. No name
        // is queued, so that dialog is cancelled, and the cancellation is passed on with the
        // changes kept.
        QTest::newRow("yes saves: its file dialog cancelled")
            << true << int(QMessageBox::Yes) << KtResult::Cancelled << true << 1;
    }
    void discardQuestion()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, dirtyAfter);
        QFETCH(int, messages);
        Document document;
        document.m_dirty = dirty;
        FakeDialogs dialogs;
        // Answers are queued before the call, since the dialogs come up while it runs.
        dialogs.answers << QMessageBox::StandardButton(answer);
        document.m_saved = answer != QMessageBox::Yes; // an unsaved document asks for a file name
        QCOMPARE(document.DSL_discardCurrentDocument(nullptr, 0), result);
        QCOMPARE(document.DSL_documentDirty(), dirtyAfter);
        QCOMPARE(dialogs.messages.size(), messages);
        if (messages) {
            const ShownMessage& question = dialogs.messages.first();
            QCOMPARE(question.caption, QStringLiteral("Save Changes..."));
            // The document was given no name, so the question uses its default one.
            QCOMPARE(question.text, QStringLiteral("Save changes to Untitled 1?"));
            QCOMPARE(question.defaultButton, QMessageBox::Yes);
            QVERIFY(question.buttons.testFlag(QMessageBox::Cancel));
        }
        // m_saved was set to true above for this row, so the check sees the discard take the flag
        // away. The document ends up neither dirty nor saved.
        if (answer == QMessageBox::No && dirty)
            QVERIFY(!document.DSL_documentSaved());
    }

    void captionsFollowTheParentWindowAndKind_data()
    {
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        // Without a parent the caption starts with the fixed title, with one it starts with the
        // window's title. The kind follows after " - ", and stands alone when the window has no
        // title.
        QTest::newRow("no parent, no kind") << QString() << false << QString() << "Save Changes...";
        QTest::newRow("no parent, kind") << QString() << false << "Voice" << "Save Changes... - Voice";
        QTest::newRow("window and kind") << "Editor" << true << "Voice" << "Editor - Voice";
        QTest::newRow("untitled window gives the kind") << QString() << true << "Voice" << "Voice";
    }
    void captionsFollowTheParentWindowAndKind()
    {
        QFETCH(QString, windowTitle);
        QFETCH(bool, withParent);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QWidget window;
        window.setWindowTitle(windowTitle);
        // The title is set on the window but the child is passed as parent: the caption has to
        // come from the window that holds the widget, while the message box keeps the child itself
        // as its parent.
        QWidget child(&window);
        Document document;
        document.kind = kind;
        document.m_dirty = true;
        FakeDialogs dialogs;
        // Cancel ends the call after the question, so that no file dialog follows.
        dialogs.answers << QMessageBox::Cancel;
        document.DSL_discardCurrentDocument(withParent ? &child : nullptr, 0);
        QCOMPARE(dialogs.messages.first().caption, caption);
        QCOMPARE(dialogs.messages.first().parent, withParent ? &child : nullptr);
    }

    void savesNewDocumentUnderTheChosenName()
    {
        QTemporaryDir dir;
        Document document;
        document.m_dirty = true;
        FakeDialogs dialogs;
        // The typed ".txt" gives way to the extension of the selected filter, so the file to look
        // for is bank.kt7.
        dialogs.fileNames << dir.filePath(QStringLiteral("bank.txt"));
        dialogs.selectedFilter = QStringLiteral("Voices ( *.kt7)");
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Ok);
        const QString saved = dir.filePath(QStringLiteral("bank.kt7"));
        QCOMPARE(readFile(saved), document.payload);
        // The status hook runs after the write and gets the final name with its extension; it
        // names the document and clears the dirty flag, which must not happen before the data is
        // written.
        QCOMPARE(document.calls, (QStringList{"write 0", "status " + saved}));
        QCOMPARE(dialogs.fileDialogs.first().start, QStringLiteral("Untitled 1"));
        QCOMPARE(dialogs.fileDialogs.first().filter, document.DSL_prompt());
        QCOMPARE(dialogs.fileDialogs.first().caption, kSaveCaption);
        FSSpec spec;
        FInfo info;
        if (qt_mac_create_fsspec(saved, &spec) == noErr && FSpGetFInfo(&spec, &info) == noErr)
            QCOMPARE(info.fdCreator, OSType(0x214B5137)); // where the file system keeps it
    }

    // Names and paths at the file system's limits save as often as any other.
    void savedDocumentIsWrittenAgainWithoutAsking_data()
    {
        QTest::addColumn<QString>("name"); // without its extension
        QTest::addColumn<int>("pathBytes"); // the length of the saved file's path; 0: as it comes
        QTest::newRow("a short name") << "bank" << 0;
        // 251 letters and the 4 of ".kt7" make 255 bytes, the longest name common file systems
        // take.
        QTest::newRow("a name of 255 bytes") << QString(251, QLatin1Char('b')) << 0;
        QTest::newRow("a path of 4,090 bytes") << "bank" << 4090;
    }
    void savedDocumentIsWrittenAgainWithoutAsking()
    {
        QFETCH(QString, name);
        QFETCH(int, pathBytes);
        QTemporaryDir dir;
        // Folders within folders, so that the file's path has pathBytes bytes.
        QString folder = dir.path();
        // Characters are counted as bytes, which holds for ASCII names. For "bank" this is 4 + 5 =
        // 9.
        const int fileBytes = int(name.size()) + 5; // "/" and the name with its extension
        while (pathBytes > 0 && folder.size() + fileBytes < pathBytes) {
            // The last 1 is the slash before the new folder, and the cap of 200 keeps each folder
            // name below 255 bytes. From a folder of 20 bytes and a goal of 4,090, twenty rounds
            // add 201 each and reach 4,040; then room is 40, the folder grows to 4,081, and the
            // file's 9 bytes complete the path.
            const int room = pathBytes - int(folder.size()) - fileBytes - 1;
            folder += QLatin1Char('/') + QString(std::min(room, 200), QLatin1Char('d'));
        }
        QVERIFY(QDir().mkpath(folder));
        const QString saved = folder + QLatin1Char('/') + name + QStringLiteral(".kt7");
        // Makes sure the loop hit the length exactly, as a shorter path would pass without testing
        // the limit.
        if (pathBytes > 0)
            QCOMPARE(saved.size(), pathBytes);
        Document document;
        FakeDialogs dialogs;
        // Neither an extension nor a filter is given, so the file gets the default .kt7.
        dialogs.fileNames << folder + QLatin1Char('/') + name;
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Ok);
        QCOMPARE(readFile(saved), document.payload);
        document.payload = QStringLiteral("changed");
        // No second name is queued: if this save opened a file dialog, it would be cancelled and
        // the result would not be Ok. Nor may it ask about overwriting, although the file now
        // exists.
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Ok);
        document.payload = QStringLiteral("changed again");
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Ok);
        QCOMPARE(dialogs.fileDialogs.size(), 1);
        QCOMPARE(dialogs.messages.size(), 0);
        QCOMPARE(readFile(saved), QStringLiteral("changed again"));
        // Nothing else is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(saved).fileName()});
        // Save As always asks.
        dialogs.fileNames << dir.filePath(QStringLiteral("other"));
        // In the rows without a long path this writes into the very folder listed above, so it has
        // to come after that listing.
        QCOMPARE(document.DSL_saveAs(nullptr, 0), KtResult::Ok);
        QCOMPARE(dialogs.fileDialogs.size(), 2);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("other.kt7"))), QStringLiteral("changed again"));
    }

    void secondKindIsWrittenWithoutTakingTheFile()
    {
        QTemporaryDir dir;
        Document document;
        FakeDialogs dialogs;
        dialogs.fileNames << dir.filePath(QStringLiteral("song"));
        dialogs.selectedFilter = QStringLiteral("Songs ( *.mid)");
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Ok);
        // The log holds no "status" entry: writing kind 1 puts out a file but does not make the
        // document belong to it.
        QCOMPARE(document.calls, QStringList{"write 1"});
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("song.mid"))));
    }

    void cancelledSaveDialogLeavesTheDocument()
    {
        Document document;
        document.m_dirty = true;
        FakeDialogs dialogs;
        // FakeDialogs has no file name queued, which counts as cancelling the dialog. No hook may
        // run after that.
        QCOMPARE(document.DSL_save(nullptr, 0), KtResult::Cancelled);
        QVERIFY(document.DSL_documentDirty());
        QVERIFY(document.calls.isEmpty());
    }

    void existingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("contents");
        // "fifo": a FIFO in the file's place, never removed for a file of ours: refused with its
        // cause before any question.
        QTest::addColumn<bool>("fifo");
        QTest::newRow("overwritten") << int(QMessageBox::Yes) << KtResult::Ok << "voice data" << false;
        QTest::newRow("kept") << int(QMessageBox::No) << KtResult::Failure << "old" << false;
        // The answer and the contents have no part in this row: the refusal comes without a
        // question, and the test returns before it compares contents.
        QTest::newRow("a FIFO") << int(QMessageBox::Yes) << KtResult::Failure << QString() << true;
    }
    void existingFile()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QString, contents);
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bank.kt7"));
        if (fifo)
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        else
            writeFile(path, QStringLiteral("old"));
        Document document;
        FakeDialogs dialogs;
        dialogs.fileNames << path;
        dialogs.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(document.DSL_save(nullptr, 0), result);
        if (fifo) {
            struct stat st {};
            // Only the type is looked at. Opening a FIFO for reading waits until something opens
            // it for writing, so readFile would hang here.
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
            QCOMPARE(dialogs.messages.size(), 1);
            QCOMPARE(dialogs.messages.first().icon, QMessageBox::Critical);
            QCOMPARE(dialogs.messages.first().text, notSavedText(path, kFifoCause));
            return;
        }
        QCOMPARE(readFile(path), contents);
        QCOMPARE(dialogs.messages.first().caption, QStringLiteral("Overwrite File?"));
        QCOMPARE(dialogs.messages.first().text,
                 QStringLiteral("A file called %1 already exists. Do you want to overwrite it?").arg(path));
        // Declining to overwrite counts as a failure, not as a cancellation, and it is told in a
        // second message, one without a cause.
        if (answer == QMessageBox::No) {
            QCOMPARE(dialogs.messages.size(), 2);
            QCOMPARE(dialogs.messages.at(1).icon, QMessageBox::Critical);
            QCOMPARE(dialogs.messages.at(1).caption, QStringLiteral("Test Editor"));
            QCOMPARE(dialogs.messages.at(1).text, QStringLiteral("Document \"%1\" not saved.").arg(path));
        }
    }

    // A save that fails is said with its cause, before any question where the file cannot be
    // made at all; the old file stays byte for byte and the document stays modified.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("cause");
        // The causes are the system's own error texts, here for a folder that nobody creates.
        QTest::newRow("no folder") << "no folder/bank.kt7" << "" << "No such file or directory";
        QTest::newRow("full disk") << "bank.kt7" << "full disk" << "File too large";
        QTest::newRow("read-only file") << "bank.kt7" << "read-only file" << "Permission denied";
        QTest::newRow("read-only folder") << "bank.kt7" << "read-only folder" << "Permission denied";
        // 252 letters and the 4 of ".kt7" make 256 bytes, one more than the longest name saved in
        // the test above.
        QTest::newRow("a name longer than the file system takes")
            << QString(252, QLatin1Char('b')) + QStringLiteral(".kt7") << "" << "File name too long";
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, situation);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        // A row with a situation starts with an old file in place; the other two have none, and
        // their "before" is the "<missing>" marker.
        if (!situation.isEmpty())
            writeFile(path, QStringLiteral("old"));
        // Taken before the permissions change and compared after the save. The old file must also
        // be written before its folder becomes read-only.
        const QByteArray before = readBytes(path);
        if (situation == QLatin1String("read-only file"))
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        // The right to enter the folder stays, so that the file in it can still be found and read;
        // what is missing is the right to create or replace entries.
        if (situation == QLatin1String("read-only folder"))
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        Document document;
        document.m_dirty = true;
        // A QString is streamed as a 4-byte length and 2 bytes per character: 4 + 2 * 4,096 =
        // 8,196 bytes, far above the limit set below.
        document.payload = QString(4096, QLatin1Char('v'));
        FakeDialogs dialogs;
        dialogs.fileNames << path;
        dialogs.answers << QMessageBox::Yes;
        int32_t result;
        {
            // Optional, so that the limit exists in just the one row that needs it; it ends with
            // this block, before the checks. The old file takes 4 + 2 * 3 = 10 bytes, so the limit
            // is 110 and the write breaks off partway.
            std::optional<TFileSizeLimit> full;
            if (situation == QLatin1String("full disk"))
                QVERIFY(full.emplace(rlim_t(before.size() + 100)).set());
            // Permission bits do not hold back a privileged user, so without this the read-only
            // rows could save successfully when the tests run as root.
            TWithoutFilePowers asAnyUser;
            result = document.DSL_save(nullptr, 0);
        }
        // Comes before the checks because a failed check leaves the function, and the temporary
        // folder could not then be emptied and removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result, KtResult::Failure);
        QCOMPARE(readBytes(path), before);
        QVERIFY(document.DSL_documentDirty());
        QVERIFY(!document.DSL_documentSaved());
        QCOMPARE(dialogs.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(dialogs.messages.last().text, notSavedText(path, cause));
        // Asked only about a file it could write over.
        QCOMPARE(dialogs.messages.size(), situation == QLatin1String("full disk") ? 2 : 1);
    }

    void failedWriteLeavesTheDocumentDirtyAndUnsaved()
    {
        QTemporaryDir dir;
        Document document;
        document.m_saved = true;
        // An arbitrary code, to show that the hook's own result reaches the caller unchanged
        // instead of being turned into Failure.
        document.writeResult = 0x1234;
        QString name = dir.filePath(QStringLiteral("bank"));
        FakeDialogs dialogs;
        dialogs.fileNames << name;
        QCOMPARE(document.DSL_saveAs(nullptr, 0), 0x1234);
        QVERIFY(document.DSL_documentDirty());
        QVERIFY(!document.DSL_documentSaved());
        // Without a "status" entry the document does not take over the file's name, and it loses
        // the saved flag it started with.
        QCOMPARE(document.calls, QStringList{"write 0"});
    }

    void loadsTheChosenFile()
    {
        QTemporaryDir dir;
        // Upper case on purpose: the file has to be recognised as kind 0, and the status hook must
        // get the path as chosen, not one with ".kt7" put in.
        const QString path = dir.filePath(QStringLiteral("BANK.KT7"));
        writeFile(path, QStringLiteral("loaded voices"));
        Document document;
        FakeDialogs dialogs;
        dialogs.fileNames << path;
        dialogs.selectedFilter = QStringLiteral("Voices ( *.kt7)");
        QCOMPARE(document.DSL_load(nullptr, 0), KtResult::Ok);
        QCOMPARE(document.payload, QStringLiteral("loaded voices"));
        // The file is tested before the document is erased, so a refusal costs nothing; the status
        // follows once the reading has succeeded.
        QCOMPARE(document.calls, (QStringList{"test 0", "erase 0", "read 0", "status " + path}));
        QCOMPARE(dialogs.fileDialogs.first().caption, QStringLiteral("Choose a document to load"));
        QVERIFY(dialogs.fileDialogs.first().start.isNull());
    }

    void cancelledLoadDialogRestoresTheDirtyFlag_data()
    {
        QTest::addColumn<int>("discardAnswer");
        QTest::addColumn<bool>("dirtyAfter");
        // Answering No clears the dirty flag before the open dialog appears. When that dialog is
        // cancelled the changes are still in memory, so the flag has to come back.
        QTest::newRow("changes discarded: still dirty") << int(QMessageBox::No) << true;
        // Here the changes have reached a file before the open dialog, so there is no flag to
        // restore.
        QTest::newRow("changes saved first: clean") << int(QMessageBox::Yes) << false;
    }
    void cancelledLoadDialogRestoresTheDirtyFlag()
    {
        QFETCH(int, discardAnswer);
        QFETCH(bool, dirtyAfter);
        QTemporaryDir dir;
        Document document;
        document.m_dirty = true;
        FakeDialogs dialogs;
        dialogs.answers << QMessageBox::StandardButton(discardAnswer);
        if (discardAnswer == QMessageBox::Yes)
            dialogs.fileNames << dir.filePath(QStringLiteral("saved first"));
        // No further answer: the open dialog is cancelled.
        QCOMPARE(document.DSL_load(nullptr, 0), KtResult::Cancelled);
        QCOMPARE(dialogs.fileDialogs.last().caption, QStringLiteral("Choose a document to load"));
        QCOMPARE(document.DSL_documentDirty(), dirtyAfter);
    }

    void refusedLoadKeepsTheDocument_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("other kind of data") << true << "Different Kinds of Data!";
        // %1 is the place of the path. The system's cause follows the last colon, which is why the
        // text is compared by its start.
        QTest::newRow("missing file") << false << "Could not open '%1' for reading: ";
    }
    void refusedLoadKeepsTheDocument()
    {
        QFETCH(bool, fileExists);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bank.kt7"));
        if (fileExists)
            writeFile(path, QStringLiteral("other"));
        Document document;
        // Matters for the existing file; the missing one is refused because it cannot be opened.
        document.testResult = 1;
        document.m_dirty = true;
        document.m_saved = true;
        FakeDialogs dialogs;
        // No lets the load go ahead without saving, and Ok closes the error message.
        dialogs.answers << QMessageBox::No << QMessageBox::Ok;
        dialogs.fileNames << path;
        QCOMPARE(document.DSL_load(nullptr, 0), KtResult::Failure);
        // The No above dropped the dirty flag; a refused load has to restore it along with keeping
        // the payload.
        QVERIFY(document.DSL_documentDirty());
        QCOMPARE(document.payload, QStringLiteral("voice data"));
        QVERIFY(!document.calls.contains(QStringLiteral("erase 0")));
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.at(1).icon, QMessageBox::Critical);
        QCOMPARE(dialogs.messages.at(1).caption, QStringLiteral("Test Editor"));
        // arg is called only when there is a place for the path, as Qt prints a warning when the
        // marker is missing.
        QVERIFY(dialogs.messages.at(1).text.startsWith(message.contains("%1") ? message.arg(path) : message));
    }

    void unreadableDocumentIsLeftDirty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bank.kt7"));
        QFile truncated(path);
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        // Two bytes are fewer than the 4-byte length that starts a streamed text, so the read hook
        // meets the end of the file and fails.
        truncated.write("\x00\x00", 2);
        // Closing writes out the buffered bytes, so the load finds them on disk.
        truncated.close();
        Document document;
        FakeDialogs dialogs;
        dialogs.fileNames << path;
        QCOMPARE(document.DSL_load(nullptr, 0), KtResult::Failure);
        // The test hook accepted the file, so the old document was already erased when the read
        // failed. What is left matches no file, hence dirty and not saved.
        QVERIFY(document.DSL_documentDirty());
        QVERIFY(!document.DSL_documentSaved());
        QCOMPARE(document.calls.last(), QStringLiteral("read 0"));
    }

    void fileFormatPieces_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textMatches");
        // Rows need the f suffix: the type of a value has to be exactly that of its column.
        QTest::addColumn<float>("version");
        QTest::addColumn<bool>("versionMatches");
        // The second piece is the file's version and the fourth its text. The version matches if
        // the major number is the same and the file is not newer: 2.1 passes for 2.5, while 2.5
        // fails for 2.1 and 3.0 fails for 2.9.
        QTest::newRow("matching") << "KT;2.1;x;VOICE" << "VOICE" << true << 2.5f << true;
        // Empty pieces are removed before counting; otherwise the leading and the doubled
        // semicolon would shift the version and the text to other places.
        QTest::newRow("empty pieces dropped") << ";KT;;2.1;x;VOICE" << "VOICE" << true << 2.1f << true;
        QTest::newRow("other major version") << "KT;3.0;x;VOICE" << "VOICE" << true << 2.9f << false;
        QTest::newRow("newer file of the same major version") << "KT;2.5;x;VOICE" << "VOICE" << true << 2.1f << false;
        QTest::newRow("other text") << "KT;2.1;x;SONG" << "VOICE" << false << 2.1f << true;
        // With three pieces there is no fourth, and both checks fail, even though the version by
        // itself would match.
        QTest::newRow("too few pieces") << "KT;2.1;VOICE" << "VOICE" << false << 2.1f << false;
    }
    void fileFormatPieces()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(bool, textMatches);
        QFETCH(float, version);
        QFETCH(bool, versionMatches);
        Document document;
        // The type of the first argument picks the check: a string is compared with the text, a
        // float with the version.
        QCOMPARE(document.DSL_checkFileFormat(text, QVariant(value)), textMatches);
        QCOMPARE(document.DSL_checkFileFormat(version, QVariant(value)), versionMatches);
    }
};

QTEST_MAIN(TestDocuSaveLoad)
#include "tst_docusaveload.moc"
