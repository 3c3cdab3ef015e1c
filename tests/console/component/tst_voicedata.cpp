// The console's voice data operations on the installed definition set: banks and names, the
// edit buffer loaded and stored, compare mode, monitor voice, MIDI suppression, moves, import
// files of this and an earlier format, expansion boards and the native-parameter dialogs.

#include "appserver.h"
#include "consolerig.h"
#include "countingproxy.h"
#include "converterfixture.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "libraryfile.h"
#include "moduleguids.h"
#include "openrefusals.h"
#include "nativeparamshelper.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "synthmemory.h"
#include "vxdtovxaconverter.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// 40 70 00: the first name character of the normal voice in the edit buffer.
int editBufferNameCharacter(IMemAPI& api) { return api.MAPI_getIndParam(0x40, 0, 0x70, false, nullptr); }

// Members are initialised in this order after the ConsoleRig base, which supplies the console used
// by document, memory and data. A failed dynamic_cast leaves data null, which the first test
// checks.
struct VoiceRig : ConsoleRig {
    FakeClientServices services;
    QuarnIMemAPIQObject* document = console->qself();
    CSynthMemory& memory = *console->synthMemory();
    IQuarnVoiceData* data = dynamic_cast<IQuarnVoiceData*>(console->MAPI_qself());
    // Connects the console to the rig's port and the fake services, where tests read what was sent
    // (port.messages) and which editors were opened (services.opened).
    VoiceRig() { console->MAPI_associate(&port, &prefs, 0, &services); }
};

// The project's body as the shell saves it, and the first name character of the edit buffer that
// a new console loads from it.
QByteArray saveProject(IMemAPI& api)
{
    // The stream writes straight into body, so body is complete once the save returns. A failed
    // save gives an empty array.
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // The stream version fixes how Qt types are encoded, so loadedNameCharacter has to set the
    // same one.
    out.setVersion(QDataStream::Qt_3_3);
    return api.MAPI_saveViaStream(out) == KtResult::Ok ? body : QByteArray();
}

int loadedNameCharacter(ConsoleRig& next, const QByteArray& body)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_3_3);
    // -1 marks a failed load. The tests expect the code of a letter, so it cannot pass for a good
    // result.
    if (next.api()->MAPI_loadViaStream(in) != KtResult::Ok)
        return -1;
    return editBufferNameCharacter(*next.api());
}

// Stored voice 0 2 named "Stored" in the edit buffer, edited to "E...", and compare mode on: the
// edit buffer holds the stored voice, the edits wait in the compare cache.
void compareAnEditedVoice(VoiceRig& rig)
{
    // The name has to be set before the load, because the load copies the voice as it is at that
    // moment. The edit comes after it and changes the buffer only, giving "Etored".
    rig.data->setVoiceName(0, 2, QStringLiteral("Stored"));
    QVERIFY(rig.data->loadToEditBuffer(0, 2, false));
    rig.api()->MAPI_setIndParam(0x40, 0, 0x70, 'E', ~0u, IMemAPI::ePostMarkSendDirty);
    rig.data->setCompareMode(true);
    // A failing QVERIFY leaves only this helper. The failure is recorded, but the calling test
    // runs on.
    QVERIFY(rig.data->compareMode());
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('S'));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when the QFile goes out of scope
    // at the return.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestVoiceData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gets the application server instance once on the main thread, before a test builds its rig.
    void initTestCase() { CAppServer::Instance(); }

    void reachedThroughTheDocumentObject();
    void bankQueries();
    void displayBanksAndVoiceNames();
    void loadToEditBufferCopiesAndAnnounces();
    void loadToEditBufferWithAuditionOpensTheMonitorAction();
    void loadToEditBufferOfAMissingVoiceChangesNothing();
    void storeEditBuffer();
    void compareModeShowsTheStoredVoiceAndRestoresTheEdits();
    void compareModeAlreadyOnOnlyAnnounces();
    void comparedVoiceWrittenOverKeepsTheEdits();
    void whatEndsComparingKeepsTheEdits_data();
    void whatEndsComparingKeepsTheEdits();
    void aProjectSavedWhileCompareModeSwitchesHoldsTheEdits();
    void editBufferVoice();
    void monitorVoiceRemembersTheTriple();
    void suppressMIDICounts();
    void moveVoices();
    void importFileOfThisFormat();
    void importFileOfTheFirstEditorCompletesItsBanks();
    void importFileRefusals_data();
    void importFileRefusals();
    void writesOutsideTheEditableVoicesAreRefused_data();
    void writesOutsideTheEditableVoicesAreRefused();
    void expansionBoards();
    void nativeParameterDialogs();
    void nativeParameterDialogDeletedWithoutTelling();
};

