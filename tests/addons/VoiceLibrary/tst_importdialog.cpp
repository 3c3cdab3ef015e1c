// The import dialog against the real console: files of this editor and of every earlier model
// the console reads, opened through the dialog and dragged into the library; damaged and
// foreign files; the bank list without board banks and the bank each dialog maps its positions
// to; audition and the copy target; and what closing the dialog (or opening another file) lets
// go of.

#include "appserver.h"
#include "dragfixture.h"
#include "fakedialogs.h"
#include "fifowriter.h"
#include "importfixture.h"
#include "openrefusals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kNormal1 = 0;
constexpr int kDrum = 2;
const QString kFilter = QStringLiteral(
    "KT5/KT7 & QUARN ZT6/7/8 Voice Editor files (*.vxa);;"
    "QUARN-RACK ZT Voice Editor Files (*.vxb);;QUARN-RACK Voice Editor files (*.vxc);;"
    "QUARN Voice Editor files (*.vxd);;"
    "KT5/KT7 & QUARN ZT6/7/8 Multi Part Editor files (*.vxm *.vxn);;All files (*.*)");
const QStringList kLibraryBanks{"Normal User 1", "Normal User 2", "Drum User"};

QStringList entries(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

// The voice list's rows as "number|name".
QStringList rows(const ZListView& list)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list.topLevelItem(row);
        texts << item->text(0) + QLatin1Char('|') + item->text(1).trimmed();
    }
    return texts;
}

void selectVoice(ImportDialog& dialog, int voice)
{
    ZListView& list = *dialog.voiceList();
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        auto* item = dynamic_cast<ZVoiceItem*>(list.topLevelItem(row));
        if (item->voice() == voice) {
            list.setCurrentItem(list.topLevelItem(row));
            return;
        }
    }
    QFAIL("no such voice");
}

// Opens `path` through the dialog's open button.
void openThroughButton(ImportDialog& dialog, FakeDialogs& dialogs, const QString& path)
{
    dialogs.fileNames << path;
    QTest::mouseClick(dialog.OpenButton, Qt::LeftButton);
}

// The add-on's dialog with a file of an earlier model (ImportFiles::kForms) opened through its
// button.
struct OpenedImport {
    explicit OpenedImport(int form, const char* fileName)
    {
        path = dir.filePath(QLatin1String(fileName));
        if (!ImportFiles::write(path, ImportFiles::build(ImportFiles::kForms[form])))
            qFatal("cannot write %s", fileName);
        dialog = rig.openDialog();
        openThroughButton(*dialog, dialogs, path);
    }
    ~OpenedImport() { delete dialog; }

    QTemporaryDir dir;
    QString path;
    ImportRig rig;
    FakeDialogs dialogs;
    QPointer<ImportIEditorExtensions> dialog;
};

constexpr int kVxd = 2; // a file of the first earlier model: one normal bank
constexpr int kVxc = 3;

struct MonitorVoice {
    int bank = 0;
    int voice = 0;
    void* file = nullptr;
};

MonitorVoice monitorVoiceOf(IQuarnVoiceData& data)
{
    MonitorVoice m;
    data.getMonitorVoice(m.bank, m.voice, m.file);
    return m;
}

} // namespace

class TestImportDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void theForm();
    void filesOfEarlierModelsImportIntoTheLibrary_data();
    void filesOfEarlierModelsImportIntoTheLibrary();
    void ownFileImportsIntoTheLibrary();
    void damagedOrForeignFiles_data();
    void damagedOrForeignFiles();
    void cancelledFileDialogKeepsTheFile();
    void boardBanksAreLeftOutAndTheRealBankCarried();
    void eachDialogHasItsOwnBankMap();
    void auditionAndCopyTarget();
    void closingLetsGoOfTheFile_data();
    void closingLetsGoOfTheFile();
    void openingAnotherFileLetsGoOfTheFirst();
    void editorWrapper();
};

