// The console's document object: every signal and slot the windows connect by name, the
// one-pending gates, the edit-buffer dirty signal from any thread, timers started and stopped
// from other threads, editors closed when the voice type changes, the end of a total recall and
// the edit-voice name notifiers.

#include "appserver.h"
#include "consolerig.h"
#include "countingproxy.h"
#include "documentevents.h"
#include "fakeclientservices.h"
#include "moduleguids.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "simplenotifier.h"
#include "synthmemory.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// A peer with a slot for every signal signature of the document object and a signal for every
// slot signature, so that each can be connected by name.
class Peer : public QObject {
    Q_OBJECT
public Q_SLOTS:
    // The bodies stay empty because the tests check only the answer of the connect calls. What
    // matters here is the parameter list, which has to match the signal it is paired with.
    void none() {}
    void one(int) {}
    void two(int, int) {}
    void three(int, int, int) {}
    void flag(bool) {}
    void text(const QString&) {}
    void textAndType(const QString&, int) {}
    void pair(short, short) {}
Q_SIGNALS:
    // None of these is emitted in the tests. They only lend a signature to the other end of a
    // document slot.
    void sNone();
    void sOne(int);
    void sTwo(int, int);
    void sThree(int, int, int);
    void sFlag(bool);
    void sText(const QString&);
    void sTextFlag(const QString&, bool);
    void sThreeFlags(bool, bool, bool);
};

// Counts the custom events of one type that reach an object, and the thread that handled them.
class EventCounter : public QObject {
public:
    // The counter installs itself as an event filter, so it sees an event when it is delivered,
    // not when it is posted. Qt needs filter and target to live in the same thread, so create it
    // on the GUI thread like the document.
    EventCounter(QObject* target, int type) : m_type(type) { target->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (int(event->type()) == m_type)
            ++count;
        // False passes the event on to the target. With true the document would not get it, and
        // the refresh or recall under test would not happen.
        return false;
    }

private:
    int m_type;
};

// Turns two hex digits into one byte, so "f7" becomes the single byte 0xF7. Expected messages can
// then be written as readable text.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

} // namespace

// Qt Test runs the private slots in order of declaration and feeds each function from the one of
// the same name with _data. The tests that need a console build their own ConsoleRig, so dirty
// flags, gates and timers do not carry over from one test to the next.
class TestDocumentObject : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the application server instance exists before a
    // ConsoleRig is built.
    void initTestCase() { CAppServer::Instance(); }

    void signalsConnectByName_data();
    void signalsConnectByName();
    void slotsConnectByName_data();
    void slotsConnectByName();
    void notifyAllFromWorkersPostsOneEventAtATime();
    void dirtyFromAnotherThreadReachesTheWindows();
    void dirtyOnTheGuiThreadSignalsOnlyChanges();
    void timersStartAndStopFromAnyThread();
    void unknownEventsAreIgnored();
    void editorsOfTheOldVoiceTypeCloseWhenItChanges();
    void recallEndDependsOnWhatWasTransferred_data();
    void recallEndDependsOnWhatWasTransferred();
    void recallEndClosesEditorsAtTheNextUiEventWhileTheToolbarIsClosed();
    void recallEndFromAnotherThreadIsPosted();
    void editVoiceNameNotifiers();
    void editVoiceType_data();
    void editVoiceType();
    void stressWorkersAndTheGuiThreadTogether();
};

