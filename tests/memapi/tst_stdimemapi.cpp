// The generic base of the memory API, driven through the test memory.

#include "countingproxy.h"
#include "fakememapi.h"
#include "fakeprefs.h"
#include "memproxybasic.h"
#include "observerproxy.h"
#include "resultcodes.h"

#include <QMdiArea>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Drives the shared services of the memory base class through a fake memory. A proxy registers
// under a key packed from element, param and channel; the memory keeps one observer per key, and
// activating that observer triggers its proxies. Further groups cover the lock and the suspension
// count, the objects the shell hands in, and signal connections made by name to the memory's
// document. Answers come as result codes, where Ok often means yes and Failure no, so
// out-parameters are preset to a different value to prove that they were written.
constexpr unsigned int kKey = ObserverKey(3, 5, 2);

} // namespace

class TestStdIMemAPI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- observers
    void proxyRegisteredTwiceIsTriggeredTwiceUntilOneUnregister();
    void unregisteredObserverStaysAndIsReused();
    void registrationIsRefusedWhileClosingDown();
    void callersObserverIsUsedOnlyForANewKey();
    void detachedKeyIsTakenOutWithoutDeletingItsObserver();
    void observersGoWithTheMemory();
    void observerRegisteredOnAWorkerThreadBelongsToTheGuiThread();

    // ---- lock and suspension
    void suspensionFollowsTheCount_data();
    void suspensionFollowsTheCount();
    void lockIsHeldUntilReleasedAcrossThreads();

    // ---- shell objects and associations
    void consoleIdComesFromPreferenceZero_data();
    void consoleIdComesFromPreferenceZero();
    void associateRejectsOtherIndices();
    void editorAssociationsRoundTrip();
    void workspaceReadsNullOnceDestroyed();

    // ---- texts and connections by name
    void translatesErrorCodes_data();
    void translatesErrorCodes();
    void connectsDocumentSignalsAndSlotsByName();
    void connectionByNameToAMissingSlotFails();
    void blinkingTimerRunsWithoutEffectOnTheDocument();
};

void TestStdIMemAPI::proxyRegisteredTwiceIsTriggeredTwiceUntilOneUnregister()
{
    CFakeMemAPI memory;
    TCountingProxy proxy;
    QCOMPARE(memory.MAPI_registerObserver(&proxy, kKey, nullptr), long(KtResult::Ok));
    QCOMPARE(memory.MAPI_registerObserver(&proxy, kKey, nullptr), long(KtResult::Ok));

    TObserverProxy* observer = memory.MAPI_findObserver(kKey, nullptr);
    QVERIFY(observer);
    // Each registration counts, so one activation calls the same proxy twice.
    observer->activate(nullptr);
    QCOMPARE(proxy.calls, 2);

    // One call removes both registrations: the count stays at 2 after the next activation.
    // Registrations and removals therefore need not be paired.
    memory.MAPI_unregisterObserver(&proxy, kKey);
    observer->activate(nullptr);
    QCOMPARE(proxy.calls, 2);
}

void TestStdIMemAPI::unregisteredObserverStaysAndIsReused()
{
    CFakeMemAPI memory;
    TCountingProxy first, second;
    memory.MAPI_registerObserver(&first, kKey, nullptr);
    TObserverProxy* observer = memory.MAPI_findObserver(kKey, nullptr);
    // The observer now has no proxies left, but it remains under its key.
    memory.MAPI_unregisterObserver(&first, kKey);

    long error = -1;
    QCOMPARE(memory.MAPI_findObserver(kKey, &error), observer);
    QCOMPARE(error, long(KtResult::Ok));

    memory.MAPI_registerObserver(&second, kKey, nullptr);
    QCOMPARE(memory.MAPI_findObserver(kKey, nullptr), observer);
    // The reused observer must not remember the first proxy: only the second is called.
    observer->activate(nullptr);
    QCOMPARE(first.calls, 0);
    QCOMPARE(second.calls, 1);
}

void TestStdIMemAPI::registrationIsRefusedWhileClosingDown()
{
    CFakeMemAPI memory;
    // False asks for the state and true sets it. The query gives Failure before the switch and Ok
    // after it.
    QCOMPARE(memory.MAPI_closingDown(false), long(KtResult::Failure));
    QCOMPARE(memory.MAPI_closingDown(true), long(KtResult::Ok));
    QCOMPARE(memory.MAPI_closingDown(false), long(KtResult::Ok));

    TCountingProxy proxy;
    // The refusal is silent: the result is still Ok, and only the missing observer shows that
    // nothing was registered.
    QCOMPARE(memory.MAPI_registerObserver(&proxy, kKey, nullptr), long(KtResult::Ok));
    QVERIFY(!memory.MAPI_findObserver(kKey, nullptr));
}

