// The document object's files on a console over the installed definition set: the voice block on
// the application clipboard and through getVoiceData/setVoiceData, copies from an import file,
// the current file name, and New, Open and Save with the save prompt, whose Yes opens the dialogs
// add-on's Save action through a recording client-services object.

#include "appserver.h"
#include "carbonservices.h"
#include "consolerig.h"
#include "fakedialogs.h"
#include "fakeclientservices.h"
#include "libraryfile.h"
#include "moduleguids.h"
#include "openrefusals.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "synthmemory.h"
#include "vxdtovxaconverter.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

namespace {

const QString kBlockType = QStringLiteral("application/x-korvex-quarn-editor-2");
const QString kOpenError = QStringLiteral("KT5/KT7 Editor|Error opening file");
const QString kSaveError = QStringLiteral("KT5/KT7 Editor|Error saving file");
const QString kSavePrompt = QStringLiteral("Voice Library|Save the modified Voice Library?");
// Voice sizes of the installed categories: 0 and 1 normal, 2 drum, 3 to 5 board voices.
constexpr int kNormalVoiceSize = 948;
constexpr int kDrumVoiceSize = 3915;
constexpr int kBoardVoiceSize = 349;
constexpr int kImageSize = 522624;
// Voices of the library categories 0 to 5.
constexpr int kLibraryVoices[] = {128, 128, 32, 64, 64, 64};

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// A console with the fake services, its document object and front, and a folder for files.
struct DocRig {
    ConsoleRig rig;
    FakeClientServices services;
    FakeDialogs dialogs;
    QTemporaryDir folder;
    QuarnIMemAPIQObject* doc;
    CSynthMemory& front;

    DocRig() : doc(rig.console->qself()), front(*rig.console->synthMemory())
    {
        rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    QByteArray voice(int category, int voice) const
    {
        int size = 0;
        const unsigned char* bytes =
            front.controller()->GetVoiceMem(short(category), short(voice), &size);
        return bytes ? QByteArray(reinterpret_cast<const char*>(bytes), size) : QByteArray();
    }
    QString name(int category, int voice) const
    {
        QString text, categoryText;
        front.GetVoiceNameInBank(category, voice, text, categoryText);
        return text;
    }
    // Every stored voice of the library categories, one after another.
    QByteArray library() const
    {
        QByteArray all;
        for (int c = 0; c < int(std::size(kLibraryVoices)); ++c) {
            for (int v = 0; v < kLibraryVoices[c]; ++v)
                all += voice(c, v);
        }
        return all;
    }
    // The message boxes shown, as "caption|text".
    QStringList shown() const
    {
        QStringList texts;
        for (const ShownMessage& m : dialogs.messages)
            texts << m.caption + QLatin1Char('|') + m.text;
        return texts;
    }
};

QByteArray clipboardBlock()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data ? data->data(kBlockType) : QByteArray();
}

void putOnClipboard(const QString& type, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of the first editor of the line ("vxd"): one bank of 128 normal voices, 16 drum voices
// and 192 board voices, named where `names` says (record -> name) for each kind.
QByteArray earlierModelsFile(const QList<QPair<int, QByteArray>>& normal,
                             const QList<QPair<int, QByteArray>>& drum,
                             const QList<QPair<int, QByteArray>>& board)
{
    QByteArray data(CVXDToVXAConverter::kFileSize, '\0');
    const auto& header = CVXDToVXAConverter::referenceBlock();
    std::memcpy(data.data(), header.data(), header.size());
    const auto poke = [&data](int offset, int size, const QList<QPair<int, QByteArray>>& names) {
        for (const auto& [record, name] : names)
            data.replace(offset + record * size, name.size(), name);
    };
    poke(26400, 880, normal);
    poke(139584, 5024, drum);
    poke(226144, 304, board);
    return data;
}

} // namespace

class TestDocumentFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // ---- the voice block
    void blockOfThreeVoicesPastedNearTheEnd_data();
    void blockOfThreeVoicesPastedNearTheEnd();
    void failedCopyLeavesTheClipboard_data();
    void failedCopyLeavesTheClipboard();
    void blocksGoOnlyWhereTheyFit_data();
    void blocksGoOnlyWhereTheyFit();
    void copyFromAnImportFileKeepsTheConsolesVoices();
    // ---- the current file name
    void currentFileName_data();
    void currentFileName();
    // ---- files
    void savePromptBeforeNewAndOpen_data();
    void savePromptBeforeNewAndOpen();
    void cancelledSaveLeavesNothingForALaterSave();
    void openTakesTheBanksTheFileHas_data();
    void openTakesTheBanksTheFileHas();
    void openRefusalsChangeNothing_data();
    void openRefusalsChangeNothing();
    void failedOpenAfterNoKeepsTheLibraryModified_data();
    void failedOpenAfterNoKeepsTheLibraryModified();
    void save_data();
    void save();
    void failedSaveRunsThePendingActionWhichPromptsAgain();
    void deferredSaveRunsThePendingNew();
};

