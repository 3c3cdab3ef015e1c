// The shell's main component as the host uses it: factory, interfaces, connection and the
// disposal after the final release, from the GUI thread and from host threads.

#include "appserver.h"
#include "compihxeventfilter.h"
#include "editoriprefsquery.h"
#include "guithreadcall.h"
#include "imemapi.h"
#include "shellrig.h"
#include "tinputoutput.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QThread>

namespace {

// An identifier that the factory must answer with null; it stands for a caller asking for a type
// the bundle does not provide.
constexpr CFUUIDBytes kForeignType = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                      0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

} // namespace

// Each test drives a component from a ShellRig and judges it by reference counts, advised sinks
// and the number of live objects against a baseline. Where the GUI thread has to answer a host
// thread, the call goes through onHostThread or an event loop in the test; where it must stay
// silent, a plain std::thread is joined at once, which blocks the GUI thread. Tests of the final
// release first call rig.take(), so that the test itself gives up the last reference.
class TestShellComponent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }
    // Qt Test runs this after each test function and data row, also after a failed one, so a
    // shortened time limit cannot leak into the next test.
    void cleanup() { NS_Shell::setTimeScale(1.0); }

    void factoryMakesBothTypesAndNothingElse_data();
    void factoryMakesBothTypesAndNothingElse();
    void aggregatedInterfacesCountOnTheMainComponent_data();
    void aggregatedInterfacesCountOnTheMainComponent();
    void connectRefusesNullHostOrFlags_data();
    void connectRefusesNullHostOrFlags();
    void connectKeepsOnlyFlag0x40_data();
    void connectKeepsOnlyFlag0x40();
    void connectDisconnectConnectReusesTheConsole();
    void connectingAnotherHostDisconnectsTheFirst();
    void connectFromAHostThreadMakesEverythingOnTheGuiThread();
    void connectFromAHostThreadGivesUpWhenTheGuiThreadDoesNotAnswer();
    void finalReleaseOnTheGuiThreadDisposesFromATimer();
    void finalReleaseWithAModalDialogRejectsItFirst();
    void finalReleaseFromAHostThreadReturnsAfterTheDisposal();
    void finalReleaseFromAHostThreadGivesUpWaitingButDisposalStillCompletes();
    void hostThreadsCallingTogetherWhileTheGuiThreadRuns();
};

void TestShellComponent::factoryMakesBothTypesAndNothingElse_data()
{
    // An index into the types array of the test: 0 and 1 are the bundle's own types, 2 is the
    // foreign one, and 3 is an interface identifier, which is not a type the factory can make.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("made");
    QTest::newRow("plug-in type") << 0 << true;
    QTest::newRow("property page type") << 1 << true;
    QTest::newRow("foreign type") << 2 << false;
    QTest::newRow("IUnknown") << 3 << false;
}

void TestShellComponent::factoryMakesBothTypesAndNothingElse()
{
    QFETCH(int, type);
    QFETCH(bool, made);
    TInstalledBundle bundle;
    // Taken before the factory runs, so that the object it makes is what the later count has to
    // lose again.
    const int baseline = NS_Shell::liveObjects();
    CFUUIDRef types[] = {pluginType(), pageType(),
                         CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kForeignType),
                         CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kIID_IUnknown)};
    auto* object = static_cast<IUnknown*>(MacLoaderFactory(nullptr, types[type]));
    // Only the two identifiers created here are released, and this comes before the first
    // QCOMPARE, because a failing QCOMPARE returns from the function at once.
    CFRelease(types[2]);
    CFRelease(types[3]);
    QCOMPARE(object != nullptr, made);
    if (!object)
        return;
    // Handed over with its one reference: AddRef makes it 2, two releases dispose of it.
    QCOMPARE(object->AddRef(), ULONG(2));
    void* asked = nullptr;
    // Asking for the type's principal interface must give back the very pointer the factory
    // returned, so the host may use that pointer without a further query.
    const CFUUIDBytes own = type == 0 ? kIID_IHXInitialise : kIID_IPropertyPage;
    QCOMPARE(object->QueryInterface(own, &asked), KtResult::Ok);
    QCOMPARE(asked, static_cast<void*>(object));
    // The successful query raised the count from 2 to 3, so the three releases answer 2, 1 and 0.
    QCOMPARE(object->Release(), ULONG(2));
    QCOMPARE(object->Release(), ULONG(1));
    QCOMPARE(object->Release(), ULONG(0));
    // The last release may answer 0 while the object still waits for its disposal, so the live
    // count is not compared directly here.
    QVERIFY(disposalFinished(baseline));
}