void TestStdIMemAPI::callersObserverIsUsedOnlyForANewKey()
{
    CFakeMemAPI memory;
    auto* given = new TObserverProxy;
    memory.MAPI_registerObserver(nullptr, kKey, given);
    QCOMPARE(memory.MAPI_findObserver(kKey, nullptr), given);

    // Lives on the stack and dies before the memory does, so the memory must not keep it. The key
    // is taken already, and the first observer stays.
    TObserverProxy ignored;
    memory.MAPI_registerObserver(nullptr, kKey, &ignored);
    QCOMPARE(memory.MAPI_findObserver(kKey, nullptr), given);
}

void TestStdIMemAPI::detachedKeyIsTakenOutWithoutDeletingItsObserver()
{
    CFakeMemAPI memory;
    TObserverProxy detached;
    memory.MAPI_registerObserver(nullptr, StdIMemAPI::kDetachedObserverKey, &detached);
    // Under this key unregistering removes the observer from the table at once, whereas under an
    // ordinary key it stays for reuse.
    memory.MAPI_unregisterObserver(nullptr, StdIMemAPI::kDetachedObserverKey);
    QVERIFY(!memory.MAPI_findObserver(StdIMemAPI::kDetachedObserverKey, nullptr));
    // Still alive: the destructor of the stack object would crash on a double delete.
}

void TestStdIMemAPI::observersGoWithTheMemory()
{
    TCountingProxy proxy;
    // Declared outside the block to outlive the memory; it turns null when the observer is
    // deleted.
    QPointer<TObserverProxy> observer;
    {
        CFakeMemAPI memory;
        memory.MAPI_registerObserver(&proxy, kKey, nullptr);
        observer = memory.MAPI_findObserver(kKey, nullptr);
        QVERIFY(observer);
    }
    QVERIFY(observer.isNull());
}

void TestStdIMemAPI::observerRegisteredOnAWorkerThreadBelongsToTheGuiThread()
{
    CFakeMemAPI memory;
    QThread* worker = QThread::create([&] { memory.MAPI_registerObserver(nullptr, kKey, nullptr); });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    TObserverProxy* observer = memory.MAPI_findObserver(kKey, nullptr);
    QVERIFY(observer);
    // An object belonging to the finished worker thread would get no more queued events, so the
    // observer has to end up in this thread.
    QCOMPARE(observer->thread(), QThread::currentThread());
}

void TestStdIMemAPI::suspensionFollowsTheCount_data()
{
    // Each entry is one call: true adds one to the count, false takes one off.
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<bool>("suspended");
    QTest::newRow("none") << QList<bool>{} << false;
    QTest::newRow("one suspend") << QList<bool>{true} << true;
    QTest::newRow("two suspends, one resume") << QList<bool>{true, true, false} << true;
    QTest::newRow("balanced") << QList<bool>{true, false} << false;
    // The count is not clamped at zero: -1, -2, then -1, which is not suspended. A clamped count
    // would end at 1 and read as suspended.
    QTest::newRow("below zero") << QList<bool>{false, false, true} << false;
    // Here the count runs -1, 0, 1, so the second suspend is the one that takes effect.
    QTest::newRow("below zero, then above") << QList<bool>{false, true, true} << true;
}

void TestStdIMemAPI::suspensionFollowsTheCount()
{
    QFETCH(QList<bool>, calls);
    QFETCH(bool, suspended);
    CFakeMemAPI memory;
    for (bool suspend : calls)
        QCOMPARE(memory.MAPI_suspendNotifications(suspend), long(KtResult::Ok));
    const long expected = suspended ? KtResult::Ok : KtResult::Failure;
    QCOMPARE(memory.MAPI_suspended(), expected);
    QCOMPARE(memory.MAPI_blocked(), expected);
}