// ---------------------------------------------------------------------------------------------
// The voice block

void TestDocumentFiles::blockOfThreeVoicesPastedNearTheEnd_data()
{
    QTest::addColumn<bool>("clipboard"); // else getVoiceData and setVoiceData
    QTest::newRow("application clipboard") << true;
    QTest::newRow("voice data") << false;
}

void TestDocumentFiles::blockOfThreeVoicesPastedNearTheEnd()
{
    QFETCH(bool, clipboard);
    DocRig r;
    for (int voice = 3; voice <= 5; ++voice)
        r.front.SetVoiceName(1, voice, QStringLiteral("Voice %1").arg(voice));
    const QByteArray voice3 = r.voice(1, 3);
    const QByteArray voice4 = r.voice(1, 4);
    const QByteArray voice0 = r.voice(0, 0);
    const QByteArray voice125 = r.voice(0, 125);

    QByteArray block;
    if (clipboard) {
        QVERIFY(r.doc->copyToClipboard(1, 3, 5, nullptr));
        block = clipboardBlock();
    } else {
        QVERIFY(r.doc->getVoiceData(1, 3, 5, block));
    }
    QCOMPARE(block.size(), 3 * kNormalVoiceSize + 4);
    QCOMPARE(block.left(4), hex("75010305"));
    QCOMPARE(block.mid(4, kNormalVoiceSize), voice3);

    // At voice 126 of a bank of 128 only two voices fit.
    if (clipboard) {
        QVERIFY(r.doc->canPasteFromClipboard(0, 126));
        QVERIFY(r.doc->pasteFromClipboard(0, 126));
    } else {
        QVERIFY(r.doc->setVoiceData(0, 126, block));
    }
    QCOMPARE(r.voice(0, 126), voice3);
    QCOMPARE(r.voice(0, 127), voice4);
    QCOMPARE(r.name(0, 127), QStringLiteral("Voice 4"));
    QCOMPARE(r.voice(0, 125), voice125);
    QCOMPARE(r.voice(0, 0), voice0);
}

void TestDocumentFiles::failedCopyLeavesTheClipboard_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("last before first") << 1 << 5 << 3;
    QTest::newRow("negative first") << 1 << -1 << 3;
    QTest::newRow("past the end of the bank") << 1 << 126 << 128;
    QTest::newRow("no such bank") << 99 << 0 << 0;
}

void TestDocumentFiles::failedCopyLeavesTheClipboard()
{
    QFETCH(int, category);
    QFETCH(int, first);
    QFETCH(int, last);
    DocRig r;
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QVERIFY(!r.doc->copyToClipboard(short(category), short(first), short(last), nullptr));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(clipboardBlock().isEmpty());
    QByteArray block("untouched");
    QVERIFY(!r.doc->getVoiceData(short(category), short(first), short(last), block));
}