void TestImportDialog::theForm()
{
    ImportRig rig;
    QPointer<ImportIEditorExtensions> dialog = rig.openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("ImportDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
    QCOMPARE(dialog->textLabel1->text(), QStringLiteral("File Name:"));
    QCOMPARE(dialog->textLabel2->text(), QStringLiteral("Memory:"));
    QCOMPARE(dialog->OpenButton->text(), QStringLiteral("&Open File"));
    QCOMPARE(dialog->MonitorCheck->text(), QStringLiteral("&Monitor"));
    QCOMPARE(dialog->CloseButton->text(), QStringLiteral("&Close"));
    QCOMPARE(dialog->OpenButton->shortcut(), QKeySequence(QStringLiteral("Alt+O")));
    QCOMPARE(dialog->voiceList()->objectName(), QStringLiteral("ImportVoicesList"));
    QCOMPARE(dialog->voiceList()->headerItem()->text(0), QStringLiteral("No."));
    QCOMPARE(dialog->voiceList()->headerItem()->text(1), QStringLiteral("Voice Name"));
    QVERIFY(dialog->width() >= 304 && dialog->height() >= 310);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // The list takes no drop: it has no owner window.
    QVERIFY(!dialog->voiceList()->owner());
    QVERIFY(dialog->FilenameLabel->text().isEmpty());
    QCOMPARE(dialog->ImportBankList->count(), 0);
    delete dialog;
}

void TestImportDialog::filesOfEarlierModelsImportIntoTheLibrary_data()
{
    QTest::addColumn<int>("form");
    for (int i = 0; i < int(std::size(ImportFiles::kForms)); ++i)
        QTest::newRow(ImportFiles::kForms[i].fileName) << i;
}

// The file opened through the dialog, its probed voice found in its bank's list and dragged onto
// voice 7 of the same library bank.
void TestImportDialog::filesOfEarlierModelsImportIntoTheLibrary()
{
    QFETCH(int, form);
    const ImportFiles::Form& f = ImportFiles::kForms[form];
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(f.fileName));
    QVERIFY(ImportFiles::write(path, ImportFiles::build(f)));

    ImportRig rig;
    rig.nameBank(f.bank, 128, QStringLiteral("Lib"));
    FakeDialogs dialogs;
    QPointer<ImportIEditorExtensions> dialog = rig.openDialog();
    const QString currentFolder = QDir::currentPath();
    openThroughButton(*dialog, dialogs, path);

    QCOMPARE(dialogs.messages.size(), 0);
    QCOMPARE(dialogs.fileDialogs.size(), 1);
    QCOMPARE(dialogs.fileDialogs.first().filter, kFilter);
    QCOMPARE(dialogs.fileDialogs.first().caption, QStringLiteral("Choose a File to Open"));
    QVERIFY(dialog->importFile());
    QCOMPARE(dialog->FilenameLabel->text(), QLatin1String(f.fileName));
    // The process's current folder is the host's: the dialog keeps the file's folder itself.
    QCOMPARE(QDir::currentPath(), currentFolder);
    QCOMPARE(entries(*dialog->ImportBankList), kLibraryBanks);
    QCOMPARE(dialog->bankMap(), (QList<int>{0, 1, 2}));

    dialog->ImportBankList->setCurrentIndex(f.bank);
    dialog->bankChanged(f.bank);
    ZListView& list = *dialog->voiceList();
    QCOMPARE(list.bank(), short(f.bank));
    QCOMPARE(list.topLevelItemCount(), 128);
    const QStringList shown = rows(list);
    QCOMPARE(shown.at(f.voice), QStringLiteral("%1|%2").arg(f.voice + 1, 3).arg(ImportFiles::kProbeName));
    QCOMPARE(shown.first().left(4), QStringLiteral("  1|"));

    // The drag the list starts names the file and the bank; the library view takes it.
    selectVoice(*dialog, f.voice);
    int first = 0;
    int last = 0;
    list.getSelectedRange(first, last);
    QCOMPARE(first, f.voice);
    const auto mime = voiceMime(ownPayload(list.importFile(), list.bank(), first, last, nullptr));
    ZListView library(&rig.owner, f.bank);
    library.fillBank(*rig.data);
    library.resize(400, 400);
    library.show();
    const QPoint at = pointOfVoice(library, library, 7);
    QVERIFY(enterAccepted(library, *mime, at));
    dropAt(library, *mime, at, Qt::MoveAction);
    QCOMPARE(rig.nameOf(f.bank, 7), QLatin1String(ImportFiles::kProbeName));
    QCOMPARE(rig.nameOf(f.bank, 6), QStringLiteral("Lib6"));
    QCOMPARE(rig.nameOf(f.bank, 8), QStringLiteral("Lib8"));
    delete dialog;
}