void TestVoiceData::reachedThroughTheDocumentObject()
{
    VoiceRig rig;
    QVERIFY(rig.data);
    // Compared as void pointers so that the addresses themselves must match: both routes have to
    // end at the same IQuarnVoiceData sub-object.
    QCOMPARE(static_cast<void*>(rig.data), static_cast<void*>(static_cast<IQuarnVoiceData*>(rig.document)));
}

void TestVoiceData::bankQueries()
{
    VoiceRig rig;
    // Positions outside the list, here -1 and 99, give a null name; the type of a bank that does
    // not exist is -1.
    QVERIFY(rig.data->bankName(-1).isNull());
    QCOMPARE(rig.data->bankType(-1), -1);
    QCOMPARE(rig.data->bankName(2), QStringLiteral("Drum User"));
    QCOMPARE(rig.data->bankType(2), 1);
    QVERIFY(rig.data->bankName(99).isNull());
    QVERIFY(rig.data->isBankEditable(0));
    QVERIFY(!rig.data->isBankEditable(7));
    QCOMPARE(rig.data->shortBankName(63, 9), QStringLiteral("PU3"));
    QVERIFY(rig.data->shortBankName(5, 5).isNull());
    // This call has no import file, only a null handle, and still gets a name for an editable
    // bank.
    QCOMPARE(rig.data->importBankName(nullptr, 1), QStringLiteral("Normal User 2"));
    QVERIFY(rig.data->importBankName(nullptr, 8).isNull()); // presets are not editable
    QCOMPARE(rig.data->importBankType(nullptr, 8), -1);
}

void TestVoiceData::displayBanksAndVoiceNames()
{
    VoiceRig rig;
    short tableId = -1, msb = -1, lsb = -1;
    // The first argument is a position in the list, and the other three are outputs: position 2 is
    // the drum bank with table id 2 at 63, 2.
    QCOMPARE(rig.data->nthDisplayBank(2, tableId, msb, lsb), QStringLiteral("Drum User"));
    QCOMPARE(tableId, short(2));
    QCOMPARE(msb, short(63));
    QCOMPARE(lsb, short(2));
    QVERIFY(rig.data->nthDisplayBank(13, tableId, msb, lsb).isNull());
    // A miss resets the outputs. They held 2, 63 and 2 from the call before, and their sum drops
    // from 67 to 0.
    QCOMPARE(tableId + msb + lsb, 0);

    rig.data->setVoiceName(1, 4, QStringLiteral("Brass"));
    QString category = QStringLiteral("untouched");
    QCOMPARE(rig.data->voiceNameCategory(1, 4, category), QStringLiteral("Brass"));
    // Voices count from 0 but are shown from 1, so voice 4 has the number 5.
    QCOMPARE(rig.data->voiceName(1, 4), QStringLiteral("  5 -- Brass "));
    QVERIFY(rig.data->voiceName(1, 128).isNull());
    QVERIFY(rig.data->voiceNameCategory(1, 128, category).isNull());
    // A refused lookup also clears the category, which held a value from the calls before.
    QVERIFY(category.isNull());
    // By bank select: "Normal User 2" is 63, 1.
    QCOMPARE(rig.data->voiceNameAndCategory(63, 1, 4, category), QStringLiteral("Brass"));
    QVERIFY(rig.data->voiceNameAndCategory(5, 5, 4, category).isNull());
}

void TestVoiceData::loadToEditBufferCopiesAndAnnounces()
{
    VoiceRig rig;
    rig.data->setVoiceName(1, 4, QStringLiteral("Brass"));
    rig.document->dirty(true);
    // Compare mode is switched on in the memory itself and before the spies exist, so the signals
    // counted below come from the load alone.
    rig.memory.setCompareMode(true);
    QSignalSpy loaded(rig.document, &QuarnIMemAPIQObject::editBufferLoaded);
    QSignalSpy compare(rig.document, &QuarnIMemAPIQObject::enterCompareMode);
    QSignalSpy dirty(rig.document, &QuarnIMemAPIQObject::onDirty);
    QVERIFY(rig.data->loadToEditBuffer(1, 4, false));
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('B'));
    QCOMPARE(loaded.size(), 2); // flush's -1, -1, then the voice
    QCOMPARE(loaded.last().at(0).value<short>(), short(1));
    QCOMPARE(loaded.last().at(1).value<short>(), short(4));
    QCOMPARE(compare.size(), 1);
    QCOMPARE(compare.last().at(0).toBool(), false);
    QCOMPARE(dirty.size(), 1);
    // The load replaces the edits and leaves compare mode, so both marks are off afterwards.
    QVERIFY(!rig.data->isEditBufferDirty());
    QVERIFY(!rig.data->compareMode());
    // The load was asked for without audition, so no monitor action is opened.
    QVERIFY(rig.services.opened.isEmpty());
}