// A block goes into an editable bank of its own kind, and only whole; setVoiceData, which has
// no clipboard, has the same kind rule.
void TestDocumentFiles::blocksGoOnlyWhereTheyFit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("canPaste");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("setAsVoiceData");
    const QByteArray normal(kNormalVoiceSize, '\x11');
    const QByteArray drum(kDrumVoiceSize, '\x12');
    const QByteArray board(kBoardVoiceSize, '\x13');
    QTest::newRow("normal voice into the other normal bank")
        << kBlockType << hex("75000000") + normal << 1 << true << true << true;
    QTest::newRow("drum voice into the drum bank")
        << kBlockType << hex("75020707") + drum << 2 << true << true << true;
    QTest::newRow("two board voices into another board bank")
        << kBlockType << hex("75030001") + board + board << 5 << true << true << true;
    QTest::newRow("normal voice into the drum bank")
        << kBlockType << hex("75000000") + normal << 2 << false << false << false;
    QTest::newRow("drum bank's block of a normal voice's size")
        << kBlockType << hex("75020000") + normal << 0 << false << false << false;
    QTest::newRow("negative bank") << kBlockType << hex("75ff0000") + normal << 0 << false
                                   << false << false;
    QTest::newRow("normal voice into a preset bank")
        << kBlockType << hex("75000000") + normal << 6 << false << false << true;
    QTest::newRow("one byte") << kBlockType << hex("75") << 0 << false << false << false;
    QTest::newRow("head without voices") << kBlockType << hex("75000000") << 0 << true << false
                                         << false;
    QTest::newRow("one byte short") << kBlockType << hex("75000000") + normal.chopped(1) << 0
                                    << true << false << false;
    QTest::newRow("other tag") << kBlockType << hex("76000000") + normal << 0 << true << false
                               << false;
    QTest::newRow("other MIME type") << QStringLiteral("text/plain") << hex("75000000") + normal
                                     << 0 << false << false << true;
}

void TestDocumentFiles::blocksGoOnlyWhereTheyFit()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, block);
    QFETCH(int, target);
    QFETCH(bool, canPaste);
    QFETCH(bool, pasted);
    QFETCH(bool, setAsVoiceData);
    DocRig r;
    const QByteArray before = r.voice(target, 0);
    const QByteArray written = block.mid(4, before.size());
    putOnClipboard(type, block);
    QCOMPARE(r.doc->canPasteFromClipboard(short(target), 0), canPaste);
    QCOMPARE(r.doc->pasteFromClipboard(short(target), 0), pasted);
    QCOMPARE(r.voice(target, 0), pasted ? written : before);

    const QByteArray voice1 = r.voice(target, 1);
    QCOMPARE(r.doc->setVoiceData(short(target), 1, block), setAsVoiceData);
    QCOMPARE(r.voice(target, 1), setAsVoiceData ? written : voice1);
}

void TestDocumentFiles::copyFromAnImportFileKeepsTheConsolesVoices()
{
    DocRig r;
    r.front.SetVoiceName(0, 7, QStringLiteral("FILE 7"));
    const QByteArray fileVoice = r.voice(0, 7);
    const QString path = r.path(QStringLiteral("import.vxa"));
    QVERIFY(r.front.saveFile(path));
    r.front.SetVoiceName(0, 7, QStringLiteral("CONSOLE 7"));
    const QByteArray library = r.library();

    void* handle = r.doc->loadImportFile(path);
    QVERIFY(handle);
    QVERIFY(r.doc->copyToClipboard(0, 6, 8, handle));
    const QByteArray block = clipboardBlock();
    QCOMPARE(block.size(), 3 * kNormalVoiceSize + 4);
    QCOMPARE(block.left(4), hex("75000608"));
    QCOMPARE(block.mid(4 + kNormalVoiceSize, kNormalVoiceSize), fileVoice);
    QCOMPARE(r.library(), library);
    QVERIFY(!r.doc->isVoiceLibraryDirty()); // the voices went through the library and back

    // Voices the bank does not have: nothing copied, nothing changed.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QVERIFY(!r.doc->copyToClipboard(0, 126, 128, handle));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    QCOMPARE(r.library(), library);
    r.doc->closeImportFile(handle);
}