void TestShellComponent::aggregatedInterfacesCountOnTheMainComponent_data()
{
    QTest::addColumn<QByteArray>("iid");
    QTest::addColumn<bool>("answered");
    // Carries the identifier through the data table as its raw bytes, since QByteArray is a type
    // QFETCH already knows; the test copies them back into a CFUUIDBytes.
    const auto bytes = [](const CFUUIDBytes& id) {
        return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
    };
    QTest::newRow("IHXServices") << bytes(kIID_IHXServices) << true;
    QTest::newRow("IHXEventFilter") << bytes(kIID_IHXEventFilter) << true;
    QTest::newRow("IPersistStream") << bytes(kIID_IPersistStream) << true;
    QTest::newRow("IHXNotificationSink") << bytes(kIID_IHXNotificationSink) << true;
    QTest::newRow("ISpecifyPropertyPages") << bytes(kIID_ISpecifyPropertyPages) << true;
    QTest::newRow("IPropertyPage: a separate object") << bytes(kIID_IPropertyPage) << false;
    QTest::newRow("IMemAPI: the console stays inside") << bytes(kIID_IMemAPI) << false;
}

void TestShellComponent::aggregatedInterfacesCountOnTheMainComponent()
{
    QFETCH(QByteArray, iid);
    QFETCH(bool, answered);
    ShellRig rig;
    CFUUIDBytes id;
    std::memcpy(&id, iid.constData(), sizeof id);
    // Starts as a non-null value, so that the null found after a refused query proves that
    // QueryInterface cleared it.
    void* object = reinterpret_cast<void*>(1);
    const HRESULT result = rig.component->QueryInterface(id, &object);
    if (!answered) {
        QCOMPARE(result, KtResult::NoInterface);
        QCOMPARE(object, nullptr);
        QCOMPARE(rig.component->referenceCount(), 1);
        return;
    }
    QCOMPARE(result, KtResult::Ok);
    auto* aggregated = static_cast<IUnknown*>(object);
    // The interface has an address of its own, so it is a distinct object, although it shares the
    // component's count.
    QVERIFY(aggregated != static_cast<IUnknown*>(static_cast<IHXInitialise*>(rig.component)));
    // The query's reference and every further one land on the main component.
    QCOMPARE(rig.component->referenceCount(), 2);
    QCOMPARE(aggregated->AddRef(), ULONG(3));
    void* back = nullptr;
    // The way back must lead to the component's own IHXInitialise pointer, so a host can move
    // between the interfaces in both directions.
    QCOMPARE(aggregated->QueryInterface(kIID_IHXInitialise, &back), KtResult::Ok);
    QCOMPARE(back, static_cast<void*>(static_cast<IHXInitialise*>(rig.component)));
    // One reference from the rig, one from the first query, one from AddRef and one from the query
    // back make 4. The three releases below, one on the component and two on the aggregated
    // object, lower the same counter to 1.
    QCOMPARE(rig.component->referenceCount(), 4);
    rig.component->Release();
    aggregated->Release();
    aggregated->Release();
    QCOMPARE(rig.component->referenceCount(), 1);
}