void TestVoiceData::loadToEditBufferWithAuditionOpensTheMonitorAction()
{
    VoiceRig rig;
    // Another voice is made the monitor voice first, so the return to the edit buffer (-1, 0) can
    // be seen below.
    rig.data->setMonitorVoice(3, 3, nullptr, true);
    QVERIFY(rig.data->loadToEditBuffer(0, 1, true));
    QCOMPARE(rig.services.opened.size(), 1);
    QCOMPARE(rig.services.opened.first().module, VoiceLibraryModule::guid);
    QCOMPARE(rig.services.opened.first().id, 3);
    int category = 0, voice = 0;
    // Starts as a non-null pointer, so the null found at the end must have been written by
    // getMonitorVoice.
    void* handle = &rig;
    rig.data->getMonitorVoice(category, voice, handle);
    QCOMPARE(category, -1);
    QCOMPARE(voice, 0);
    QVERIFY(!handle);
}

void TestVoiceData::loadToEditBufferOfAMissingVoiceChangesNothing()
{
    VoiceRig rig;
    QSignalSpy loaded(rig.document, &QuarnIMemAPIQObject::editBufferLoaded);
    const int before = editBufferNameCharacter(*rig.api());
    // Audition is asked for here, yet the monitor action must not open when there is no voice to
    // play.
    QVERIFY(!rig.data->loadToEditBuffer(99, 0, true));
    // Voices in this bank run from 0 to 127, so 128 is the first one missing.
    QVERIFY(!rig.data->loadToEditBuffer(0, 128, false));
    QVERIFY(loaded.isEmpty());
    QVERIFY(rig.services.opened.isEmpty());
    QCOMPARE(editBufferNameCharacter(*rig.api()), before);
}

void TestVoiceData::storeEditBuffer()
{
    VoiceRig rig;
    QVERIFY(rig.data->loadToEditBuffer(0, 0, false));
    rig.api()->MAPI_setIndParam(0x40, 0, 0x70, 'Q', ~0u, IMemAPI::ePostMarkSendDirty);
    QVERIFY(rig.data->isEditBufferDirty());
    // The spies are made after the edit, so they count only the signals of the store.
    QSignalSpy stored(rig.document, &QuarnIMemAPIQObject::voiceStored);
    QSignalSpy dirty(rig.document, &QuarnIMemAPIQObject::onDirty);
    QVERIFY(rig.data->storeEditBuffer(0, 9));
    QCOMPARE(stored.size(), 1);
    // Argument 1 of the signal is the voice.
    QCOMPARE(stored.first().at(1).toInt(), 9);
    QVERIFY(!rig.data->isEditBufferDirty());
    // The windows learn the cleared mark, so that the next change shows it again.
    QCOMPARE(dirty.size(), 1);
    QCOMPARE(dirty.first().at(0).toBool(), false);
    // Storing moves the unsaved state from the edit buffer to the library, and the document stays
    // dirty until it is saved.
    QVERIFY(rig.data->isVoiceLibraryDirty());
    QVERIFY(rig.data->isDocDirty());
    QString category;
    // The name is read back from the library, which shows that the edited buffer reached voice 9.
    QVERIFY(rig.data->voiceNameCategory(0, 9, category).startsWith(QLatin1Char('Q')));
    QVERIFY(!rig.data->storeEditBuffer(0, 128));
    QVERIFY(!rig.data->storeEditBuffer(99, 0));
}

void TestVoiceData::compareModeShowsTheStoredVoiceAndRestoresTheEdits()
{
    VoiceRig rig;
    rig.data->setVoiceName(0, 2, QStringLiteral("Stored"));
    QVERIFY(rig.data->loadToEditBuffer(0, 2, false));
    rig.api()->MAPI_setIndParam(0x40, 0, 0x70, 'E', ~0u, IMemAPI::ePostMarkSendDirty);
    QSignalSpy compare(rig.document, &QuarnIMemAPIQObject::enterCompareMode);
    QSignalSpy loaded(rig.document, &QuarnIMemAPIQObject::editBufferLoaded);

    rig.data->setCompareMode(true);
    QVERIFY(rig.data->compareMode());
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('S'));
    // Each switch opens an editor of the dialogs add-on: 36 when compare mode goes on, 34 when it
    // goes off.
    QCOMPARE(rig.services.opened.last().module, DialogsModule::guid);
    QCOMPARE(rig.services.opened.last().id, 36);
    // Controls are disabled in compare mode.
    bool visible = false, enabled = true;
    rig.api()->MAPI_getIndParamEditState(0x40, 0, 0x70, visible, enabled);
    QVERIFY(!enabled);

    rig.data->setCompareMode(false);
    QVERIFY(!rig.data->compareMode());
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('E'));
    QCOMPARE(rig.services.opened.last().id, 34);
    QCOMPARE(compare.size(), 2);
    // One announcement for each switch. The one for leaving carries -2 as its category, which
    // tells the restored edits from a voice loaded out of a bank.
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.last().at(0).value<short>(), short(-2));
}