// ---------------------------------------------------------------------------------------------
// The current file name

void TestDocumentFiles::currentFileName_data()
{
    QTest::addColumn<QString>("name");     // in the test's folder unless empty
    QTest::addColumn<QString>("expected"); // in the test's folder unless empty
    // Stored exactly as given: the next Save writes this file and no other.
    QTest::newRow("two dots") << "My.Lib.vxa" << "My.Lib.vxa";
    QTest::newRow("same format, other extension") << "My.Lib.vxm" << "My.Lib.vxm";
    QTest::newRow("dotted, no extension") << "v1.2" << "v1.2";
    QTest::newRow("no extension") << "Bank" << "Bank";
    QTest::newRow("relative part") << "sub/../Bank.vxa" << "Bank.vxa";
    QTest::newRow("empty") << "" << "";
}

void TestDocumentFiles::currentFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    DocRig r;
    const QString folder = r.folder.path();
    const QString current = QDir::currentPath();
    QSignalSpy changed(r.doc, &QuarnIMemAPIQObject::currentFileNameChanged);
    r.doc->setCurrentFileName(name.isEmpty() ? name : folder + QLatin1Char('/') + name);
    const QString stored = expected.isEmpty() ? expected : folder + QLatin1Char('/') + expected;
    QCOMPARE(r.doc->getCurrentFileName(), stored);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), stored);
    QCOMPARE(r.doc->lastFileFolder(), name.isEmpty() ? QString() : folder);
    QCOMPARE(QDir::currentPath(), current);
    // Named only: no file of this session, so a Save asks before it overwrites one.
    QVERIFY(!r.doc->currentFileWasOpenedOrSaved());
}

// ---------------------------------------------------------------------------------------------
// New, open and save

// Before a New or an Open of a dirty library the user is asked. No drops the changes, Cancel
// stops, Yes runs the Save action, whose save then runs the New or the Open once.
void TestDocumentFiles::savePromptBeforeNewAndOpen_data()
{
    QTest::addColumn<bool>("open"); // else New
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveRuns"); // the Save action saves (else its dialog is cancelled)
    QTest::addColumn<bool>("done");     // the New or Open took place
    for (bool open : {false, true}) {
        const char* action = open ? "open" : "new";
        QTest::addRow("%s, clean library", action) << open << false << 0 << false << true;
        QTest::addRow("%s, No", action) << open << true << int(QMessageBox::No) << false << true;
        QTest::addRow("%s, Cancel", action)
            << open << true << int(QMessageBox::Cancel) << false << false;
        QTest::addRow("%s, Yes and saved", action)
            << open << true << int(QMessageBox::Yes) << true << true;
        QTest::addRow("%s, Yes and the save cancelled", action)
            << open << true << int(QMessageBox::Yes) << false << false;
    }
}