void TestDocumentObject::signalsConnectByName_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QByteArray>("slot");
    // SLOT and SIGNAL turn the signature into text with a leading code digit, 1 for a slot and 2
    // for a signal. These texts, digit included, are what the connect calls receive.
    const QByteArray one = SLOT(one(int));
    QTest::newRow("bulkRcvErrorOccurred") << QByteArray(SIGNAL(bulkRcvErrorOccurred(int))) << one;
    QTest::newRow("bulkProgressChanged") << QByteArray(SIGNAL(bulkProgressChanged(int))) << one;
    QTest::newRow("openGuiWindow") << QByteArray(SIGNAL(openGuiWindow(int, int, int)))
                                   << QByteArray(SLOT(three(int, int, int)));
    // This text has no blanks after the commas, unlike openGuiWindow above. The macro keeps that
    // difference, so both spellings have to be accepted.
    QTest::newRow("remoteControlFocus") << QByteArray(SIGNAL(remoteControlFocus(int,int,int)))
                                        << QByteArray(SLOT(three(int, int, int)));
    QTest::newRow("voiceStored") << QByteArray(SIGNAL(voiceStored(int, int)))
                                 << QByteArray(SLOT(two(int, int)));
    QTest::newRow("voiceLibraryModified") << QByteArray(SIGNAL(voiceLibraryModified()))
                                          << QByteArray(SLOT(none()));
    QTest::newRow("documentRestored") << QByteArray(SIGNAL(documentRestored()))
                                      << QByteArray(SLOT(none()));
    QTest::newRow("newDoc") << QByteArray(SIGNAL(newDoc())) << QByteArray(SLOT(none()));
    QTest::newRow("voiceLibraryOpened") << QByteArray(SIGNAL(voiceLibraryOpened()))
                                        << QByteArray(SLOT(none()));
    QTest::newRow("enterCompareMode") << QByteArray(SIGNAL(enterCompareMode(bool)))
                                      << QByteArray(SLOT(flag(bool)));
    QTest::newRow("onDirty") << QByteArray(SIGNAL(onDirty(bool))) << QByteArray(SLOT(flag(bool)));
    QTest::newRow("voiceLibrarySaved") << QByteArray(SIGNAL(voiceLibrarySaved()))
                                       << QByteArray(SLOT(none()));
    QTest::newRow("editVoiceNameChanged")
        << QByteArray(SIGNAL(editVoiceNameChanged(const QString&, int)))
        << QByteArray(SLOT(textAndType(const QString&, int)));
    QTest::newRow("currentFileNameChanged")
        << QByteArray(SIGNAL(currentFileNameChanged(const QString&)))
        << QByteArray(SLOT(text(const QString&)));
    QTest::newRow("editBufferLoaded") << QByteArray(SIGNAL(editBufferLoaded(short, short)))
                                      << QByteArray(SLOT(pair(short, short)));
    QTest::newRow("signalDrumKeyNoteChange") << QByteArray(SIGNAL(signalDrumKeyNoteChange(int)))
                                             << one;
    QTest::newRow("identityReplyChecked") << QByteArray(SIGNAL(identityReplyChecked(int))) << one;
}

void TestDocumentObject::signalsConnectByName()
{
    QFETCH(QByteArray, signal);
    QFETCH(QByteArray, slot);
    ConsoleRig rig;
    Peer peer;
    // The same texts go in twice, first with true and then with false, and both calls have to
    // answer Ok. A name accepted in one direction only would fail the row.
    QCOMPARE(rig.api()->MAPI_signalSlot(signal.constData(), &peer, slot.constData(), true),
             KtResult::Ok);
    QCOMPARE(rig.api()->MAPI_signalSlot(signal.constData(), &peer, slot.constData(), false),
             KtResult::Ok);
}

void TestDocumentObject::slotsConnectByName_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("signal");
    const QByteArray none = SIGNAL(sNone());
    const QByteArray one = SIGNAL(sOne(int));
    const QByteArray three = SIGNAL(sThree(int, int, int));
    // The texts as the add-ons write them, spaces and "const bool" included.
    const struct {
        const char* slot;
        // Rows that write SIGNAL(...) in place bind this reference to a temporary QByteArray.
        // Brace initialization of the aggregate extends its life to that of the array, so the loop
        // below can still read it. Do not fill the rows through a constructor or a container,
        // which would leave the reference dangling.
        const QByteArray& signal;
    } rows[] = {
        {SLOT(requestPresetVoiceBulk()), none},
        {SLOT(requestMultiBulk()), none},
        {SLOT(requestUserVoiceBulk(int)), one},
        {SLOT(sendMultiBulk()), none},
        {SLOT(sendUserVoiceBulk(int)), one},
        {SLOT(bulkTimer()), none},
        {SLOT(stopBulkRequest()), none},
        {SLOT(cancelBulkReceive()), none},
        {SLOT(onRcvIdentityReply()), none},
        {SLOT(identityReplyTimeOut()), none},
        {SLOT(specialBulkRequestTimeOuted()), none},
        {SLOT(onRcvProgressChanged(int)), one},
        {SLOT(onSendProgressChanged(int, int)), SIGNAL(sTwo(int, int))},
        {SLOT(OnRcvErrorOccured(int)), one},
        {SLOT(onRcvBulk()), none},
        {SLOT(getVoiceParameterData()), none},
        {SLOT(resetVoiceParameterData()), none},
        {SLOT(deleteVoiceParameterData()), none},
        {SLOT(fileOpen(const QString&, const bool)), SIGNAL(sTextFlag(const QString&, bool))},
        {SLOT(fileSave(const QString&)), SIGNAL(sText(const QString&))},
        {SLOT(fileNew()), none},
        {SLOT(internalOpenGuiWindow(int, int, int)), three},
        {SLOT(internalRemoteControlFocus(int, int, int)), three},
        {SLOT(dirty(bool)), SIGNAL(sFlag(bool))},
        {SLOT(voiceNameChangedNormal(int)), one},
        {SLOT(voiceNameChangedDrum(int)), one},
        {SLOT(voiceNameChangedPlugin(int)), one},
        {SLOT(updateRemote()), none},
        {SLOT(OnRecallComplete(bool, bool, bool)), SIGNAL(sThreeFlags(bool, bool, bool))},
        {SLOT(internalRemoteControlFocusSlot()), none},
    };
    // The + 1 skips the code digit that SLOT puts first, so "1bulkTimer()" gives a row named
    // "bulkTimer()". The data column keeps the digit, because the call under test gets the full
    // text.
    for (const auto& row : rows)
        QTest::newRow(row.slot + 1) << QByteArray(row.slot) << row.signal;
}