void TestImportDialog::ownFileImportsIntoTheLibrary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("own.vxa"));
    ImportRig rig;
    QVERIFY(rig.saveKitFile(path));

    FakeDialogs dialogs;
    QPointer<ImportIEditorExtensions> dialog = rig.openDialog();
    openThroughButton(*dialog, dialogs, path);
    QCOMPARE(entries(*dialog->ImportBankList), kLibraryBanks);
    dialog->bankChanged(2);
    QCOMPARE(dialog->voiceList()->topLevelItemCount(), 32);
    QCOMPARE(rows(*dialog->voiceList()).at(4), QStringLiteral("  5|Kit4"));

    ZListView library(&rig.owner, kDrum);
    library.fillBank(*rig.data);
    library.resize(400, 400);
    library.show();
    const auto mime = voiceMime(ownPayload(dialog->importFile(), kDrum, 4, 5, nullptr));
    const QPoint at = pointOfVoice(library, library, 0);
    QVERIFY(enterAccepted(library, *mime, at));
    dropAt(library, *mime, at, Qt::MoveAction);
    QCOMPARE(rig.nameOf(kDrum, 0), QStringLiteral("Kit4"));
    QCOMPARE(rig.nameOf(kDrum, 1), QStringLiteral("Kit5"));
    QCOMPARE(rig.nameOf(kDrum, 2), QStringLiteral("Lib2"));
    delete dialog;
}

void TestImportDialog::damagedOrForeignFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contents"); // null: the file does not exist
    QTest::addColumn<bool>("fifo"); // a FIFO whose writer sends the contents
    // Why the file is not opened, after its path on the message's second line.
    QTest::addColumn<QString>("cause");
    QTest::newRow("not a library")
        << QStringLiteral("junk.vxa") << QByteArray(1000, 'x') << false << OpenRefusal::kNoVoices;
    QTest::newRow("empty") << QStringLiteral("empty.vxd") << QByteArray("") << false
                           << OpenRefusal::kEmpty;
    QTest::newRow("truncated earlier model")
        << QStringLiteral("cut.vxc")
        << ImportFiles::build(ImportFiles::kForms[kVxc]).left(CVXCToVXAConverter::kFileSize / 2)
        << false << OpenRefusal::kNoVoices;
    QTest::newRow("extension not read")
        << QStringLiteral("notes.txt") << QByteArray("text") << false << OpenRefusal::kName;
    QTest::newRow("missing") << QStringLiteral("missing.vxb") << QByteArray() << false
                             << QStringLiteral("No such file or directory");
    // Refused at once, never waited on.
    QTest::newRow("a FIFO") << QStringLiteral("pipe.vxa") << QByteArray(1000, 'x') << true
                            << QStringLiteral("Is a named pipe (FIFO), not a regular file");
}