void TestDocumentFiles::savePromptBeforeNewAndOpen()
{
    QFETCH(bool, open);
    QFETCH(bool, dirty);
    QFETCH(int, answer);
    QFETCH(bool, saveRuns);
    QFETCH(bool, done);
    DocRig r;
    // The file to open holds a board voice named "OPENED"; the console's is "EDITED".
    r.front.SetVoiceName(3, 0, QStringLiteral("OPENED"));
    const QString opened = r.path(QStringLiteral("other.vxa"));
    QVERIFY(r.front.saveFile(opened));
    r.front.SetVoiceName(3, 0, QStringLiteral("EDITED"));
    const QString previous = r.path(QStringLiteral("previous.vxa"));
    r.doc->setCurrentFileName(previous);
    r.doc->setVoiceLibraryDirty(dirty);
    const QString saved = r.path(QStringLiteral("saved.vxa"));
    if (saveRuns)
        r.services.onOpen = [&r, saved](const QUuid&, int) { r.doc->fileSave(saved); };
    if (answer)
        r.dialogs.answers << QMessageBox::StandardButton(answer);
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    QSignalSpy openedSignal(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);

    if (open)
        r.doc->fileOpen(opened, false);
    else
        r.doc->fileNew();

    QCOMPARE(r.shown(), dirty ? QStringList {kSavePrompt} : QStringList());
    if (dirty) {
        QCOMPARE(r.dialogs.messages.at(0).icon, QMessageBox::Warning);
        QCOMPARE(r.dialogs.messages.at(0).buttons,
                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    using Opened = QList<QPair<QUuid, int>>;
    const Opened saveAction {{DialogsModule::guid, DialogsModule::kSaveActionEditor}};
    QCOMPARE(r.services.openedIds(), answer == QMessageBox::Yes ? saveAction : Opened());
    QCOMPARE(QFileInfo::exists(saved), saveRuns);
    // The Save action runs after the request: until it saves or is cancelled the New or Open
    // waits for it.
    const QuarnIMemAPIQObject::TODO_ITEM waiting =
        open ? QuarnIMemAPIQObject::kOpenFile : QuarnIMemAPIQObject::kNewDocument;
    QCOMPARE(r.doc->pendingFileAction(),
             answer == QMessageBox::Yes && !saveRuns ? waiting : QuarnIMemAPIQObject::kNothing);
    // Once, also when the save ran it.
    QCOMPARE(open ? openedSignal.size() : newDoc.size(), done ? 1 : 0);
    QCOMPARE(r.doc->isVoiceLibraryDirty(), !done);
    if (!done) {
        QCOMPARE(r.name(3, 0), QStringLiteral("EDITED"));
        QCOMPARE(r.doc->getCurrentFileName(), previous);
    } else if (open) {
        QCOMPARE(r.name(3, 0), QStringLiteral("OPENED"));
        QCOMPARE(r.doc->getCurrentFileName(), opened);
    } else {
        QVERIFY(r.name(3, 0) != QStringLiteral("EDITED"));
        QCOMPARE(r.doc->getCurrentFileName(), QString());
    }
}

// The Save action runs after the prompt's request has returned; its save still runs the New.
void TestDocumentFiles::deferredSaveRunsThePendingNew()
{
    DocRig r;
    r.front.SetVoiceName(3, 0, QStringLiteral("EDITED"));
    r.doc->setVoiceLibraryDirty(true);
    r.dialogs.answers << QMessageBox::Yes;
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    r.doc->fileNew();
    QCOMPARE(newDoc.size(), 0);
    const QString saved = r.path(QStringLiteral("saved.vxa"));
    r.doc->fileSave(saved);
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(newDoc.size(), 1);
    QVERIFY(!r.doc->isVoiceLibraryDirty());
    QCOMPARE(r.doc->pendingFileAction(), QuarnIMemAPIQObject::kNothing);
}

// A Yes whose Save dialog was cancelled leaves no New behind for the next save.
void TestDocumentFiles::cancelledSaveLeavesNothingForALaterSave()
{
    DocRig r;
    r.front.SetVoiceName(3, 0, QStringLiteral("EDITED"));
    r.doc->setVoiceLibraryDirty(true);
    r.dialogs.answers << QMessageBox::Yes;
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);
    r.doc->fileNew();
    QCOMPARE(r.services.opened.size(), 1);
    r.doc->fileSaveCancelled();
    QCOMPARE(r.doc->pendingFileAction(), QuarnIMemAPIQObject::kNothing);

    const QString later = r.path(QStringLiteral("later.vxa"));
    r.doc->fileSave(later);
    QVERIFY(QFileInfo::exists(later));
    QCOMPARE(newDoc.size(), 0);
    QCOMPARE(r.name(3, 0), QStringLiteral("EDITED"));
    QCOMPARE(r.doc->getCurrentFileName(), later);
    QCOMPARE(r.shown(), QStringList {kSavePrompt});
}

void TestDocumentFiles::openTakesTheBanksTheFileHas_data()
{
    QTest::addColumn<bool>("earlierModel"); // a "vxd" file, else this editor's own
    QTest::addColumn<QString>("name");
    QTest::newRow("earlier model's file") << true << "Old.Bank.vxd";
    QTest::newRow("this editor's file") << false << "Old.Bank.vxa";
    // What the file holds decides, not its name.
    QTest::newRow("earlier model's file named as this editor's") << true << "Old.Bank.vxa";
    QTest::newRow("this editor's file named as an earlier model's") << false << "Old.Bank.vxd";
}

// Every bank the file's format has is taken whole; the banks and voices it lacks keep theirs.
// Only this editor's file under this editor's name becomes the document's file; any other is
// converted: the library is marked modified and the name with ".vxa" only offered.
void TestDocumentFiles::openTakesTheBanksTheFileHas()
{
    QFETCH(bool, earlierModel);
    QFETCH(QString, name);
    DocRig r;
    struct Named {
        int category, voice;
        const char* name;
        bool inEarlierFile; // the first editor's format has the voice
    };
    const Named named[] = {
        {0, 5, "N5", true},      {0, 127, "N127", true}, {1, 0, "M0", false},
        {1, 127, "M127", false}, {2, 3, "D3", true},     {2, 15, "D15", true},
        {2, 16, "D16", false},   {2, 31, "D31", false},  {3, 2, "B2", true},
        {4, 63, "B127", true},   {5, 10, "B138", true},
    };
    const QString path = r.path(name);
    const bool ownFile = !earlierModel && name.endsWith(QLatin1String(".vxa"));
    if (earlierModel) {
        QVERIFY(writeBytes(path, earlierModelsFile({{5, "FILE N5"}, {127, "FILE N127"}},
                                                   {{3, "FILE D3"}, {15, "FILE D15"}},
                                                   {{2, "FILE B2"}, {127, "FILE B127"},
                                                    {138, "FILE B138"}})));
    } else {
        for (const Named& n : named)
            r.front.SetVoiceName(n.category, n.voice, QStringLiteral("FILE %1").arg(n.name));
        QVERIFY(r.front.saveFile(path));
    }
    for (const Named& n : named)
        r.front.SetVoiceName(n.category, n.voice, QStringLiteral("KEEP %1").arg(n.name));
    QSignalSpy opened(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);
    QSignalSpy loaded(r.doc, &QuarnIMemAPIQObject::editBufferLoaded);

    r.doc->fileOpen(path, false);

    for (const Named& n : named) {
        const bool taken = n.inEarlierFile || !earlierModel;
        QCOMPARE(r.name(n.category, n.voice),
                 QStringLiteral("%1 %2").arg(taken ? "FILE" : "KEEP", n.name));
    }
    QCOMPARE(r.shown(), QStringList());
    // A converted file is to be saved in this editor's format.
    QCOMPARE(r.doc->isVoiceLibraryDirty(), !ownFile);
    QCOMPARE(r.doc->getCurrentFileName(), r.path(QStringLiteral("Old.Bank.vxa")));
    // A converted file's name is only offered: no file of that name was opened.
    QCOMPARE(r.doc->currentFileWasOpenedOrSaved(), ownFile);
    QCOMPARE(opened.size(), 1);
    QVERIFY(loaded.contains(QVariantList {QVariant::fromValue(short(0)),
                                          QVariant::fromValue(short(0))}));
    short category = -1, voice = -1;
    bool notStored = true;
    r.doc->getEditBufferVoice(category, voice, notStored);
    QVERIFY(!notStored);
    QCOMPARE(category, short(0));
    QCOMPARE(voice, short(0));
}

void TestDocumentFiles::openRefusalsChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // "own": a library this editor saved; empty: no file
    // Why the file is not opened, after its path on the message's second line.
    QTest::addColumn<QString>("cause");
    QTest::newRow("own library named as a later model's")
        << "lib.vxt" << QByteArray("own") << OpenRefusal::kName;
    QTest::newRow("unknown extension") << "lib.txt" << QByteArray("own") << OpenRefusal::kName;
    QTest::newRow("damaged library") << "lib.vxa" << QByteArray(1000, '\x7f')
                                     << OpenRefusal::kNoVoices;
    QTest::newRow("library cut short") << "lib.vxa" << QByteArray("cut") << OpenRefusal::kNoVoices;
    QTest::newRow("no such file") << "none.vxa" << QByteArray() << "No such file or directory";
}