void TestShellComponent::connectRefusesNullHostOrFlags_data()
{
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("withFlags");
    QTest::newRow("no host") << false << true;
    QTest::newRow("no flags") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestShellComponent::connectRefusesNullHostOrFlags()
{
    QFETCH(bool, withHost);
    QFETCH(bool, withFlags);
    ShellRig rig;
    // All bits are set beforehand, so any write by the refused call would show; a successful
    // connect would have left 0x40.
    ULONG flags = 0xFFFFFFFF;
    QCOMPARE(rig.component->HXConnect(withHost ? rig.host->unknown() : nullptr, nullptr, kHXInitialiseDocument,
                                      0, withFlags ? &flags : nullptr),
             KtResult::InvalidArgument);
    QCOMPARE(flags, ULONG(0xFFFFFFFF));
    // A refusal must come before any side effect: no console made, no host remembered and no sink
    // advised.
    QCOMPARE(rig.component->console(), nullptr);
    QCOMPARE(rig.component->host(), nullptr);
    QCOMPARE(rig.host->advisedSinks(), 0);
}

// The flags are both input and output: the call masks the host's value in place. For example, 0x81
// holds only the bits 0x80 and 0x01, so nothing is left of it.
void TestShellComponent::connectKeepsOnlyFlag0x40_data()
{
    QTest::addColumn<ULONG>("before");
    QTest::addColumn<ULONG>("after");
    QTest::newRow("all set") << ULONG(0xFFFFFFFF) << ULONG(0x40);
    QTest::newRow("none") << ULONG(0) << ULONG(0);
    QTest::newRow("others") << ULONG(0x81) << ULONG(0);
}

void TestShellComponent::connectKeepsOnlyFlag0x40()
{
    QFETCH(ULONG, before);
    QFETCH(ULONG, after);
    ShellRig rig;
    ULONG flags = before;
    QCOMPARE(rig.component->HXConnect(rig.host->unknown(), nullptr, kHXInitialiseDocument, 0, &flags),
             KtResult::Ok);
    QCOMPARE(flags, after);
}

void TestShellComponent::connectDisconnectConnectReusesTheConsole()
{
    ShellRig rig;
    // Read before connecting, so that the disconnect can be shown to return every reference taken
    // on the host.
    const int hostReferences = rig.host->references();
    QCOMPARE(rig.connect(), KtResult::Ok);
    IMemAPI* console = rig.component->console();
    QVERIFY(console);
    // A QPointer turns null when its object is destroyed, which is how the test sees below that
    // disconnecting deletes the pair.
    QPointer<TInputOutput> firstPair = rig.component->inputOutput(0);
    QVERIFY(firstPair);
    QCOMPARE(rig.component->inputOutput(1), nullptr);
    // The cast to the base class gives both sides one type and adjusts the address to the base
    // part, so that the pointers can be compared.
    QCOMPARE(console->MAPI_ioProxy(0), static_cast<TMIDIProxyInOut*>(firstPair.data()));
    QCOMPARE(console->MAPI_prefs(), static_cast<IPrefsQuery*>(rig.component->preferences()));
    QVERIFY(rig.component->eventFilter()->isEnable());
    QCOMPARE(rig.component->eventFilter()->portPairs(),
             std::vector<TInputOutput*>{firstPair.data()});
    QVERIFY(rig.component->addOnsInitialised());
    // The host's connection point holds the component while it is advised.
    QCOMPARE(rig.host->advisedSinks(), 1);
    QCOMPARE(rig.component->referenceCount(), 2);
    QVERIFY(rig.host->references() > hostReferences);

    QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok);
    QCOMPARE(rig.host->advisedSinks(), 0);
    QCOMPARE(rig.component->referenceCount(), 1);
    QCOMPARE(rig.host->references(), hostReferences);
    // The pair is destroyed, and the component, the console and the event filter must all have
    // dropped their pointers to it.
    QVERIFY(!firstPair);
    QCOMPARE(rig.component->inputOutput(0), nullptr);
    QCOMPARE(console->MAPI_ioProxy(0), nullptr);
    QCOMPARE(console->MAPI_prefs(), nullptr);
    QVERIFY(!rig.component->eventFilter()->isEnable());
    // The filter keeps its one slot and holds null in it; the list does not become empty.
    QCOMPARE(rig.component->eventFilter()->portPairs(), std::vector<TInputOutput*>{nullptr});
    // The console outlives the connection. The next connect must find this same object and attach
    // a new pair and the preferences to it.
    QCOMPARE(rig.component->console(), console);

    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(rig.component->console(), console);
    // Only its presence and its place in the console are checked; comparing addresses with the
    // first pair would prove nothing, as the allocator may reuse the memory.
    TInputOutput* secondPair = rig.component->inputOutput(0);
    QVERIFY(secondPair);
    QCOMPARE(console->MAPI_ioProxy(0), static_cast<TMIDIProxyInOut*>(secondPair));
    QVERIFY(rig.component->eventFilter()->isEnable());
    QCOMPARE(rig.host->advisedSinks(), 1);
}