void TestStdIMemAPI::lockIsHeldUntilReleasedAcrossThreads()
{
    CFakeMemAPI memory;
    // The lock is recursive, so a try in the holding thread succeeds and proves nothing; the
    // question has to come from another thread.
    const auto tryFromOtherThread = [&memory] {
        long result = KtResult::Unexpected;
        QThread* other = QThread::create([&] {
            result = memory.MAPI_tryLock();
            // A lock that was obtained must be released by the thread that took it, before that
            // thread ends.
            if (result == KtResult::Ok)
                memory.MAPI_lock(false);
        });
        other->start();
        // Without this wait, result would be read while the other thread may still write it.
        other->wait();
        delete other;
        return result;
    };

    memory.MAPI_lock(true);
    QCOMPARE(memory.MAPI_tryLock(), long(KtResult::Ok)); // recursive in the holding thread
    // Undoes only the successful try. The depth went 1, 2 and is now 1, so the other thread still
    // fails; the next release brings it to 0.
    memory.MAPI_lock(false);
    QCOMPARE(tryFromOtherThread(), long(KtResult::Failure));
    memory.MAPI_lock(false);
    QCOMPARE(tryFromOtherThread(), long(KtResult::Ok));
}

void TestStdIMemAPI::consoleIdComesFromPreferenceZero_data()
{
    QTest::addColumn<bool>("withPrefs");
    QTest::addColumn<QVariant>("deviceNumber");
    QTest::addColumn<int>("consoleId");
    QTest::newRow("5") << true << QVariant(5) << 5;
    QTest::newRow("7") << true << QVariant(7) << 7;
    QTest::newRow("8 is out of range") << true << QVariant(8) << 0;
    QTest::newRow("255 is out of range") << true << QVariant(255) << 0;
    // Only the low byte counts: 0x103 & 0xff is 3, which is in range. A low byte above 7 gives 0.
    QTest::newRow("low byte of 0x103") << true << QVariant(0x103) << 3;
    QTest::newRow("unset") << true << QVariant() << 0;
    QTest::newRow("no preferences") << false << QVariant() << 0;
}

void TestStdIMemAPI::consoleIdComesFromPreferenceZero()
{
    QFETCH(bool, withPrefs);
    QFETCH(QVariant, deviceNumber);
    QFETCH(int, consoleId);
    CFakeMemAPI memory;
    CFakePrefs prefs;
    // An invalid QVariant leaves the property unset, which is a different case from having no
    // preferences object.
    if (deviceNumber.isValid())
        prefs.setProperty(0, deviceNumber);
    IPrefsQuery* given = withPrefs ? &prefs : nullptr;
    QCOMPARE(memory.MAPI_associate(nullptr, given, 0, nullptr), long(KtResult::Ok));
    QCOMPARE(int(memory.consoleId()), consoleId);
    QCOMPARE(memory.MAPI_prefs(), given);
}

void TestStdIMemAPI::associateRejectsOtherIndices()
{
    CFakeMemAPI memory;
    CFakePrefs prefs;
    prefs.setProperty(0, 4);
    auto* port = reinterpret_cast<TMIDIProxyInOut*>(&prefs); // only stored, never called
    memory.MAPI_associate(port, &prefs, 0, nullptr);

    CFakePrefs other;
    // The index is checked before anything is stored: preferences, console id and port all keep
    // the values from the call with index 0.
    QCOMPARE(memory.MAPI_associate(nullptr, &other, 1, nullptr), long(KtResult::InvalidArgument));
    QCOMPARE(memory.MAPI_prefs(), &prefs);
    QCOMPARE(int(memory.consoleId()), 4);
    QCOMPARE(memory.MAPI_ioProxy(0), port);
    QVERIFY(!memory.MAPI_ioProxy(1));
}

void TestStdIMemAPI::editorAssociationsRoundTrip()
{
    CFakeMemAPI memory;
    const QUuid module("{b40856e5-71f8-40a5-8b70-9191dd69d0dc}");
    memory.MAPI_associateEditor(12, 3, 0, 1, module, 7);
    // The first four numbers are the key; the same key again overwrites the editor number 7 with
    // 9.
    memory.MAPI_associateEditor(12, 3, 0, 1, module, 9); // replaces

    QUuid found;
    int editor = -1;
    QCOMPARE(memory.MAPI_getAssociatedEditor(12, 3, 0, 1, found, editor), long(KtResult::Ok));
    QCOMPARE(found, module);
    QCOMPARE(editor, 9);

    // Preset to a real id, so that the null below proves it was cleared. A lookup that finds
    // nothing still returns Ok; callers have to test the id.
    found = module;
    QCOMPARE(memory.MAPI_getAssociatedEditor(12, 3, 0, 2, found, editor), long(KtResult::Ok));
    QVERIFY(found.isNull());
    QCOMPARE(editor, 0);
}