void TestVoiceData::compareModeAlreadyOnOnlyAnnounces()
{
    VoiceRig rig;
    QVERIFY(rig.data->loadToEditBuffer(0, 2, false));
    rig.data->setCompareMode(true);
    // The first switch has already opened an editor, so the count is taken here and must not grow.
    const int opened = int(rig.services.opened.size());
    QSignalSpy compare(rig.document, &QuarnIMemAPIQObject::enterCompareMode);
    QSignalSpy loaded(rig.document, &QuarnIMemAPIQObject::editBufferLoaded);
    rig.data->setCompareMode(true);
    QCOMPARE(compare.size(), 1);
    QVERIFY(compare.first().at(0).toBool());
    // Switching on twice must not load again: the buffer now holds the stored voice, and caching
    // it a second time would lose the edits.
    QVERIFY(loaded.isEmpty());
    QCOMPARE(int(rig.services.opened.size()), opened);
}

// While comparing, the stored version is written over by a paste: it is no stored version any
// more, and leaving compare mode still brings the edits back.
void TestVoiceData::comparedVoiceWrittenOverKeepsTheEdits()
{
    VoiceRig rig;
    rig.data->setVoiceName(0, 2, QStringLiteral("Stored"));
    rig.data->setVoiceName(0, 7, QStringLiteral("Other"));
    QVERIFY(rig.data->loadToEditBuffer(0, 2, false));
    rig.api()->MAPI_setIndParam(0x40, 0, 0x70, 'E', ~0u, IMemAPI::ePostMarkSendDirty);
    rig.data->setCompareMode(true);
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('S'));

    QByteArray block;
    // The arguments are the bank and the first and last voice, so 7, 7 fetches a single voice as a
    // block.
    QVERIFY(rig.data->getVoiceData(0, 7, 7, block));
    QVERIFY(rig.data->setVoiceData(0, 2, block));
    rig.data->setCompareMode(false);
    QVERIFY(!rig.data->compareMode());
    // The edits come back from the compare cache and not from voice 0 2, which now holds "Other".
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('E'));
    short category = -1, voice = -1;
    bool notStored = false;
    rig.data->getEditBufferVoice(category, voice, notStored);
    // Voice 0 2 no longer holds what the buffer was loaded from, so the buffer counts as not
    // stored.
    QVERIFY(notStored);
}

void TestVoiceData::whatEndsComparingKeepsTheEdits_data()
{
    QTest::addColumn<QString>("end");
    // The second column is matched by its exact text in the test, and a leading "save" picks the
    // branch for saved projects.
    QTest::newRow("the project saved (the session ends)") << "save";
    QTest::newRow("the project saved from a host thread") << "save on a host thread";
    QTest::newRow("File > New, its save question cancelled") << "new";
    QTest::newRow("a library file opened, its save question cancelled") << "open";
}

// A project saved while comparing holds the edited voice and the session goes on comparing
// (the instrument still holds the compared voice the window shows). A New or Open while
// comparing first leaves compare mode as COMPARE off does: the edited voice is back in the edit
// buffer and sent (the dialogs add-on's editor 34), so a cancelled New or Open leaves it in
// place with the instrument on it, and the windows are told.
void TestVoiceData::whatEndsComparingKeepsTheEdits()
{
    QFETCH(QString, end);
    // Declared before the rig and so destroyed after it: the fake boxes stay in place for as long
    // as the rig lives.
    FakeDialogs boxes;
    VoiceRig rig;
    compareAnEditedVoice(rig);
    // Taken after compare mode has opened its own editor, so later checks see only what the ending
    // action adds.
    const int opened = int(rig.services.opened.size());
    QSignalSpy compare(rig.document, &QuarnIMemAPIQObject::enterCompareMode);
    const bool saved = end.startsWith(QLatin1String("save"));
    QByteArray project;
    if (end == QLatin1String("save")) {
        project = saveProject(*rig.api());
    } else if (end == QLatin1String("save on a host thread")) {
        // The thread is joined at once, so nothing overlaps here. The row is about the save
        // running off the GUI thread; a true overlap is tested separately below.
        std::thread host([&] { project = saveProject(*rig.api()); });
        host.join();
    } else {
        // A dirty library makes New and Open ask whether to save. The queued Cancel answers that
        // question, so the named file is never needed.
        rig.data->setVoiceLibraryDirty(true);
        boxes.answers << QMessageBox::Cancel;
        if (end == QLatin1String("new"))
            rig.document->fileNew();
        else
            rig.document->fileOpen(QStringLiteral("/nonexistent/other.vxa"), false);
        QCOMPARE(boxes.messages.size(), 1); // the save question
    }
    // Delivers signals queued from the other thread before the spy and the opened list are read.
    QCoreApplication::processEvents();
    if (saved) {
        QCOMPARE(int(rig.services.opened.size()), opened); // nothing sent
        // A separate console loads the project, so the character can only come from the saved
        // bytes.
        ConsoleRig next;
        QCOMPARE(loadedNameCharacter(next, project), int('E'));
        // Saving must not disturb the session: compare mode stays on, the compared voice stays in
        // the buffer and no signal is sent.
        QVERIFY(rig.data->compareMode());
        QCOMPARE(editBufferNameCharacter(*rig.api()), int('S'));
        QVERIFY(compare.isEmpty());
        // COMPARE off still brings the edits back.
        rig.data->setCompareMode(false);
        QCOMPARE(editBufferNameCharacter(*rig.api()), int('E'));
        return;
    }
    QCOMPARE(int(rig.services.opened.size()), opened + 1);
    QCOMPARE(rig.services.opened.last().id, 34); // the edit buffer sent back
    QVERIFY(!rig.data->compareMode());
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('E'));
    QCOMPARE(compare.size(), 1);
    QCOMPARE(compare.first().at(0).toBool(), false);
    // COMPARE off later changes nothing more: the compare cache is not put back again.
    rig.api()->MAPI_setIndParam(0x40, 0, 0x70, 'F', ~0u, IMemAPI::ePostMarkSendDirty);
    rig.data->setCompareMode(false);
    QCOMPARE(editBufferNameCharacter(*rig.api()), int('F'));
}

