// The console component: its factory and reference counts, the interfaces it answers, the
// association of port proxies and preferences, user-interface events, the fixed answers of the
// operations the instrument does not support, a console over a missing definition set, and
// teardown with a running task thread.

#include "appserver.h"
#include "marshallevent.h"
#include "consolerig.h"
#include "fakedialogs.h"
#include "memapitask.h"
#include "prmctrl.h"
#include "recalllogic.h"
#include "synthmemory.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>
#include <new>
#include <thread>

namespace {

// Records the marshalled calls that reach the dispatcher: their kind and the delivering thread.
class DispatcherWatch : public QObject {
public:
    // The filter sits on the dispatcher object itself, so it sees a posted event when that event
    // is delivered, not when it is posted. It must come off before the watch goes, which the
    // destructor sees to.
    DispatcherWatch() { CAppServer::MS()->installEventFilter(this); }
    ~DispatcherWatch() override { CAppServer::MS()->removeEventFilter(this); }
    QList<int> types;
    QList<bool> onGuiThread;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the range of kinds from Plain to WithString is recorded; other events that reach
        // the same object pass uncounted.
        if (event->type() >= QEvent::Type(TMarshallEvent::Plain)
            && event->type() <= QEvent::Type(TMarshallEvent::WithString)) {
            types.append(event->type());
            // Taken during delivery, so entry i of this list belongs to entry i of types.
            onGuiThread.append(NS_Utilities::mainThreadRunning());
        }
        // False lets the event go on to the dispatcher, so watching does not keep the marshalled
        // call from running.
        return false;
    }
};

// Gives a call an error variable and returns what the call left there. The starting value shows
// through when nothing was written, so an untouched error is not taken for a reported one.
long errorOf(const std::function<void(long*)>& call)
{
    long error = 12345;
    call(&error);
    return error;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, in one process. The factory is
// shared by that process, so a test that keeps a reference to it makes a later check for no
// instance fail. The slot ending in _data supplies the rows for the test of the same name and is
// not a test itself.
class TestQuarnIMemAPI : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so the application server exists before a console is made
    // or a watch is put on its dispatcher.
    void initTestCase() { CAppServer::Instance(); }

    // ---- factory
    void factoryIsSharedAndCounted();
    void factoryObtainedAndReleasedOnTwoThreadsTogether();
    void factoryCreatesConsolesOnlyForTheMemoryInterface();
    // ---- the console's own counting and query
    void consoleAnswersUnknownAndMemoryInterfaces();
    void lastReleaseTearsDown();
    // ---- association
    void associateMainProxyTakesDeviceChannelAndReportsPresetVoices();
    void associateWithoutPreferencesKeepsSettings();
    void associateRemoteProxy();
    void associateOtherIndexStoresOnlyServices();
    void aPairLetGoNoLongerReachesTheDocument();
    void consoleAndPortPairGoInEitherOrder_data();
    void consoleAndPortPairGoInEitherOrder();
    // ---- user-interface events
    void uiEventsRunOnTheGuiThreadFromAnyThread();
    void uiEventWithoutDocumentDoesNothing();
    // ---- fixed answers
    void fixedAnswers();
    // ---- missing definition set
    void missingDefinitionSetReportsOnceOnTheGuiThreadAndEveryOperationAnswers();
    void buildFailureOnAWorkerThreadIsShownOnTheGuiThread();
    // ---- teardown
    void terminationWakesAWaitingTaskThread();
};

// Follows one count through both pointers: the two calls to MemAPI_Factory give 2, AddRef gives 3,
// and three releases bring it to 0. The instance is then gone, and the next call makes a new one
// whose count starts again at 1.
void TestQuarnIMemAPI::factoryIsSharedAndCounted()
{
    QVERIFY(!QuarnMemAPIFactory::instance());
    IUnknown* first = MemAPI_Factory();
    IUnknown* second = MemAPI_Factory();
    QCOMPARE(first, second);
    QCOMPARE(first->AddRef(), 3u);
    QCOMPARE(first->Release(), 2u);
    QCOMPARE(first->Release(), 1u);
    // Both pointers name the same object, so the release through the second one ends it although
    // two of the earlier releases went through the first.
    QCOMPARE(second->Release(), 0u);
    QVERIFY(!QuarnMemAPIFactory::instance());
    IUnknown* fresh = MemAPI_Factory();
    QCOMPARE(fresh->AddRef(), 2u);
    // Two releases balance the reference from the creation and the one from AddRef; the next test
    // begins by requiring that no instance is left.
    fresh->Release();
    fresh->Release();
}