// The console's message, and a dialog without file; the file that was open before is let go.
void TestImportDialog::damagedOrForeignFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    QFETCH(bool, fifo);
    QFETCH(QString, cause);
    OpenedImport opened(kVxd, "good.vxd");
    ImportRig& rig = opened.rig;
    FakeDialogs& dialogs = opened.dialogs;
    ImportIEditorExtensions* dialog = opened.dialog;
    const QString bad = opened.dir.filePath(fileName);
    std::optional<TFifoWithWriter> pipe;
    if (fifo)
        QVERIFY(pipe.emplace(bad, contents).made());
    else if (!contents.isNull())
        QVERIFY(ImportFiles::write(bad, contents));
    const auto normalNames = [&rig] {
        QStringList names;
        for (int voice = 0; voice < 128; ++voice)
            names << rig.nameOf(kNormal1, voice);
        return names;
    };
    const QStringList before = normalNames();
    QVERIFY(dialog->importFile());
    const QByteArray fromGoodFile =
        ownPayload(dialog->importFile(), kNormal1, 0, 0, nullptr);

    openThroughButton(*dialog, dialogs, bad);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().caption, QStringLiteral("KT5/KT7 Editor"));
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("Error opening file")
                 + (cause.isEmpty() ? QString() : QLatin1Char('\n') + bad + ": " + cause));
    QVERIFY(!dialog->importFile());
    QVERIFY(!dialog->voiceList()->importFile());
    QVERIFY(dialog->FilenameLabel->text().isEmpty());
    QCOMPARE(dialog->ImportBankList->count(), 0);
    QCOMPARE(dialog->voiceList()->topLevelItemCount(), 0);

    // A drag of the file let go is refused; the library is as it was.
    ZListView library(&rig.owner, kNormal1);
    library.fillBank(*rig.data);
    library.resize(400, 400);
    library.show();
    const QPoint at = pointOfVoice(library, library, 3);
    QVERIFY(!enterAccepted(library, *voiceMime(fromGoodFile), at));
    dropAt(library, *voiceMime(fromGoodFile), at, Qt::MoveAction);
    QCOMPARE(normalNames(), before);
    QVERIFY(rig.owner.changes.isEmpty());
}

void TestImportDialog::cancelledFileDialogKeepsTheFile()
{
    OpenedImport opened(kVxd, "keep.vxd");
    ImportIEditorExtensions* dialog = opened.dialog;
    FakeDialogs& dialogs = opened.dialogs;
    void* file = dialog->importFile();
    dialog->bankChanged(1);
    QCOMPARE(dialog->voiceList()->bank(), short(1));

    QTest::mouseClick(dialog->OpenButton, Qt::LeftButton); // no answer: cancelled
    QCOMPARE(dialogs.fileDialogs.size(), 2);
    // The second open starts in the folder of the file the first opened.
    QCOMPARE(dialogs.fileDialogs[1].start, QFileInfo(opened.path).absolutePath());
    QCOMPARE(dialog->importFile(), file);
    QCOMPARE(dialog->FilenameLabel->text(), QStringLiteral("keep.vxd"));
    QCOMPARE(dialog->ImportBankList->currentIndex(), 0);
    QCOMPARE(dialog->voiceList()->bank(), short(0));
    QCOMPARE(dialog->voiceList()->topLevelItemCount(), 128);
}

// Normal, board ("Plug-in"), drum: the list shows two banks, the second is the drum bank, and
// its list, items and drags carry bank 2.
void TestImportDialog::boardBanksAreLeftOutAndTheRealBankCarried()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kit.vxa"));
    ImportRig rig(secondBankNamedPlugIn);
    QCOMPARE(rig.data->bankName(1), QStringLiteral("Normal Plug-in 2"));
    rig.nameBank(1, 128, QStringLiteral("Nrm"));
    QVERIFY(rig.saveKitFile(path));

    FakeDialogs dialogs;
    QPointer<ImportIEditorExtensions> dialog = rig.openDialog();
    openThroughButton(*dialog, dialogs, path);
    QCOMPARE(entries(*dialog->ImportBankList), (QStringList{"Normal User 1", "Drum User"}));
    QCOMPARE(dialog->bankMap(), (QList<int>{0, 2}));

    dialog->ImportBankList->setCurrentIndex(1);
    dialog->bankChanged(1);
    ZListView& list = *dialog->voiceList();
    QCOMPARE(list.bank(), short(kDrum));
    QCOMPARE(list.topLevelItemCount(), 32);
    QCOMPARE(rows(list).at(3), QStringLiteral("  4|Kit3"));
    selectVoice(*dialog, 3);
    auto* item = dynamic_cast<ZVoiceItem*>(list.currentItem());
    QCOMPARE(item->bank(), short(kDrum));

    // The copy target copies the drum voice, not voice 3 of the board bank.
    QCOMPARE(rig.addOn->GetCopyTarget(), static_cast<IVoiceList*>(&list));
    QCOMPARE(list.bank(), short(kDrum));

    ZListView library(&rig.owner, kDrum);
    library.fillBank(*rig.data);
    library.resize(400, 400);
    library.show();
    int first = 0;
    int last = 0;
    list.getSelectedRange(first, last);
    const auto mime = voiceMime(ownPayload(list.importFile(), list.bank(), first, last, nullptr));
    const QPoint at = pointOfVoice(library, library, 10);
    QVERIFY(enterAccepted(library, *mime, at));
    dropAt(library, *mime, at, Qt::MoveAction);
    QCOMPARE(rig.nameOf(kDrum, 10), QStringLiteral("Kit3"));
    delete dialog;
}