void TestDocumentObject::slotsConnectByName()
{
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, signal);
    ConsoleRig rig;
    Peer peer;
    // The roles are reversed compared with signalsConnectByName: the first text names a slot of
    // the document and the last one a signal of the peer.
    QCOMPARE(rig.api()->MAPI_slotSignal(slot.constData(), &peer, signal.constData(), true),
             KtResult::Ok);
    QCOMPARE(rig.api()->MAPI_slotSignal(slot.constData(), &peer, signal.constData(), false),
             KtResult::Ok);
}

void TestDocumentObject::notifyAllFromWorkersPostsOneEventAtATime()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    EventCounter posted(document, NotifyAllMessage::kType);
    TCountingProxy observer;
    // The observer stands for a window that shows one parameter. Its call count tells whether
    // NotifyAll has really refreshed, while the event counter tells how many events were delivered
    // for it.
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(0x40, 2, 0x07), nullptr);
    // The worker is joined before the GUI thread handles events, so the three calls find the first
    // event still pending. Three calls therefore have to give one event and one refresh.
    std::thread worker([document] {
        for (int i = 0; i < 3; ++i)
            document->NotifyAll();
    });
    worker.join();
    QCOMPARE(observer.calls, 0); // nothing refreshed off the GUI thread
    // Delivers what is queued for the document alone, on this thread and without running the event
    // loop. The counts below are exact because no waiting is involved.
    QCoreApplication::sendPostedEvents(document);
    QCOMPARE(posted.count, 1);
    QCOMPARE(observer.calls, 1);
    // The gate is open again: the next call posts again.
    std::thread again([document] { document->NotifyAll(); });
    again.join();
    QCoreApplication::sendPostedEvents(document);
    QCOMPARE(posted.count, 2);
    QCOMPARE(observer.calls, 2);
}

void TestDocumentObject::dirtyFromAnotherThreadReachesTheWindows()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    // A spy records a signal in the thread that emits it. An empty spy after the join therefore
    // proves that the worker emitted nothing itself.
    QSignalSpy dirtySignals(document, &QuarnIMemAPIQObject::onDirty);
    std::thread worker([document] { document->dirty(true); });
    worker.join();
    // The flag changes at once on the calling thread; only the signal waits for the GUI thread.
    // Code that reads the flag directly can thus be ahead of the windows.
    QVERIFY(document->isEditBufferDirty());
    QVERIFY(dirtySignals.isEmpty()); // not emitted on the worker
    // QTRY_COMPARE runs the event loop until the value fits or its time is up, which gives the
    // posted change a chance to arrive.
    QTRY_COMPARE(dirtySignals.size(), 1);
    QCOMPARE(dirtySignals.at(0).at(0).toBool(), true);
    // A later call on the GUI thread sees the change delivered and adds nothing.
    document->dirty(true);
    QCOMPARE(dirtySignals.size(), 1);
    document->dirty(false);
    QCOMPARE(dirtySignals.size(), 2);
    QCOMPARE(dirtySignals.at(1).at(0).toBool(), false);

    // Changes back and forth before the GUI thread runs: the last signal equals the flag.
    std::thread flicker([document] {
        document->dirty(true);
        document->dirty(false);
        document->dirty(true);
    });
    flicker.join();
    QCoreApplication::processEvents();
    QCOMPARE(dirtySignals.last().at(0).toBool(), document->isEditBufferDirty());
}