// Components are made and released on host threads: the shared factory may come and go while
// another thread takes it.
void TestQuarnIMemAPI::factoryObtainedAndReleasedOnTwoThreadsTogether()
{
    QVERIFY(!QuarnMemAPIFactory::instance());
    const auto churn = [] {
        // A round takes two references and gives two back. Where the other thread holds none at
        // that moment, the count reaches 0 and the factory goes, perhaps just as the other thread
        // asks for it; many rounds make such meetings likely.
        for (int i = 0; i < 2000; ++i) {
            IUnknown* factory = MemAPI_Factory();
            factory->AddRef();
            factory->Release();
            factory->Release();
        }
    };
    std::thread first(churn);
    std::thread second(churn);
    first.join();
    second.join();
    // With both threads joined and their rounds balanced, a remaining instance would mean that a
    // count was lost.
    QVERIFY(!QuarnMemAPIFactory::instance());
}

void TestQuarnIMemAPI::factoryCreatesConsolesOnlyForTheMemoryInterface()
{
    TInstalledBundle bundle;
    IUnknown* factory = MemAPI_Factory();
    // Starts non-null so that the check below proves the refused query cleared the pointer.
    void* object = reinterpret_cast<void*>(1);
    QCOMPARE(factory->QueryInterface(kIID_IUnknown, &object), KtResult::NoInterface);
    QVERIFY(!object);
    // A null destination is refused even for the interface the factory does support, and nothing
    // is written through it.
    QCOMPARE(factory->QueryInterface(kIID_IMemAPI, nullptr), KtResult::NoInterface);

    void* a = nullptr;
    void* b = nullptr;
    QCOMPARE(factory->QueryInterface(kIID_IMemAPI, &a), KtResult::Ok);
    QCOMPARE(factory->QueryInterface(kIID_IMemAPI, &b), KtResult::Ok);
    QVERIFY(a && b && a != b);
    auto* first = static_cast<IMemAPI*>(a);
    // The cast from void* holds because the query hands out the address of the IMemAPI part, which
    // consoleAnswersUnknownAndMemoryInterfaces checks on the console itself.
    auto* second = static_cast<IMemAPI*>(b);
    // Independent consoles: a write to one is not seen by the other.
    QCOMPARE(first->MAPI_setIndParam(0x40, 2, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(first->MAPI_getIndParam(0x40, 2, 0x07, false, nullptr), 0x41);
    // 0x40 is the value a new console holds here; had the two shared their memory, this would read
    // the 0x41 just written.
    QCOMPARE(second->MAPI_getIndParam(0x40, 2, 0x07, false, nullptr), 0x40);
    // A query hands over a console with a single reference, so one release brings it to 0. The
    // factory's own reference is separate and is given back last.
    QCOMPARE(first->Release(), 0u);
    QCOMPARE(second->Release(), 0u);
    factory->Release();
}

void TestQuarnIMemAPI::consoleAnswersUnknownAndMemoryInterfaces()
{
    ConsoleRig rig;
    QCOMPARE(rig.console->referenceCount(), 1);
    void* object = nullptr;
    QCOMPARE(rig.console->QueryInterface(kIID_IUnknown, &object), KtResult::Ok);
    // Callers cast the void pointer back to IMemAPI, so even a query for IUnknown must give the
    // address of that base, which can differ from the address of the whole object.
    QCOMPARE(object, static_cast<void*>(static_cast<IMemAPI*>(rig.console)));
    QCOMPARE(rig.console->referenceCount(), 2);
    QCOMPARE(rig.console->QueryInterface(kIID_IMemAPI, &object), KtResult::Ok);
    QCOMPARE(rig.console->referenceCount(), 3);
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    QCOMPARE(rig.console->QueryInterface(other, &object), KtResult::NoInterface);
    QVERIFY(!object);
    // A refused query clears the pointer and takes no reference, so the count stays at the 3
    // reached by the two granted ones.
    QCOMPARE(rig.console->referenceCount(), 3);
    // These releases return the references of the two granted queries and leave the one the rig
    // began with.
    QCOMPARE(rig.console->Release(), 2u);
    QCOMPARE(rig.console->Release(), 1u);
}

void TestQuarnIMemAPI::lastReleaseTearsDown()
{
    auto rig = std::make_unique<ConsoleRig>();
    // A QPointer turns null when its object is destroyed, so it can be asked about the document
    // after the console is gone.
    QPointer<QObject> document = rig->console->MAPI_qself();
    QVERIFY(document);
    QVERIFY(rig->console->synthMemory());
    QVERIFY(rig->console->recallLogic());
    QVERIFY(rig->console->recallLogic()->find_feature("Normal User 1"));
    QCOMPARE(rig->console->Release(), 0u);
    // The release above destroyed the console, so the rig must not keep a pointer through which it
    // could be reached again.
    rig->console = nullptr;
    QVERIFY(!document);
}

void TestQuarnIMemAPI::associateMainProxyTakesDeviceChannelAndReportsPresetVoices()
{
    // The port and preferences are declared before the rig so that they are destroyed after it:
    // the console still holds their addresses when it goes.
    RecordingPort other;
    CFakePrefs prefs;
    ConsoleRig rig;
    // Association reads entry 0 as the device number and entry 519 as the MIDI channel, so both
    // must be filled in before the call.
    prefs.values[0] = 3;
    prefs.values[519] = 5;
    QCOMPARE(rig.console->MAPI_associate(&other, &prefs, 0, nullptr), KtResult::Ok);
    QCOMPARE(rig.console->MAPI_ioProxy(0), &other);
    QCOMPARE(rig.console->MAPI_prefs(), &prefs);
    const CPrmCtrl* controller = rig.console->synthMemory()->controller();
    QCOMPARE(int(controller->m_nDeviceNo), 3);
    QCOMPARE(int(controller->m_nMidiCh), 5);
    // This entry travels the other way: the association writes it from the controller's flag, as 1
    // or 0.
    QCOMPARE(prefs.values.value(518).toInt(), controller->m_bPresetVoiceStored ? 1 : 0);
    // The console's messages now go to the new port, with the new device number (the session's
    // first change after the edit buffer whole).
    rig.console->MAPI_setIndParam(0x40, 2, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty);
    QVERIFY(rig.port.messages.isEmpty());
    QVERIFY(!other.messages.isEmpty());
    // The third byte is 0x10 plus the device number, so device 3 gives 13. Near the end, 40 02 07
    // is the address passed to the call and 41 the value. The last message is compared because the
    // edit buffer goes out ahead of it.
    QCOMPARE(other.messages.last(), QByteArray::fromHex("f043137f0040070241f7"));
}

void TestQuarnIMemAPI::associateWithoutPreferencesKeepsSettings()
{
    RecordingPort other;
    ConsoleRig rig;
    rig.prefs.values[0] = 2;
    // This first association sets device number 2; the second one, with null preferences, has to
    // leave it alone while still changing the port.
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, nullptr);
    QCOMPARE(rig.console->MAPI_associate(&other, nullptr, 0, nullptr), KtResult::Ok);
    QCOMPARE(rig.console->MAPI_ioProxy(0), &other);
    QCOMPARE(int(rig.console->synthMemory()->controller()->m_nDeviceNo), 2);
    rig.console->MAPI_setIndParam(0x40, 2, 0x07, 0x42, ~0u, IMemAPI::ePostMarkSendDirty);
    QVERIFY(!other.messages.isEmpty());
    // Device 2 gives 12 as the third byte, which shows that the kept number is also the one used
    // in messages to the new port.
    QCOMPARE(other.messages.last(), QByteArray::fromHex("f043127f0040070242f7"));
}

// A pair the console let go (another pair associated) tells of its output selections to
// nobody: only the console's own pair withdraws the notice that changes stay here.
void TestQuarnIMemAPI::aPairLetGoNoLongerReachesTheDocument()
{
    FakeDialogs boxes;
    RecordingPort first;
    ConsoleRig rig;
    // With the null id chosen here, no output is selected, and the parameter change below brings
    // up the notice.
    first.chosen[1] = QUuid();
    rig.console->MAPI_associate(&first, &rig.prefs, 0, nullptr);
    rig.console->MAPI_setIndParam(0x40, 2, 0x07, 0x41, ~0u, IMemAPI::ePostMarkSendDirty);
    // The notice appears once the event loop has run, so the events must be processed before
    // counting it.
    QCoreApplication::processEvents();
    QCOMPARE(boxes.notices.size(), 1);
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, nullptr);
    first.chooseOutput(QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f52}"));
    QCoreApplication::processEvents();
    // The first pair was replaced before it chose an output, so its selection must not withdraw
    // the notice still standing.
    QVERIFY(boxes.withdrawn.isEmpty());
    rig.port.chooseOutput(QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f53}"));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.withdrawn.size(), 1);
}