// A host saves its project on a thread of its own while the person switches compare mode on the
// GUI thread: every project saved holds the edited voice, never the compared one.
void TestVoiceData::aProjectSavedWhileCompareModeSwitchesHoldsTheEdits()
{
    constexpr int kSaves = 40;
    VoiceRig rig;
    compareAnEditedVoice(rig);
    // This flag is the only thing both threads touch at the same time in the test itself, hence
    // atomic. The list of projects belongs to the host thread until the join.
    std::atomic<bool> saving{true};
    QList<QByteArray> projects;
    std::thread host([&] {
        for (int i = 0; i < kSaves; ++i)
            projects.append(saveProject(*rig.api()));
        saving = false;
    });
    // Compare mode is on at the start, so the first pass switches it off. The switching goes on
    // for as long as the host thread is saving.
    while (saving) {
        rig.data->setCompareMode(!rig.data->compareMode());
        QCoreApplication::processEvents();
    }
    // The join has to come before projects is read, as the list has no lock of its own.
    host.join();
    QCOMPARE(int(projects.size()), kSaves);
    // One console loads the saved projects one after another. A load that failed would give -1 and
    // not the character left by the one before.
    ConsoleRig next;
    for (const QByteArray& project : projects)
        QCOMPARE(loadedNameCharacter(next, project), int('E'));
}

void TestVoiceData::editBufferVoice()
{
    VoiceRig rig;
    short category = -1, voice = -1;
    bool notStored = false;
    rig.data->getEditBufferVoice(category, voice, notStored);
    // A new session answers category 0, voice 0 together with notStored. The pair alone looks like
    // a real voice, so callers have to look at the flag first.
    QVERIFY(notStored);
    QCOMPARE(category + voice, 0);
    QVERIFY(rig.data->loadToEditBuffer(1, 5, false));
    rig.data->getEditBufferVoice(category, voice, notStored);
    QVERIFY(!notStored);
    QCOMPARE(category, short(1));
    QCOMPARE(voice, short(5));
    QSignalSpy keys(rig.document, &QuarnIMemAPIQObject::signalDrumKeyNoteChange);
    rig.data->setCurrDrumKeyChannel(36);
    // The drum key is only remembered and announced, once for this change.
    QCOMPARE(rig.data->getCurrDrumKeyChannel(), 36);
    QCOMPARE(keys.size(), 1);
}

void TestVoiceData::monitorVoiceRemembersTheTriple()
{
    VoiceRig rig;
    int category = 0, voice = 0;
    void* handle = &rig;
    rig.data->getMonitorVoice(category, voice, handle);
    // The rig's instrument holds the edit buffer, the monitor voice (-1, 0).
    QCOMPARE(category, -1);
    QCOMPARE(voice, 0);
    QVERIFY(!handle);
    QVERIFY(rig.data->setMonitorVoice(1, 2, nullptr, false));
    // Setting the same triple again answers false, as nothing changed. With the audition flag, as
    // in the next call, the same triple answers true.
    QVERIFY(!rig.data->setMonitorVoice(1, 2, nullptr, false));
    QVERIFY(rig.data->setMonitorVoice(1, 2, nullptr, true));
    // Back from the audition once; outside one the edit buffer is not made the monitor voice.
    QVERIFY(rig.data->setMonitorVoice(-1, 0, nullptr, false));
    QVERIFY(!rig.data->setMonitorVoice(-1, 0, nullptr, false));
    rig.data->setMonitorMode(true);
    QVERIFY(rig.data->monitorMode());
}