void TestDocumentFiles::openRefusalsChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    DocRig r;
    const QString path = r.path(name);
    if (bytes == "own" || bytes == "cut") {
        r.front.SetVoiceName(0, 0, QStringLiteral("IN FILE"));
        QVERIFY(r.front.saveFile(path));
        if (bytes == "cut")
            QVERIFY(QFile::resize(path, 1000));
        r.front.SetVoiceName(0, 0, QStringLiteral("CONSOLE"));
    } else if (!bytes.isEmpty()) {
        QVERIFY(writeBytes(path, bytes));
    }
    const QString current = r.path(QStringLiteral("current.vxa"));
    r.doc->setCurrentFileName(current);
    const QByteArray library = r.library();
    QSignalSpy opened(r.doc, &QuarnIMemAPIQObject::voiceLibraryOpened);

    r.doc->fileOpen(path, false);

    QCOMPARE(r.shown(),
             QStringList {kOpenError
                          + (cause.isEmpty() ? QString() : QLatin1Char('\n') + path + ": " + cause)});
    QCOMPARE(r.library(), library);
    QVERIFY(!r.doc->isVoiceLibraryDirty());
    QCOMPARE(r.doc->getCurrentFileName(), current);
    QCOMPARE(opened.size(), 0);
}

void TestDocumentFiles::failedOpenAfterNoKeepsTheLibraryModified_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: a folder of the name, which cannot be read
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("cause"); // the message's second line after the path
    QTest::newRow("damaged") << QByteArray(4096, '\x7f') << true << OpenRefusal::kNoVoices;
    QTest::newRow("empty") << QByteArray() << true << OpenRefusal::kEmpty;
    QTest::newRow("unreadable") << QByteArray() << false << "Is a directory";
}