void TestDocumentObject::dirtyOnTheGuiThreadSignalsOnlyChanges()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QSignalSpy dirtySignals(document, &QuarnIMemAPIQObject::onDirty);
    // A new document is clean, so this call signals nothing. The next one signals true, the repeat
    // nothing, and setEditBufferDirty(false) signals false, which makes two signals in all.
    document->dirty(false);
    document->dirty(true);
    document->dirty(true);
    document->setEditBufferDirty(false);
    QCOMPARE(dirtySignals.size(), 2);
}

void TestDocumentObject::timersStartAndStopFromAnyThread()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QTimer timer;
    // A QTimer may be started and stopped only in the thread it lives in, here the GUI thread. The
    // call from the worker therefore has to post the request. At 60000 ms the timer will not fire
    // during the test and become inactive on its own.
    std::thread starter([&] { document->startTimer(&timer, 60000); });
    starter.join();
    // Still inactive after the join: the request waits in the document's queue until the events
    // are sent below.
    QVERIFY(!timer.isActive());
    QCoreApplication::sendPostedEvents(document);
    QVERIFY(timer.isActive());
    QVERIFY(timer.isSingleShot());
    std::thread stopper([&] { document->stopTimer(&timer); });
    stopper.join();
    QCoreApplication::sendPostedEvents(document);
    QVERIFY(!timer.isActive());
    // A null timer has to be tolerated by both calls. There is nothing to compare; the test passes
    // by getting beyond these lines.
    document->startTimer(nullptr, 5);
    document->stopTimer(nullptr);
    // On the GUI thread the timer is started directly, so it is active without any event being
    // sent in between. The stop below is just as immediate.
    document->startTimer(&timer, 60000);
    QVERIFY(timer.isActive());
    document->stopTimer(&timer);
    QVERIFY(!timer.isActive());
}

void TestDocumentObject::unknownEventsAreIgnored()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QSignalSpy dirtySignals(document, &QuarnIMemAPIQObject::onDirty);
    // postEvent takes ownership of the event, so it has to come from new and must not be deleted
    // here.
    QCoreApplication::postEvent(document, new QEvent(QEvent::Type(4321)));
    QCoreApplication::sendPostedEvents(document);
    // Event 1234 with -1, -1, -1 marks the edit buffer dirty.
    QCoreApplication::postEvent(document, new WindowOpenMessage(1234, -1, -1, -1));
    QCoreApplication::sendPostedEvents(document);
    // One check covers both events: 4321 must have added no signal and 1234 exactly one.
    QCOMPARE(dirtySignals.size(), 1);
}

void TestDocumentObject::editorsOfTheOldVoiceTypeCloseWhenItChanges()
{
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QuarnIMemAPIQObject* document = rig.console->qself();
    CSynthMemory& memory = *rig.console->synthMemory();
    // The widgets are never shown. They serve as distinct addresses by which the fake services
    // report what was closed.
    QWidget element2, details7, drumKey, lfo4, toolbar;
    // Each entry maps a module guid and an editor number to its open window. The toolbar is listed
    // as well, to prove that it is left open.
    services.openEditors = {
        {{NormalElementModule::guid, NormalElementModule::elementEditor(2)}, &element2},
        {{DetailDialogsModule::guid, DetailDialogsModule::kNormalVoice.reverb}, &details7},
        {{DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor}, &drumKey},
        {{LFOModule::guid, LFOModule::kUserLFOEditor}, &lfo4},
        {{DialogsModule::guid, DialogsModule::kToolbarEditor}, &toolbar}};
    // The first call only records the type.
    memory.controller()->m_editBufferOrigin.kind = 0;
    document->CloseUnwantedEditorWindows();
    QVERIFY(services.closed.isEmpty());
    QCOMPARE(memory.editBufferVoiceType(), 0);
    // The kind is still 0 and 0 is now recorded, so a second call has nothing to close either.
    document->CloseUnwantedEditorWindows();
    QVERIFY(services.closed.isEmpty());
    memory.controller()->m_editBufferOrigin.kind = 1;
    document->CloseUnwantedEditorWindows();
    // Going from 0 to 1 closes the four voice editors, the drum key editor included, in the order
    // given here. The toolbar must not appear in the list.
    QCOMPARE(services.closed, (QList<QWidget*>{&element2, &details7, &drumKey, &lfo4}));
    QCOMPARE(memory.editBufferVoiceType(), 1);
}