void TestVoiceData::suppressMIDICounts()
{
    VoiceRig rig;
    // The calls below pass different values, so each write is a real change to the parameter.
    const auto write = [&rig](int value) {
        rig.api()->MAPI_setIndParam(0x40, 2, 0x07, value, ~0u, IMemAPI::ePostMarkSendDirty);
    };
    rig.data->suppressMIDI(true);
    rig.data->suppressMIDI(true);
    // Two calls on and one off leave the count at 1, so the next write must not reach the port.
    rig.data->suppressMIDI(false);
    write(0x41);
    QVERIFY(rig.port.messages.isEmpty());
    rig.data->suppressMIDI(false);
    write(0x42);
    // The session's first change goes out after the edit buffer whole.
    QVERIFY(!rig.port.messages.isEmpty());
    // The first message after suppression brings the whole edit buffer along, so the exact count
    // is taken only from here on.
    const qsizetype sent = rig.port.messages.size();
    // Below zero the controller is not told: the next "on" brings the count back to 0.
    rig.data->suppressMIDI(false);
    // One "off" too many followed by one "on" leaves suppression inactive, so the next write goes
    // out as a single message.
    rig.data->suppressMIDI(true);
    write(0x43);
    QCOMPARE(rig.port.messages.size(), sent + 1);
}

void TestVoiceData::moveVoices()
{
    VoiceRig rig;
    for (short voice = 0; voice < 3; ++voice)
        rig.data->setVoiceName(0, voice, QString(QChar('A' + voice)));
    TCountingProxy observer;
    // The observer watches a parameter that is no part of the moved voices, and it is still called
    // once for the whole move.
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(0x40, 2, 0x07), nullptr);
    // Moves voice 0 to the place before voice 3: A, B, C becomes B, C, A, so A ends at voice 2.
    QVERIFY(rig.data->moveVoices(0, 0, 0, 3));
    QString category;
    QCOMPARE(rig.data->voiceNameCategory(0, 2, category), QStringLiteral("A"));
    QCOMPARE(observer.calls, 1);
    // The target 126 lies inside the moved range 120 to 127. The move is refused and the observer
    // is not called again.
    QVERIFY(!rig.data->moveVoices(0, 120, 127, 126));
    QCOMPARE(observer.calls, 1);
}

void TestVoiceData::importFileOfThisFormat()
{
    VoiceRig rig;
    QTemporaryDir dir;
    rig.data->setVoiceName(2, 5, QStringLiteral("KitFile"));
    const QString path = dir.filePath(QStringLiteral("lib.vxa"));
    QVERIFY(rig.memory.saveFile(path));
    // Renamed after the save, so that the file and the library differ and a name read from the
    // wrong one is noticed.
    rig.data->setVoiceName(2, 5, QStringLiteral("Console"));

    void* handle = rig.data->loadImportFile(path);
    QVERIFY(handle);
    QCOMPARE(rig.data->importVoiceName(handle, 2, 5).trimmed(), QStringLiteral("KitFile"));
    // The drum bank has 32 voices, 0 to 31, so 32 is the first one missing, in the file as in the
    // library.
    QVERIFY(rig.data->importVoiceName(handle, 2, 32).isNull());
    TCountingProxy observer;
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(0x40, 2, 0x07), nullptr);
    // Copies voice 5 of the file's bank 2 to voice 7 of the library's bank 2. With the last
    // argument true, the observer is called once.
    QVERIFY(rig.data->copyToMainVoices(handle, 2, 5, 2, 7, true));
    QCOMPARE(observer.calls, 1);
    QString category;
    QCOMPARE(rig.data->voiceNameCategory(2, 7, category), QStringLiteral("KitFile"));
    QVERIFY(!rig.data->copyToMainVoices(handle, 2, 32, 2, 7, false));
    QVERIFY(!rig.data->copyToMainVoices(nullptr, 2, 5, 2, 7, false));
    // The handle stays valid until this call, which ends its use. Closing a null handle is
    // accepted and does nothing here.
    rig.data->closeImportFile(handle);
    rig.data->closeImportFile(nullptr);
}

void TestVoiceData::importFileOfTheFirstEditorCompletesItsBanks()
{
    VoiceRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.vxd"));
    // Builds an old-format file of the full size from the converter's reference block, so no
    // sample file is needed.
    QVERIFY(writeFile(path, ConverterFixture::file(CVXDToVXAConverter::kFileSize,
                                                   CVXDToVXAConverter::referenceBlock())));
    void* handle = rig.data->loadImportFile(path);
    QVERIFY(handle);
    // The handle is a CLibraryFile behind a void pointer. The test casts it to read the raw voice
    // slots, which the interface does not offer.
    auto* file = static_cast<CLibraryFile*>(handle);
    unsigned long size = 0;
    const unsigned char* normalTemplate = rig.memory.GetInitVoiceData(1, size);
    // The second normal bank (none in this format) and drum voices 16 .. 31 are template voices.
    for (const auto& [category, voice] : {std::pair{1, 0}, {1, 127}, {2, 16}, {2, 31}}) {
        int blockList = 0;
        const unsigned char* slot = file->GetVoiceAddress(short(category), short(voice), blockList);
        QVERIFY(slot);
        unsigned long templateSize = 0;
        const unsigned char* expected = rig.memory.GetInitVoiceData(category, templateSize);
        // Compares as many bytes as the category's template has, since the size of the slot itself
        // is not known here.
        QVERIFY2(std::memcmp(slot, expected, templateSize) == 0,
                 qPrintable(QStringLiteral("category %1 voice %2").arg(category).arg(voice)));
    }
    // Makes sure the normal template is really there with its 948 bytes; an empty one would let
    // the comparison above pass for nothing.
    QVERIFY(normalTemplate && size == 948);
    rig.data->closeImportFile(handle);
}