// The text in the order column picks the branch in the test; the row "together" is handled by the
// final else.
void TestQuarnIMemAPI::consoleAndPortPairGoInEitherOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("the pair first, its place then taken by another pair") << "pair first";
    QTest::newRow("the console first, then the pair chooses an output") << "console first";
    QTest::newRow("the console while a host thread chooses outputs") << "together";
}

// The console and its port pair 0 may go in either order, also while a host thread selects:
// neither writes into the other after it is gone (the console's release once cleared the
// telling of whatever pair then lived at its old pair's place).
void TestQuarnIMemAPI::consoleAndPortPairGoInEitherOrder()
{
    QFETCH(QString, order);
    // The pair lives in memory the test keeps, so that another can take its place as the
    // allocator gives a gone object's memory to the next one.
    alignas(RecordingPort) unsigned char place[sizeof(RecordingPort)];
    RecordingPort* pair = new (place) RecordingPort;
    auto rig = std::make_unique<ConsoleRig>();
    rig->console->MAPI_associate(pair, &rig->prefs, 0, nullptr);
    // Drops the last reference and clears the rig's pointer, so the rig can go at the end of the
    // test without reaching the released console.
    const auto releaseConsole = [&rig] {
        QCOMPARE(rig->console->Release(), 0u);
        rig->console = nullptr;
    };
    const QUuid other("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f52}");
    if (order == QLatin1String("pair first")) {
        pair->~RecordingPort();
        // The new pair has the very address the console was given, so a console that still used
        // that address on release would change this pair.
        pair = new (place) RecordingPort;
        int told = 0;
        pair->setOutputSelected([&told] { ++told; });
        releaseConsole();
        pair->chooseOutput(other);
        // One call shows that the release left the new pair's callback in place; 0 would mean it
        // had been cleared.
        QCOMPARE(told, 1);
    } else if (order == QLatin1String("console first")) {
        releaseConsole();
        // There is nothing to compare: the pair must simply choose an output without calling into
        // the console that is gone.
        pair->chooseOutput(other);
    } else {
        std::atomic<bool> stop{false};
        std::atomic<int> selections{0};
        std::thread host([&] {
            // The id alternates between null and a real one, so successive calls change the
            // selection. The counter rises after a call has returned.
            for (bool none = true; !stop; none = !none, ++selections)
                pair->chooseOutput(none ? QUuid() : other);
        });
        // Waiting for 50 selections makes sure the host thread is well under way, so the release
        // falls among its calls.
        while (selections < 50)
            std::this_thread::yield();
        releaseConsole();
        const int atRelease = selections;
        // Lets the thread go on selecting after the release. With 120 counted at that point, the
        // loop waits for 170; one of those calls may have begun before the release, the others
        // begin after it.
        while (selections < atRelease + 50)
            std::this_thread::yield();
        // The thread uses stop, selections and pair by reference, so it must have ended before
        // they do.
        stop = true;
        host.join();
    }
    // Destroys the pair now in the buffer, which in the "pair first" row is the second one built
    // there.
    pair->~RecordingPort();
}