// No to the save prompt lets the Open replace the library; when the Open fails the library was
// not replaced, so it is still modified and the next New asks again.
void TestDocumentFiles::failedOpenAfterNoKeepsTheLibraryModified()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, file);
    QFETCH(QString, cause);
    DocRig r;
    const QString current = r.path(QStringLiteral("lib1.vxa"));
    QVERIFY(r.front.saveFile(current));
    r.doc->setCurrentFileName(current);
    r.front.SetVoiceName(0, 0, QStringLiteral("RECEIVED"));
    r.doc->setVoiceLibraryDirty(true);
    const QByteArray library = r.library();
    const QString damaged = r.path(QStringLiteral("damaged.vxa"));
    if (file)
        QVERIFY(writeBytes(damaged, bytes));
    else
        QVERIFY(QDir().mkpath(damaged));
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);

    const QString openError =
        kOpenError + (cause.isEmpty() ? QString() : QLatin1Char('\n') + damaged + ": " + cause);
    r.dialogs.answers << QMessageBox::No;
    r.doc->fileOpen(damaged, false);
    QCOMPARE(r.shown(), (QStringList {kSavePrompt, openError}));
    QCOMPARE(r.library(), library);
    QVERIFY(r.doc->isVoiceLibraryDirty());
    QCOMPARE(r.doc->getCurrentFileName(), current);

    // New asks; Cancel keeps the received voices.
    r.dialogs.answers << QMessageBox::Cancel;
    r.doc->fileNew();
    QCOMPARE(r.shown(), (QStringList {kSavePrompt, openError, kSavePrompt}));
    QCOMPARE(newDoc.size(), 0);
    QCOMPARE(r.library(), library);
    QVERIFY(r.doc->isVoiceLibraryDirty());

    // No, and the New replaces the library: only now is it unmodified.
    r.dialogs.answers << QMessageBox::No;
    r.doc->fileNew();
    QCOMPARE(newDoc.size(), 1);
    QVERIFY(r.name(0, 0) != QStringLiteral("RECEIVED"));
    QVERIFY(!r.doc->isVoiceLibraryDirty());
    QCOMPARE(r.doc->getCurrentFileName(), QString());
}