void TestDocumentObject::recallEndDependsOnWhatWasTransferred_data()
{
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("banks");
    QTest::addColumn<bool>("editBuffer");
    QTest::newRow("sent only") << true << false << false;
    QTest::newRow("banks received") << false << true << false;
    QTest::newRow("edit buffer received") << false << false << true;
    // A contradictory combination: sent wins over the edit buffer for the signals and the compare
    // mode, but m_dirty still follows the edit buffer flag.
    QTest::newRow("sent, edit buffer said received") << true << false << true;
}

void TestDocumentObject::recallEndDependsOnWhatWasTransferred()
{
    QFETCH(bool, sent);
    QFETCH(bool, banks);
    QFETCH(bool, editBuffer);
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QuarnIMemAPIQObject* document = rig.console->qself();
    // Compare mode and m_dirty start as true so that a change to false can be seen. With the
    // values of a fresh document, some rows would pass even if nothing happened.
    rig.console->synthMemory()->setCompareMode(true);
    document->m_dirty = true;
    QSignalSpy modified(document, &QuarnIMemAPIQObject::voiceLibraryModified);
    QSignalSpy loaded(document, &QuarnIMemAPIQObject::editBufferLoaded);
    QSignalSpy compare(document, &QuarnIMemAPIQObject::enterCompareMode);

    document->OnRecallComplete(sent, banks, editBuffer);
    // This flag ignores sent. The "sent only" row clears it, while "sent, edit buffer said
    // received" leaves it true although no signal is expected there.
    QCOMPARE(document->m_dirty, banks || editBuffer);
    const bool received = !sent;
    QCOMPARE(document->isVoiceLibraryDirty(), received && banks);
    QCOMPARE(modified.size(), received && banks ? 1 : 0);
    QCOMPARE(document->isEditBufferDirty(), received && editBuffer);
    // Only a received edit buffer ends compare mode, with one enterCompareMode signal. In the
    // other three rows the mode set above has to survive.
    QCOMPARE(rig.console->synthMemory()->compareMode(), !(received && editBuffer));
    QCOMPARE(compare.size(), received && editBuffer ? 1 : 0);
    // flush(true) and the end both announce -2, -2.
    QCOMPARE(loaded.size(), received && editBuffer ? 2 : 0);
}

void TestDocumentObject::recallEndClosesEditorsAtTheNextUiEventWhileTheToolbarIsClosed()
{
    ConsoleRig rig;
    FakeClientServices services;
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, &services);
    QuarnIMemAPIQObject* document = rig.console->qself();
    CSynthMemory& memory = *rig.console->synthMemory();
    QWidget element1;
    services.openEditors = {
        {{NormalElementModule::guid, NormalElementModule::elementEditor(1)}, &element1}};
    // The recorded type 0 and the origin kind 1 differ, so closing is due as soon as the recall
    // ends. The toolbar is missing from openEditors, which is what delays it.
    memory.setEditBufferVoiceType(0);
    memory.controller()->m_editBufferOrigin.kind = 1; // the recall brought a drum voice

    document->OnRecallComplete(false, false, true);
    QVERIFY(services.closed.isEmpty());
    // Events 0 and 1 must leave the editor open; only event 2 carries out the delayed closing.
    document->uiEvent(0);
    document->uiEvent(1);
    QVERIFY(services.closed.isEmpty());
    document->uiEvent(2);
    QCOMPARE(services.closed, QList<QWidget*>{&element1});
    // With the toolbar open the editors close at once.
    QWidget toolbar, element3;
    services.openEditors = {
        {{DialogsModule::guid, DialogsModule::kToolbarEditor}, &toolbar},
        {{NormalElementModule::guid, NormalElementModule::elementEditor(3)}, &element3}};
    // The closing above has made 1 the recorded type, so going back to 0 is a change again.
    // Leaving the kind at 1 would give nothing to close.
    memory.controller()->m_editBufferOrigin.kind = 0;
    document->OnRecallComplete(false, false, true);
    // The list of closed windows grows over the whole test, so element1 is still in it from the
    // first recall. The toolbar is open but not closed.
    QCOMPARE(services.closed, (QList<QWidget*>{&element1, &element3}));
}