void TestStdIMemAPI::workspaceReadsNullOnceDestroyed()
{
    CFakeMemAPI memory;
    long error = KtResult::Unexpected;
    QVERIFY(!memory.MAPI_workspace(&error));
    QCOMPARE(error, long(KtResult::Failure));

    auto* workspace = new QMdiArea;
    memory.MAPI_setWorkspace(workspace);
    QCOMPARE(memory.MAPI_workspace(&error), workspace);
    QCOMPARE(error, long(KtResult::Ok));

    // The workspace can be destroyed from outside; the memory must then answer null instead of a
    // dangling pointer.
    delete workspace;
    QVERIFY(!memory.MAPI_workspace(&error));
    QCOMPARE(error, long(KtResult::Failure));
}

void TestStdIMemAPI::translatesErrorCodes_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<QString>("text");
    // Codes with the top bit set must come out as eight unsigned hex digits, without a minus sign
    // or a sign-extended prefix.
    QTest::newRow("not implemented") << long(KtResult::NotImplemented)
                                     << "error code:0x80000001";
    QTest::newRow("failure") << long(KtResult::Failure) << "error code:0x80000008";
    QTest::newRow("unexpected") << long(KtResult::Unexpected) << "error code:0x8000ffff";
    QTest::newRow("no leading zeros") << 0x1AL << "error code:0x1a";
    QTest::newRow("zero") << 0L << "error code:0x0";
}

void TestStdIMemAPI::translatesErrorCodes()
{
    QFETCH(long, code);
    QFETCH(QString, text);
    CFakeMemAPI memory;
    QString result;
    QCOMPARE(memory.MAPI_translateErrorCode(code, &result), long(KtResult::Ok));
    QCOMPARE(result, text);
    // With nowhere to put the text the call reports Failure instead of writing through the null
    // pointer.
    QCOMPARE(memory.MAPI_translateErrorCode(code, nullptr), long(KtResult::Failure));
}

void TestStdIMemAPI::connectsDocumentSignalsAndSlotsByName()
{
    CFakeMemAPI memory;
    CFakeDocument peer;
    // This connects the document's signal to the peer's slot, and the next call the peer's signal
    // to the document's slot. The last argument chooses connecting or disconnecting.
    QCOMPARE(memory.MAPI_signalSlot(SIGNAL(changed(int)), &peer, SLOT(poke(int)), true),
             long(KtResult::Ok));
    QCOMPARE(memory.MAPI_slotSignal(SLOT(poke(int)), &peer, SIGNAL(changed(int)), true),
             long(KtResult::Ok));

    // Delivered in the emitting thread, as the callers expect.
    QThread* worker = QThread::create([&] {
        Q_EMIT memory.document()->changed(1);
        Q_EMIT peer.changed(2);
    });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    // No event loop has run since the emits, so a queued connection would leave both lists empty.
    QCOMPARE(peer.pokes, QList<int>{1});
    QCOMPARE(memory.document()->pokes, QList<int>{2});

    // Takes back one direction only; the 3 emitted next no longer reaches the peer.
    QCOMPARE(memory.MAPI_signalSlot(SIGNAL(changed(int)), &peer, SLOT(poke(int)), false),
             long(KtResult::Ok));
    Q_EMIT memory.document()->changed(3);
    QCOMPARE(peer.pokes, QList<int>{1});
}

void TestStdIMemAPI::connectionByNameToAMissingSlotFails()
{
    CFakeMemAPI memory;
    QTimer sender;
    // Has to be announced before the call that prints it. An expected warning that never appears
    // fails the test as well.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    QCOMPARE(memory.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &sender, SIGNAL(timeout()),
                                    true),
             long(KtResult::Failure));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such signal"));
    QCOMPARE(memory.MAPI_signalSlot(SIGNAL(bulkProgressChanged(int)), &sender, SLOT(stop()),
                                    true),
             long(KtResult::Failure));
}

void TestStdIMemAPI::blinkingTimerRunsWithoutEffectOnTheDocument()
{
    CFakeMemAPI memory;
    bool state = true;
    long error = KtResult::Unexpected;
    // The timer's connection to the document fails with this warning, yet the timer is returned
    // running and with Ok.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No such slot"));
    QTimer* timer = memory.MAPI_blinkingTimer(&state, &error);
    QVERIFY(timer);
    QCOMPARE(error, long(KtResult::Ok));
    // Was preset to true, so the call itself has reset it.
    QVERIFY(!state);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 512);
    QCOMPARE(timer->parent(), memory.document());
    // A second call hands out the same timer, and both out-parameters may be null.
    QCOMPARE(memory.MAPI_blinkingTimer(nullptr, nullptr), timer);
}

QTEST_MAIN(TestStdIMemAPI)
#include "tst_stdimemapi.moc"