void TestShellComponent::connectingAnotherHostDisconnectsTheFirst()
{
    ShellRig rig;
    auto* second = new KtHost::CHostDocument;
    QCOMPARE(rig.connect(), KtResult::Ok);
    QPointer<TInputOutput> firstPair = rig.component->inputOutput(0);
    ULONG flags = 0;
    // There is no HXDisconnect in between, so the connect itself has to withdraw from the first
    // host and destroy its pair before it serves the second.
    QCOMPARE(rig.component->HXConnect(second->unknown(), nullptr, kHXInitialiseDocument, 0, &flags),
             KtResult::Ok);
    QCOMPARE(rig.host->advisedSinks(), 0);
    QCOMPARE(second->advisedSinks(), 1);
    QCOMPARE(rig.component->host(), second->unknown());
    QVERIFY(!firstPair);
    QVERIFY(rig.component->inputOutput(0));
    // Disconnects while the second host still exists; after that the test gives up the reference
    // it got from new.
    QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok);
    second->Release();
}

void TestShellComponent::connectFromAHostThreadMakesEverythingOnTheGuiThread()
{
    ShellRig rig;
    HRESULT result = -1;
    onHostThread([&] { result = rig.connect(); });
    QCOMPARE(result, KtResult::Ok);
    IMemAPI* console = rig.component->console();
    QVERIFY(console);
    // A QObject belongs to the thread that created it unless it is moved, so this shows that the
    // call was carried over and did not run on the host thread.
    QCOMPARE(console->MAPI_qself()->thread(), qApp->thread());
    QCOMPARE(rig.component->inputOutput(0)->thread(), qApp->thread());
    onHostThread([&] { result = rig.component->HXDisconnect(); });
    QCOMPARE(result, KtResult::Ok);
    QCOMPARE(rig.component->inputOutput(0), nullptr);
}

void TestShellComponent::connectFromAHostThreadGivesUpWhenTheGuiThreadDoesNotAnswer()
{
    ShellRig rig;
    // The scale multiplies the wait: 20 ms at 0.005 corresponds to a limit of 4 s at the normal
    // scale of 1.0.
    NS_Shell::setTimeScale(0.005);   // 20 ms
    HRESULT result = -1;
    // The GUI thread processes no events while the host thread waits.
    std::thread host([&] { result = rig.connect(); });
    host.join();
    QCOMPARE(result, KtResult::TimedOut);
    // The dropped call does not run later either.
    QCoreApplication::processEvents();
    // Had the abandoned call still been queued and run, the events processed just before would
    // have made a console and advised the host.
    QCOMPARE(rig.component->console(), nullptr);
    QCOMPARE(rig.host->advisedSinks(), 0);
}

void TestShellComponent::finalReleaseOnTheGuiThreadDisposesFromATimer()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    // Watches the console's object, which is expected to be gone as soon as the final release
    // returns.
    QPointer<QObject> document = rig.component->console()->MAPI_qself();
    QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok);
    CompIHXInitialise* component = rig.take();
    QCOMPARE(component->Release(), ULONG(0));
    // The user interface, the add-ons and the console went at once; the component itself goes
    // from a zero-length timer.
    QVERIFY(!document);
    // The component may still be used after its count reached 0, because its deletion waits for
    // the event loop. No events may be processed between the release and the live count below.
    QVERIFY(component->disposed());
    // The one object above the baseline is the component itself, waiting for its timer.
    QCOMPARE(NS_Shell::liveObjects(), rig.baseline + 1);
    QVERIFY(disposalFinished(rig.baseline));
}

void TestShellComponent::finalReleaseWithAModalDialogRejectsItFirst()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok);
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    // Runs the event loop until Qt reports the dialog as the active modal widget; the release must
    // find it in that state.
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);
    CompIHXInitialise* component = rig.take();
    QCOMPARE(component->Release(), ULONG(0));
    // Nothing is freed while the dialog is open.
    QVERIFY(!component->disposed());
    // In contrast to a release without a dialog, the console is also still there, since code
    // running under the dialog could be using it.
    QVERIFY(component->console());
    // The events processed here let the dialog be rejected first and the disposal follow.
    QVERIFY(disposalFinished(rig.baseline));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