// Keeps the last setting given to setReceiveChannelMessages, so a test can see that the
// association asked for channel messages.
class ChannelMessagePort : public RecordingPort {
public:
    bool channelMessages = false;
    void setReceiveChannelMessages(bool on) override { channelMessages = on; }
};

// Index 1 adds a second port beside the main one: port 0 stays as it was, while the preferences
// passed along replace the console's. An index beyond the two ports answers null.
void TestQuarnIMemAPI::associateRemoteProxy()
{
    ChannelMessagePort remote;
    CFakePrefs prefs;
    ConsoleRig rig;
    QCOMPARE(rig.console->MAPI_associate(&remote, &prefs, 1, nullptr), KtResult::Ok);
    QVERIFY(remote.channelMessages);
    QCOMPARE(rig.console->MAPI_ioProxy(1), &remote);
    QCOMPARE(rig.console->MAPI_ioProxy(0), &rig.port);
    QCOMPARE(rig.console->MAPI_prefs(), &prefs);
    QVERIFY(!rig.console->MAPI_ioProxy(2));
}

void TestQuarnIMemAPI::associateOtherIndexStoresOnlyServices()
{
    ConsoleRig rig;
    // A marker address that is compared but never dereferenced here; no object lies behind it.
    auto* services = reinterpret_cast<IClientServices*>(0x1000);
    RecordingPort other;
    CFakePrefs prefs;
    // The index is refused, yet the services passed with it are kept. The port and preferences
    // from the same call are not.
    QCOMPARE(rig.console->MAPI_associate(&other, &prefs, 2, services), KtResult::InvalidArgument);
    QCOMPARE(rig.console->MAPI_cs(), services);
    QCOMPARE(rig.console->MAPI_ioProxy(0), &rig.port);
    QCOMPARE(rig.console->MAPI_prefs(), &rig.prefs);
    // Null services leave the stored ones.
    rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, nullptr);
    QCOMPARE(rig.console->MAPI_cs(), services);
}