void TestDocumentObject::recallEndFromAnotherThreadIsPosted()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QSignalSpy modified(document, &QuarnIMemAPIQObject::voiceLibraryModified);
    EventCounter posted(document, RecallCompleted::kType);
    // With banks received, voiceLibraryModified is due once. It must not come from the worker, so
    // the spy stays empty until the posted event is delivered on the GUI thread.
    std::thread worker([document] { document->OnRecallComplete(false, true, false); });
    worker.join();
    QVERIFY(modified.isEmpty());
    QCoreApplication::sendPostedEvents(document);
    QCOMPARE(posted.count, 1);
    QCOMPARE(modified.size(), 1);
}

void TestDocumentObject::editVoiceNameNotifiers()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QVERIFY(document->getEditVoiceName().isNull());
    document->ObserveEditVoiceName();
    // The second call must not add another set of notifiers: the document still has 30 as
    // children, not 60.
    document->ObserveEditVoiceName();
    QCOMPARE(document->findChildren<CSimpleNotifier*>().size(), 30);

    QSignalSpy names(document, &QuarnIMemAPIQObject::editVoiceNameChanged);
    // Only characters that differ from the stored ones are sent. Ten X are written first because
    // no character of "Grand Pian" is an X, so the next name has to send all ten positions. The
    // messages of this preparation are then cleared.
    document->setEditVoiceName(QStringLiteral("XXXXXXXXXX"), 0);
    rig.port.messages.clear();
    // The name has twelve characters; the last two, "o!", are cut off.
    document->setEditVoiceName(QStringLiteral("Grand Piano!"), 0);
    // Ten characters go to the instrument, each as a parameter change of 40 70 00 .. 09.
    QCOMPARE(rig.port.messages.size(), 10);
    // The byte before the closing f7 is the character: 47 is "G" at position 00, and 6e in the
    // last message is the "n" at position 09.
    QCOMPARE(rig.port.messages.first(), hex("f043107f0040700047f7"));
    QCOMPARE(rig.port.messages.last(), hex("f043107f004070096ef7"));
    QCOMPARE(document->getEditVoiceName(), QStringLiteral("Grand Pian"));
    QVERIFY(!names.isEmpty());
    QCOMPARE(names.last().at(0).toString(), QStringLiteral("Grand Pian"));
    QCOMPARE(names.last().at(1).toInt(), 0);

    // A shorter name is padded with blanks, as the instrument's names are (the name characters
    // take 0x20 to 0x7E); the blank of "Grand Pian" at 05 is sent no more.
    rig.port.messages.clear();
    document->setEditVoiceName(QStringLiteral("Sax"), 0);
    // Nine messages, not ten: 53, 61 and 78 spell "Sax", and blanks (20) follow at 03, 04 and 06
    // to 09. Position 05 is missing because it already holds a blank.
    QCOMPARE(rig.port.messages,
             (QList<QByteArray>{hex("f043107f0040700053f7"), hex("f043107f0040700161f7"),
                                hex("f043107f0040700278f7"), hex("f043107f0040700320f7"),
                                hex("f043107f0040700420f7"), hex("f043107f0040700620f7"),
                                hex("f043107f0040700720f7"), hex("f043107f0040700820f7"),
                                hex("f043107f0040700920f7")}));
    // Reads the padding back from memory at 40 70 03 and 40 70 09; the position is the second
    // argument and 70 the third. This shows that the blanks were stored as well as sent.
    QCOMPARE(rig.api()->MAPI_getIndParam(0x40, 3, 0x70, false, nullptr), 0x20);
    QCOMPARE(rig.api()->MAPI_getIndParam(0x40, 9, 0x70, false, nullptr), 0x20);
    QCOMPARE(document->getEditVoiceName(), QStringLiteral("Sax       "));
    QCOMPARE(names.last().at(0).toString(), QStringLiteral("Sax       "));
}