void TestVoiceData::importFileRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("cause"); // after the path on the second line
    // The first two rows fail on the file name alone: their content is the same filler as in the
    // last row, which has a known extension and is refused for holding no voices.
    QTest::newRow("later format") << QStringLiteral("x.vxt") << true << OpenRefusal::kName;
    QTest::newRow("unknown extension") << QStringLiteral("x.txt") << true << OpenRefusal::kName;
    // The file is not created, so the cause is the system's own error text.
    QTest::newRow("missing file")
        << QStringLiteral("missing.vxa") << false << QStringLiteral("No such file or directory");
    QTest::newRow("not a library") << QStringLiteral("junk.vxa") << true << OpenRefusal::kNoVoices;
}

void TestVoiceData::importFileRefusals()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, cause);
    VoiceRig rig;
    FakeDialogs dialogs;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create)
        QVERIFY(writeFile(path, QByteArray(1000, 'x')));
    QVERIFY(!rig.data->loadImportFile(path));
    // A refusal shows exactly one box. FakeDialogs records it, so the test does not wait for a
    // person.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().caption, QStringLiteral("KT5/KT7 Editor"));
    // A refused junk.vxa gives "Error opening file" and, on the second line, the path, a colon and
    // the cause. An empty cause would leave the first line alone.
    QCOMPARE(dialogs.messages.first().text,
             QStringLiteral("Error opening file")
                 + (cause.isEmpty() ? QString() : QLatin1Char('\n') + path + ": " + cause));
    QCOMPARE(dialogs.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// A rename reaches only a voice of an editable bank; a copy from an import file only a voice
// that exists. A refused rename changes nothing, a refused copy answers false and changes
// nothing.
void TestVoiceData::writesOutsideTheEditableVoicesAreRefused_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<short>("bank");
    QTest::addColumn<short>("voice");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("rename a user voice") << false << short(1) << short(4) << true;
    // Voice 31 is the last of the drum bank and is accepted, while 32 further down is refused;
    // together they fix the bound.
    QTest::newRow("rename the last drum voice") << false << short(2) << short(31) << true;
    QTest::newRow("rename a preset voice") << false << short(6) << short(0) << false;
    QTest::newRow("rename the drum preset's last voice")
        << false << short(11) << short(63) << false;
    // Bank 13 mirrors the edit buffer. It can be named as a bank, but a rename there must change
    // nothing.
    QTest::newRow("rename the edit-buffer mirror") << false << short(13) << short(0) << false;
    QTest::newRow("rename past a bank's end") << false << short(2) << short(32) << false;
    QTest::newRow("rename a negative voice") << false << short(0) << short(-1) << false;
    QTest::newRow("rename past the last bank") << false << short(16) << short(0) << false;
    QTest::newRow("copy into a user voice") << true << short(2) << short(7) << true;
    QTest::newRow("copy past a bank's end") << true << short(2) << short(32) << false;
    QTest::newRow("copy to a negative voice") << true << short(2) << short(-1) << false;
    QTest::newRow("copy past the last bank") << true << short(16) << short(0) << false;
    QTest::newRow("copy to a negative bank") << true << short(-1) << short(0) << false;
}

void TestVoiceData::writesOutsideTheEditableVoicesAreRefused()
{
    QFETCH(bool, copy);
    QFETCH(short, bank);
    QFETCH(short, voice);
    QFETCH(bool, accepted);
    VoiceRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.vxa"));
    // Voice 5 of bank 2 gets the name both in the file and in the library. No row uses it as its
    // target, so the name found at a target can only come from the write under test.
    rig.data->setVoiceName(2, 5, QStringLiteral("KitFile"));
    QVERIFY(rig.memory.saveFile(path));
    void* handle = rig.data->loadImportFile(path);
    QVERIFY(handle);
    QString category;
    // For a bank or voice that does not exist this name is null, and the last check then expects
    // it to be null still.
    const QString before = rig.data->voiceNameCategory(bank, voice, category);
    if (copy) {
        QCOMPARE(rig.data->copyToMainVoices(handle, 2, 5, bank, voice, false), accepted);
    } else {
        // A rename gives no result, so whether it was refused shows only in the name read back
        // below.
        rig.data->setVoiceName(bank, voice, QStringLiteral("KitFile"));
    }
    rig.data->closeImportFile(handle);
    QCOMPARE(rig.data->voiceNameCategory(bank, voice, category),
             accepted ? QStringLiteral("KitFile") : before);
}