// Two dialogs on consoles of different bank layouts: filling one leaves the other's map alone.
void TestImportDialog::eachDialogHasItsOwnBankMap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("both.vxa"));
    ImportRig withBoardName(secondBankNamedPlugIn);
    QVERIFY(withBoardName.saveKitFile(path));
    ImportRig plain;

    FakeDialogs dialogs;
    QPointer<ImportIEditorExtensions> first = withBoardName.openDialog();
    QPointer<ImportIEditorExtensions> second = plain.openDialog();
    openThroughButton(*first, dialogs, path);
    openThroughButton(*second, dialogs, path);
    QCOMPARE(first->bankMap(), (QList<int>{0, 2}));
    QCOMPARE(second->bankMap(), (QList<int>{0, 1, 2}));

    first->bankChanged(1);
    QCOMPARE(first->voiceList()->bank(), short(kDrum));
    QCOMPARE(rows(*first->voiceList()).first(), QStringLiteral("  1|Kit0"));
    delete first;
    delete second;
}

void TestImportDialog::auditionAndCopyTarget()
{
    OpenedImport opened(kVxd, "listen.vxd");
    ImportRig& rig = opened.rig;
    QPointer<ImportIEditorExtensions>& dialog = opened.dialog;
    const QPair<QUuid, int> transmission{VoiceLibraryAddOn::guid,
                                         VoiceLibraryModule::kMonitorTransmissionEditor};

    // Monitor off: a selection sends nothing but makes the list the copy target.
    selectVoice(*dialog, 5);
    QVERIFY(!rig.services.openedIds().contains(transmission));
    QCOMPARE(rig.addOn->GetCopyTarget(), static_cast<IVoiceList*>(dialog->voiceList()));
    QVERIFY(rig.services.item(1010, 1101)->isEnabled());

    // Switching it on sends the current voice at once; the same voice again sends nothing.
    dialog->MonitorCheck->setChecked(true);
    QCOMPARE(rig.services.openedIds(), (QList<QPair<QUuid, int>>{transmission}));
    const MonitorVoice m = monitorVoiceOf(*rig.data);
    QCOMPARE(m.bank, 0);
    QCOMPARE(m.voice, 5);
    QCOMPARE(m.file, dialog->importFile());
    selectVoice(*dialog, 6);
    selectVoice(*dialog, 6);
    QCOMPARE(rig.services.openedIds().size(), 2);
    QCOMPARE(monitorVoiceOf(*rig.data).voice, 6);
    // Switching it off ends the audition: the edit buffer goes back; a selection sends nothing.
    dialog->MonitorCheck->setChecked(false);
    QCOMPARE(rig.services.openedIds().size(), 3);
    QCOMPARE(monitorVoiceOf(*rig.data).bank, -1);
    selectVoice(*dialog, 7);
    QCOMPARE(rig.services.openedIds().size(), 3);

    // Closing while the list is the copy target leaves Copy without target.
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QCOMPARE(rig.addOn->GetCopyTarget(), nullptr);
    QVERIFY(!rig.services.item(1010, 1101)->isEnabled());
}

void TestImportDialog::closingLetsGoOfTheFile_data()
{
    QTest::addColumn<bool>("monitorNamesTheFile");
    QTest::newRow("monitor voice of the file") << true;
    QTest::newRow("monitor voice of the library") << false;
}