void TestDocumentObject::editVoiceType_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The reported type is one less than the category the voice is copied from: 1 gives 0, 2 gives
    // 1 and 3 gives 2.
    QTest::newRow("Normal User 2") << 1 << 0 << QStringLiteral("Normal");
    QTest::newRow("Drum User") << 2 << 1 << QStringLiteral("Drum");
    QTest::newRow("Plug-in User 1") << 3 << 2 << QStringLiteral("Plugin");
}

void TestDocumentObject::editVoiceType()
{
    QFETCH(int, category);
    QFETCH(int, type);
    QFETCH(QString, text);
    ConsoleRig rig;
    QVERIFY(rig.console->synthMemory()->CopyVoiceToEditBuffer(category, 0));
    // -1 is not among the expected types, so a call that leaves the answer unset fails the
    // comparison.
    int answer = -1;
    QString name;
    rig.console->qself()->getEditVoiceType(answer, name);
    QCOMPARE(answer, type);
    QCOMPARE(name, text);
}

// Workers change the dirty state, ask for refreshes and report remote focus while the GUI thread
// changes the dirty state, refreshes and reads the remote focus itself. Qt's posted-event queue
// is handled only after the workers ended: its locking is Qt's own and invisible to
// ThreadSanitizer, under which this test runs too. Afterwards the last dirty signal equals the
// flag and the gates are open again.
void TestDocumentObject::stressWorkersAndTheGuiThreadTogether()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    QSignalSpy dirtySignals(document, &QuarnIMemAPIQObject::onDirty);
    QSignalSpy focus(document, &QuarnIMemAPIQObject::remoteControlFocus);
    EventCounter refreshes(document, NotifyAllMessage::kType);
    TCountingProxy observer;
    rig.api()->MAPI_registerObserver(&observer, ObserverKey(0x40, 2, 0x07), nullptr);
    // The workers count themselves in and then spin on go, so both enter their loops at about the
    // same time and overlap with the GUI thread. A worker that starts late would otherwise meet
    // little contention.
    std::atomic<bool> go{false};
    std::atomic<int> running{0};
    constexpr int kRounds = 2000;
    const auto worker = [&](int seed) {
        ++running;
        while (!go.load()) {
        }
        for (int i = 0; i < kRounds; ++i) {
            // The seed shifts the pattern, so the workers disagree: worker 0 sets true at rounds
            // 0, 3, 6 and worker 1 at 2, 5, 8.
            document->dirty((i + seed) % 3 == 0);
            document->NotifyAll();
            // The mask keeps the second value within 0 to 127, so round 130 reports 2.
            document->internalRemoteControlFocus(seed, i & 0x7F, 1);
        }
        --running;
    };
    std::thread a(worker, 0);
    std::thread b(worker, 1);
    // Waits until both workers are counted in. Without this the loop below could find running at 0
    // and finish its 100 rounds before a worker had begun.
    while (running.load() < 2) {
    }
    go = true;
    int round = 0;
    // Goes on while a worker is running, and for at least 100 rounds even if both finish early. No
    // event loop runs in here, so what the workers post stays queued.
    while (running.load() > 0 || round < 100) {
        document->dirty(++round % 2 == 0);
        document->NotifyAll();
        document->internalRemoteControlFocusSlot();
    }
    a.join();
    b.join();
    QVERIFY(!dirtySignals.isEmpty());
    // Both workers are joined, so the flag no longer changes while the events still queued are
    // delivered. The check for an empty spy comes first because last() needs an entry.
    QTRY_COMPARE(dirtySignals.last().at(0).toBool(), document->isEditBufferDirty());
    // Each NotifyAll on the GUI thread refreshes directly, which gives at least one observer call
    // per round. Events posted by the workers may add more, so the exact number is not fixed.
    QVERIFY(observer.calls >= round);
    QVERIFY(!focus.isEmpty());
    // One more refresh from a worker is posted: the gate is open again.
    const int before = refreshes.count;
    std::thread last([document] { document->NotifyAll(); });
    last.join();
    QTRY_COMPARE(refreshes.count, before + 1);
}

// Two classes with Q_OBJECT are defined in this .cpp itself, so the moc output has to be included
// after them; without it the test would not link.
QTEST_MAIN(TestDocumentObject)
#include "tst_documentobject.moc"