void TestDocumentFiles::save_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("cause"); // a failed save's second line, after the file's path
    QTest::newRow("name with two dots") << "My.Lib.vxa" << true << "";
    QTest::newRow("dotted name without extension") << "v1.2" << true << "";
    QTest::newRow("folder missing") << "missing/lib.vxa" << false << "No such file or directory";
}

void TestDocumentFiles::save()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    QFETCH(QString, cause);
    DocRig r;
    const QString previous = r.path(QStringLiteral("previous.vxa"));
    r.doc->setCurrentFileName(previous);
    r.doc->setVoiceLibraryDirty(true);
    QSignalSpy savedSignal(r.doc, &QuarnIMemAPIQObject::voiceLibrarySaved);
    const QString path = r.path(name);

    r.doc->fileSave(path);

    QCOMPARE(r.shown(),
             saved ? QStringList()
                   : QStringList {kSaveError + QLatin1Char('\n') + path + QStringLiteral(": ")
                                  + cause});
    QCOMPARE(QFileInfo(path).size(), saved ? qint64(kImageSize) : qint64(0));
    QCOMPARE(savedSignal.size(), saved ? 1 : 0);
    QCOMPARE(r.doc->isVoiceLibraryDirty(), !saved);
    // The next save writes the same file.
    QCOMPARE(r.doc->getCurrentFileName(), saved ? path : previous);
    QCOMPARE(r.doc->currentFileWasOpenedOrSaved(), saved);
    if (saved) {
        FSSpec spec;
        FInfo info;
        QCOMPARE(qt_mac_create_fsspec(path, &spec), noErr);
        if (FSpGetFInfo(&spec, &info) == noErr) {
            QCOMPARE(info.fdType, OSType(0x5658415F));    // "VXA_"
            QCOMPARE(info.fdCreator, OSType(0x214B5137)); // "!KQ7"
        }
    }
}

// After a failed save the New the prompt left pending still runs: the library is still dirty,
// so it asks again.
void TestDocumentFiles::failedSaveRunsThePendingActionWhichPromptsAgain()
{
    DocRig r;
    r.doc->setVoiceLibraryDirty(true);
    const QString unwritable = r.path(QStringLiteral("missing/lib.vxa"));
    r.services.onOpen = [&r, unwritable](const QUuid&, int) { r.doc->fileSave(unwritable); };
    r.dialogs.answers << QMessageBox::Yes << QMessageBox::Cancel;
    QSignalSpy newDoc(r.doc, &QuarnIMemAPIQObject::newDoc);

    r.doc->fileNew();

    const QString saveError =
        kSaveError + QLatin1Char('\n') + unwritable + QStringLiteral(": No such file or directory");
    QCOMPARE(r.shown(), (QStringList {kSavePrompt, saveError, kSavePrompt}));
    QCOMPARE(r.services.opened.size(), 1);
    QCOMPARE(newDoc.size(), 0);
    QVERIFY(r.doc->isVoiceLibraryDirty());
    QCOMPARE(r.doc->pendingFileAction(), QuarnIMemAPIQObject::kNothing);
}

QTEST_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"