// The file is closed, an audition of one of its voices ends with the edit buffer as the monitor
// voice, sent back to the instrument at once (one of the library stays), drags of it are refused; an
// audition queued before the close does not touch the closed file.
void TestImportDialog::closingLetsGoOfTheFile()
{
    QFETCH(bool, monitorNamesTheFile);
    OpenedImport opened(kVxd, "close.vxd");
    ImportRig& rig = opened.rig;
    QPointer<ImportIEditorExtensions>& dialog = opened.dialog;
    void* file = dialog->importFile();
    const QByteArray fromFile = ownPayload(file, kNormal1, 0, 0, nullptr);

    dialog->MonitorCheck->setChecked(true);
    selectVoice(*dialog, 127);
    QCOMPARE(monitorVoiceOf(*rig.data).file, file);
    rig.data->monitorImportVoice(file, 0, 127); // the audition the transmission would start
    if (!monitorNamesTheFile)
        rig.data->setMonitorVoice(1, 9, nullptr, false);

    const qsizetype transmissions = rig.services.openedIds().size();
    QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);

    // A window that closes sends the edit buffer at once, without the monitor transmission.
    QCOMPARE(rig.services.openedIds().size(), transmissions);
    const MonitorVoice m = monitorVoiceOf(*rig.data);
    QCOMPARE(m.bank, monitorNamesTheFile ? -1 : 1);
    QCOMPARE(m.voice, monitorNamesTheFile ? 0 : 9);
    QCOMPARE(m.file, nullptr);
    QCOMPARE(rig.addOn->GetCopyTarget(), nullptr);
    QVERIFY(!TVoiceDragRegistry::instance().resolve(TVoiceDragPayload::decode(fromFile)).known);
    // The queued audition sends from its own copy of the voice, not from the closed file.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

void TestImportDialog::openingAnotherFileLetsGoOfTheFirst()
{
    OpenedImport opened(kVxd, "one.vxd");
    ImportRig& rig = opened.rig;
    ImportIEditorExtensions* dialog = opened.dialog;
    const QString two = opened.dir.filePath(QStringLiteral("two.vxc"));
    QVERIFY(ImportFiles::write(two, ImportFiles::build(ImportFiles::kForms[kVxc])));
    void* first = dialog->importFile();
    const QByteArray fromFirst = ownPayload(first, kNormal1, 0, 0, nullptr);
    dialog->MonitorCheck->setChecked(true);
    selectVoice(*dialog, 3);
    QCOMPARE(monitorVoiceOf(*rig.data).file, first);

    openThroughButton(*dialog, opened.dialogs, two);
    QVERIFY(dialog->importFile());
    QCOMPARE(dialog->FilenameLabel->text(), QStringLiteral("two.vxc"));
    QCOMPARE(dialog->voiceList()->importFile(), dialog->importFile());
    const MonitorVoice m = monitorVoiceOf(*rig.data);
    QVERIFY(m.file == nullptr || m.file == dialog->importFile());
    QVERIFY(!TVoiceDragRegistry::instance().resolve(TVoiceDragPayload::decode(fromFirst)).known);
}

void TestImportDialog::editorWrapper()
{
    ImportRig rig;
    long err = -1;
    QWidget* widget = rig.addOn->GP_create(VoiceLibraryModule::kImportDialogEditor, &err);
    QCOMPARE(err, 0L);
    auto* dialog = dynamic_cast<ImportIEditorExtensions*>(widget);
    QVERIFY(dialog);
    QCOMPARE(rig.addOn->GP_extension(widget, nullptr), static_cast<IEditorExtensions*>(dialog));
    QCOMPARE(dialog->memapi(), nullptr);
    QCOMPARE(dialog->EX_postInitialize(rig.console), HRESULT(0));
    QCOMPARE(dialog->memapi(), static_cast<IMemAPI*>(rig.console));
    QCOMPARE(dialog->EX_postInitialize(rig.console), HRESULT(0)); // the same console: nothing
    QCOMPARE(dialog->EX_execute(), static_cast<HRESULT>(0x80000001u));
    IGenericEditorPluginInterface* module = nullptr;
    QCOMPARE(dialog->EX_module(&module), HRESULT(0));
    QCOMPARE(module, static_cast<IGenericEditorPluginInterface*>(rig.addOn));
    QCOMPARE(dialog->EX_module(nullptr), static_cast<HRESULT>(0x80000008u));
    QCOMPARE(dialog->GetOwnerModule(), rig.addOn);
    delete dialog;
}

QTEST_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