void TestQuarnIMemAPI::uiEventsRunOnTheGuiThreadFromAnyThread()
{
    ConsoleRig rig;
    DispatcherWatch watch;
    QCOMPARE(rig.console->MAPI_uiEvent(0), KtResult::Ok);
    std::thread worker([&rig] { rig.console->MAPI_uiEvent(2); });
    // After the join both events have been posted. This thread has not run its event loop since,
    // so the watch must still be empty, even for the event sent from the GUI thread.
    worker.join();
    QVERIFY(watch.types.isEmpty()); // posted, not run in the caller
    // The retrying compare runs the event loop while it waits, which is what delivers the two
    // posted events.
    QTRY_COMPARE(watch.types.size(), 2);
    QCOMPARE(watch.types, (QList<int>{TMarshallEvent::WithUInt, TMarshallEvent::WithUInt}));
    QCOMPARE(watch.onGuiThread, (QList<bool>{true, true}));
}

void TestQuarnIMemAPI::uiEventWithoutDocumentDoesNothing()
{
    auto rig = std::make_unique<ConsoleRig>();
    QCOMPARE(rig->console->MAPI_uiEvent(1), KtResult::Ok);
    // The event was accepted while the document existed and is still queued. Delivery below then
    // finds the document gone, and the test passes by getting through it.
    rig.reset(); // the document object goes before the event is delivered
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestQuarnIMemAPI::fixedAnswers()
{
    ConsoleRig rig;
    IMemAPI* api = rig.api();
    // An unusual starting value, checked after the calls that take it by reference, to show that
    // even the one answering Ok left it unwritten.
    int out = 77;
    QCOMPARE(api->MAPI_pairCopy(0, 0, 0, false), KtResult::Failure);
    QCOMPARE(api->MAPI_pairBreak(0, 0, 0), KtResult::Failure);
    QCOMPARE(api->MAPI_getNumChannels(0x7F, nullptr), 73);
    QCOMPARE(api->MAPI_getLibData(false, 0, 0, 0, nullptr, 0, nullptr), KtResult::Ok);
    QCOMPARE(api->MAPI_setLibData(0, 0, 0, nullptr, 0, false), KtResult::Ok);
    QCOMPARE(api->MAPI_getLibInfo(0, 0, nullptr, nullptr, false, 0), KtResult::Failure);
    // The default is a fixed 0 and not the 0x40 that a new console holds at this address.
    QCOMPARE(api->MAPI_getIndParamDefault(0x40, 2, 0x07, true, nullptr), 0);
    QCOMPARE(api->MAPI_dirtyAllFlags(nullptr), ~0u);
    QCOMPARE(api->MAPI_lcdFlags(nullptr), 0u);
    // The returned flags do not tell failure from success; the error does. Here 0 comes with
    // Failure, while the 1 of MAPI_smFlags comes with Ok.
    QCOMPARE(errorOf([&](long* e) { api->MAPI_lcdFlags(e); }), long(KtResult::Failure));
    QCOMPARE(api->MAPI_smFlags(nullptr), 1u);
    QCOMPARE(errorOf([&](long* e) { api->MAPI_smFlags(e); }), long(KtResult::Ok));
    QCOMPARE(api->MAPI_frequency(nullptr), 48000);
    QCOMPARE(api->MAPI_faderConvertLinearToNonLinear(out, 0, 0, 0), KtResult::NotImplemented);
    QCOMPARE(api->MAPI_faderConvertNonLinearToLinear(out, 0, 0, 0), KtResult::NotImplemented);
    QVERIFY(!api->MAPI_xtndInterface(nullptr));
    QCOMPARE(api->MAPI_maxAllChannels(nullptr), 0);
    QCOMPARE(api->MAPI_postParamChangeMIDImsg(0x40, 2, 0x07, 1), KtResult::Ok);
    QCOMPARE(api->MAPI_identicalElements(0, 0, 0, nullptr), KtResult::Ok);
    QCOMPARE(api->MAPI_getIndParamDirectMemAPI(out, 0x40, 2, 0x07), KtResult::Ok);
    QCOMPARE(out, 77);
    QCOMPARE(api->MAPI_getElementDirty(0, 0), 1);
    QCOMPARE(api->MAPI_getIndFloatParam(0, 0.f, 0), KtResult::Ok);
    QCOMPARE(api->MAPI_proxiesNeeded(), 1);
    QCOMPARE(api->MAPI_setIncomingMidiMsgParamChangeHandle(nullptr), KtResult::Ok);
    QCOMPARE(rig.console->MAPI_translateElementIndex(3, 0x41, nullptr), 0x41);
    // Covers the whole list, including MAPI_postParamChangeMIDImsg, which answers Ok but sends
    // nothing.
    QVERIFY(rig.port.messages.isEmpty());
}

void TestQuarnIMemAPI::missingDefinitionSetReportsOnceOnTheGuiThreadAndEveryOperationAnswers()
{
    // Must exist before the rig, because the message is shown while the console is being built.
    FakeDialogs dialogs;
    ConsoleRig rig(ConsoleRig::Set::Missing);
    QCOMPARE(dialogs.messages.size(), 1);
    const ShownMessage& shown = dialogs.messages.first();
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.caption, QStringLiteral("KT5/KT7 Voice Editor"));
    QCOMPARE(shown.text, QStringLiteral("Failed creating memory map!\n"
                                        " - Check your KPEditor folder is installed correctly"));
    // The memory object exists without a bank controller, so the operations below must answer
    // without one: counts, values and limits read as 0, and writes fail.
    QVERIFY(!rig.console->synthMemory()->bankController());

    IMemAPI* api = rig.api();
    QCOMPARE(api->MAPI_getNumElements(nullptr), 0);
    QCOMPARE(api->MAPI_getNumParams(0, nullptr), 0);
    QCOMPARE(api->MAPI_getIndParam(0x40, 2, 0x07, false, nullptr), 0);
    QCOMPARE(api->MAPI_getIndParamMin(0x40, 2, 0x07, nullptr), 0);
    QCOMPARE(api->MAPI_getIndParamMax(0x4C, 0x40, 0x20, nullptr), 0);
    QCOMPARE(api->MAPI_setIndParam(0x40, 2, 0x07, 5, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Failure);
    QCOMPARE(api->MAPI_setIndParam(0x4C, 0x40, 0x20, 1, ~0u, IMemAPI::ePostMarkSendDirty),
             KtResult::Failure);
    QString text;
    // The second argument selects the display table. Table 0 writes the value as a plain number,
    // so -12 becomes "-12"; for tables 1 to 7 the loop below checks only that they answer Ok.
    QCOMPARE(api->MAPI_getDisplayStringForValue(0x07, 0, &text, nullptr, -12, 0, 0x40, 2),
             KtResult::Ok);
    QCOMPARE(text, QStringLiteral("-12"));
    for (int table = 1; table <= 7; ++table)
        QCOMPARE(api->MAPI_getDisplayStringForValue(0, table, &text, nullptr, 0, 0, 0x40, 2),
                 KtResult::Ok);
    // Both start false, so the check after the call proves that they were set to true in spite of
    // the Failure result.
    bool visible = false, enabled = false;
    QCOMPARE(api->MAPI_getIndParamEditState(0x40, 2, 0x07, visible, enabled), KtResult::Failure);
    QVERIFY(visible && enabled);
    unsigned char address[3] = {};
    QCOMPARE(rig.console->MAPI_getParamAddress(0, 0, address), 1);
    const unsigned char sysex[] = {0x43, 0x00, 0x7F, 0xF7};
    QCOMPARE(api->MAPI_readMIDIFromPort(0, sysex, sizeof sysex, true, false), KtResult::Ok);

    CSynthMemory* memory = rig.console->synthMemory();
    QCOMPARE(memory->GetBankType(0), -1);
    QVERIFY(!memory->IsBankEditable(0));
    QVERIFY(!memory->GetVoiceNameInBank(0, 0, text));
    QVERIFY(!memory->GetVoiceBulkReceiveName(0, text));
    QByteArray block;
    QVERIFY(!memory->GetDataForClipboard(0, 0, 0, block));
    // The length is given because the data holds zero bytes; without it the array would end after
    // the first letter.
    QVERIFY(!memory->SetDataFromClipboard(0, 0, QByteArray("u\0\0\0", 4)));
    QCOMPARE(memory->requestUserVoiceBulk(0, nullptr, -1), 0);
    QVERIFY(!memory->sendEditBufferBulk(nullptr));
    QVERIFY(!memory->GetVoiceImportLibrary(QStringLiteral("nothing.vxa")));

    // A new document reads the files again without a second message.
    rig.console->resetSettings();
    QCOMPARE(dialogs.messages.size(), 1);
    // Neither the refused writes nor the bulk requests nor the new document may have sent anything
    // to the port.
    QVERIFY(rig.port.messages.isEmpty());
}

// The memory is built and destroyed on the worker, while its message waits for the GUI thread. The
// message must therefore outlive the object whose failure it reports.
void TestQuarnIMemAPI::buildFailureOnAWorkerThreadIsShownOnTheGuiThread()
{
    FakeDialogs dialogs;
    TInstalledBundle bundle(false);
    bool built = false;
    std::thread worker([&built] {
        CSynthMemory memory(nullptr);
        // Even after the failed build there is a controller; what is missing is the bank
        // controller.
        built = memory.controller() != nullptr && !memory.bankController();
    });
    // Joining first makes the worker's result readable here and settles that the message was
    // already requested when the list is found empty.
    worker.join();
    QVERIFY(built);
    QVERIFY(dialogs.messages.isEmpty()); // not shown on the building thread
    QTRY_COMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().icon, QMessageBox::Critical);
    // One more pass through the event loop gives a second message, if one were queued, the chance
    // to appear before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.messages.size(), 1);
}

void TestQuarnIMemAPI::terminationWakesAWaitingTaskThread()
{
    auto rig = std::make_unique<ConsoleRig>();
    MemAPITask* task = rig->console->MAPI_memApiTaskObject(nullptr);
    QVERIFY(task);
    // Asking again returns the same task and does not start another thread.
    QCOMPARE(rig->console->MAPI_memApiTaskObject(nullptr), task);
    // The thread starts on its own time, so the test waits until it runs; otherwise termination
    // could be requested before there is a thread to wake.
    QTRY_VERIFY(task->isRunning());
    // The termination's alerts wake the waiting thread: no bound is needed to see it end.
    task->requestTermination();
    // This wait has no time limit, so a thread that was not woken would hang the test here and not
    // fail a compare.
    QVERIFY(task->wait());
    // The console is torn down after its task thread has ended.
    rig.reset();
}

// Supplies main() with the application object whose event loop delivers the posted events. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestQuarnIMemAPI)
#include "tst_quarnimemapi.moc"