void TestVoiceData::expansionBoards()
{
    VoiceRig rig;
    CPrmCtrl& controller = *rig.memory.controller();
    rig.data->selectPluginBoard(2, true);
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), 2);
    QVERIFY(controller.m_bPlugInBoardCheck);
    rig.data->setPluginBoardCheck(false);
    QVERIFY(!controller.m_bPlugInBoardCheck);
    // Resetting clears the selected board to -1 and turns the board check on again, even though it
    // was switched off just before.
    rig.data->initPluginBoardData();
    QCOMPARE(controller.GetSelectedPlugInBoardNo(), -1);
    QVERIFY(controller.m_bPlugInBoardCheck);
}

void TestVoiceData::nativeParameterDialogs()
{
    VoiceRig rig;
    // Plain widgets stand in for the dialogs. They are declared after the rig, so they are
    // destroyed before it.
    QWidget b1, b2, b3, b4;
    QVERIFY(!rig.data->NP_anyPluginNativeParamsDialogsOpen());
    // Only B2 registered: the call for B5 closes it.
    rig.data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B2"), &b2);
    QVERIFY(rig.data->NP_anyPluginNativeParamsDialogsOpen());
    // B5 is not open, so there is no dialog to keep: the answer is null and B2 is closed through
    // the services.
    QVERIFY(!rig.data->NP_closeAllButOneNativeParamsDialog(QStringLiteral("XPB300-B5"), false,
                                                           &rig.services));
    QCOMPARE(rig.services.closed, QList<QWidget*>{&b2});
    QVERIFY(!rig.data->NP_anyPluginNativeParamsDialogsOpen());
    // B1 and B4: the call for B4 closes B1 (met first) and answers null.
    rig.services.closed.clear();
    rig.data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B1"), &b1);
    rig.data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B4"), &b4);
    // The answer is null although B4 is open, because B1 was met and closed first. B4 stays
    // registered, and the next call finds it alone.
    QVERIFY(!rig.data->NP_closeAllButOneNativeParamsDialog(QStringLiteral("XPB300-B4"), false,
                                                           &rig.services));
    QCOMPARE(rig.services.closed, QList<QWidget*>{&b1});
    // B4 alone for B4: kept and answered; with all it is closed.
    rig.services.closed.clear();
    QCOMPARE(rig.data->NP_closeAllButOneNativeParamsDialog(QStringLiteral("XPB300-B4"), false,
                                                           &rig.services),
             &b4);
    QVERIFY(rig.services.closed.isEmpty());
    // With the flag true even the named dialog is closed.
    rig.data->NP_closeAllButOneNativeParamsDialog(QStringLiteral("XPB300-B4"), true,
                                                  &rig.services);
    QCOMPARE(rig.services.closed, QList<QWidget*>{&b4});
    // An unknown name makes every dialog a candidate; closing a name changes only its slot.
    rig.data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B3"), &b3);
    // A name without a slot changes nothing, so B3 still counts as open.
    rig.data->NP_editorClosing(QStringLiteral("----------"));
    QVERIFY(rig.data->NP_anyPluginNativeParamsDialogsOpen());
    // Names are matched with their case: "xpb300-b3" is unknown although "XPB300-B3" has a slot.
    QCOMPARE(NativeParamsHelper::lookupIndex(QStringLiteral("xpb300-b3")), -1);
    rig.data->NP_editorClosing(QStringLiteral("XPB300-B3"));
    QVERIFY(!rig.data->NP_anyPluginNativeParamsDialogsOpen());
}

void TestVoiceData::nativeParameterDialogDeletedWithoutTelling()
{
    VoiceRig rig;
    // Made on the heap so that the test can delete it while it is still registered.
    auto* dialog = new QWidget;
    rig.data->NP_setCurrentNativeParamsEditor(QStringLiteral("XPB300-B6"), dialog);
    delete dialog; // closed without NP_editorClosing
    // The slot has to notice that its widget is gone. A plain pointer would still be set here and
    // would be passed on to be closed.
    QVERIFY(!rig.data->NP_anyPluginNativeParamsDialogsOpen());
    QVERIFY(!rig.data->NP_closeAllButOneNativeParamsDialog(QStringLiteral("XPB300-B1"), true,
                                                           &rig.services));
    // Even a call that closes everything finds nothing to hand to the services.
    QVERIFY(rig.services.closed.isEmpty());
}

// The tests create QWidget objects, which need a full QApplication; a guiless main would not be
// enough.
QTEST_MAIN(TestVoiceData)
#include "tst_voicedata.moc"