void TestShellComponent::finalReleaseFromAHostThreadReturnsAfterTheDisposal()
{
    ShellRig rig;
    onHostThread([&] { QCOMPARE(rig.connect(), KtResult::Ok); });
    onHostThread([&] { QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok); });
    CompIHXInitialise* component = rig.take();
    ULONG left = 1;
    int aliveAtReturn = -1;
    onHostThread([&] {
        left = component->Release();
        // Read on the host thread directly after Release. Read later, on the GUI thread, the count
        // could not tell whether the disposal came before or after the return.
        aliveAtReturn = NS_Shell::liveObjects();
    });
    QCOMPARE(left, ULONG(0));
    QCOMPARE(aliveAtReturn, rig.baseline);
}

void TestShellComponent::finalReleaseFromAHostThreadGivesUpWaitingButDisposalStillCompletes()
{
    ShellRig rig;
    QCOMPARE(rig.connect(), KtResult::Ok);
    QCOMPARE(rig.component->HXDisconnect(), KtResult::Ok);
    // Shortens the wait only now, after connecting and disconnecting, so just the final release is
    // affected.
    NS_Shell::setTimeScale(0.005);   // 20 ms
    CompIHXInitialise* component = rig.take();
    // The GUI thread is busy elsewhere: the host thread returns without the disposal.
    ULONG left = 1;
    std::thread host([&] { left = component->Release(); });
    host.join();
    QCOMPARE(left, ULONG(0));
    // The GUI thread was blocked in join, so the component is still alive although the host thread
    // was already told 0.
    QCOMPARE(NS_Shell::liveObjects(), rig.baseline + 1);
    // Giving up the wait does not cancel the disposal: it completes once the GUI thread processes
    // events again.
    QVERIFY(disposalFinished(rig.baseline));
}

// Host threads connect, disconnect, save the layout and take references at the same time while
// the GUI thread processes events; then one of them makes the final release.
void TestShellComponent::hostThreadsCallingTogetherWhileTheGuiThreadRuns()
{
    ShellRig rig;
    constexpr int kRounds = 20;
    // Counts the host threads still at work; the GUI thread keeps its event loop going until this
    // reaches 0.
    std::atomic<int> running{3};
    std::atomic<int> failures{0};
    CompIHXInitialise* component = rig.component;
    std::vector<std::thread> hosts;
    hosts.emplace_back([&] {
        // Each round is a complete connect and disconnect, so the other two threads meet the
        // component in both states and in the changes between them.
        for (int i = 0; i < kRounds; ++i) {
            ULONG flags = 0;
            if (component->HXConnect(rig.host->unknown(), nullptr, kHXInitialiseDocument, 0, &flags)
                    != KtResult::Ok
                || component->HXDisconnect() != KtResult::Ok)
                ++failures;
        }
        --running;
    });
    hosts.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // Saving must succeed whether or not a host is connected at that moment.
            if (component->preferences()->writeUIPrefsToStream(out) != KtResult::Ok)
                ++failures;
        }
        --running;
    });
    hosts.emplace_back([&] {
        // These 200 rounds each pair a query with a release, so they add nothing to the count
        // checked at the end.
        for (int i = 0; i < kRounds * 10; ++i) {
            void* object = nullptr;
            if (component->QueryInterface(kIID_IPersistStream, &object) != KtResult::Ok)
                ++failures;
            else
                static_cast<IUnknown*>(object)->Release();
            (void)component->inputOutput(0);
        }
        --running;
    });
    // The threads must not be joined before this loop ends: connecting needs the GUI thread to
    // answer, and a blocked GUI thread would make those calls time out. Each pass handles events
    // for at most about 5 ms before it looks at the counter again.
    while (running > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (std::thread& host : hosts)
        host.join();
    QCOMPARE(failures.load(), 0);
    // Only the rig's reference is left, so no query or connection kept one in spite of the
    // overlapping calls.
    QCOMPARE(component->referenceCount(), 1);
    QCOMPARE(rig.host->advisedSinks(), 0);
    QCOMPARE(component->inputOutput(0), nullptr);
    rig.take();
    // The live count is compared right afterwards without a further wait, because a final release
    // from a host thread returns only after the disposal when the GUI thread answers in time.
    onHostThread([&] { component->Release(); });
    QCOMPARE(NS_Shell::liveObjects(), rig.baseline);
}

QTEST_MAIN(TestShellComponent)
#include "tst_shellcomponent.moc"
