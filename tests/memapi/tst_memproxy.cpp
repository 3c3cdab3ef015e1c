// The parameter proxy: naming, binding, showing and hiding, and refreshes from other threads.

#include "appserver.h"
#include "fakememapi.h"
#include "marshallevent.h"
#include "memapitask.h"
#include "memproxy.h"
#include "observerproxy.h"
#include "resultcodes.h"
#include "utilities.h"

#include <QApplication>
#include <QDataStream>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// A control as the controls library builds them: refreshes on the GUI thread, posts otherwise.
class TProbeControl : public QWidget, public TMemProxy {
    Q_OBJECT
public:
    struct TCall {
        int operation;
        quint32 extra;
        int value; // the memory's value when the refresh ran
        const quint8* rawData;
    };
    QList<TCall> calls; // GUI thread only
    std::atomic<int> postedFromOtherThreads{0};
    bool autoHideDisabled = false;

    void connectMemAPI() override
    {
        if (memAPIReady() && m_memAPI)
            m_memAPI->MAPI_registerObserver(this, observerKey(), nullptr);
    }
    bool disableAutoHide() const override { return autoHideDisabled; }

public Q_SLOTS:
    void process(const quint8* rawData, int operation, quint32 extra) override
    {
        if (!NS_Utilities::mainThreadRunning()) {
            ++postedFromOtherThreads;
            MAPI_postObserverEvent(m_memAPI, this);
            return;
        }
        const int value =
            m_memAPI ? m_memAPI->MAPI_getIndParam(element, param, channel, false, nullptr) : 0;
        calls.append({operation, extra, value, rawData});
    }
};

const QString kName = QStringLiteral("00kNormalCommon/kNrmComVolume");

// Element 3, channel 2 for server channels 0..15, channel of the server channel for 16..31.
void defineVolume(CFakeMemAPI& memory)
{
    memory.defineAddress(kName, {CFakeMemAPI::entry(3, 2, 5, 0, 16),
                                 CFakeMemAPI::entry(3, -2, 5, 16, 16)});
}

// A control named and bound to the volume for a server channel; the binding's own refresh is
// dropped from its record.
struct TBoundControl {
    CFakeMemAPI memory;
    TProbeControl control;

    explicit TBoundControl(int serverChannel = 0)
    {
        defineVolume(memory);
        control.setNamedAddress(kName);
        memory.MAPI_assignServer(&control, serverChannel);
        control.calls.clear();
    }

    void edit(int value) { memory.MAPI_setIndParam(3, 5, 2, value, 0, IMemAPI::ePostMarkSendDirty); }
};

void runOnWorker(const std::function<void()>& work)
{
    QThread* worker = QThread::create(work);
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
}

} // namespace

class TestMemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // ---- naming and binding
    void bindingResolvesRegistersAndRefreshesOnce();
    void sameNameTwiceDoesNothing();
    void newNameDropsBindingButKeepsResolvedAddress();
    void relativeEntryTakesTheServerChannel();
    void applyConnectionShowsOrHides_data();
    void applyConnectionShowsOrHides();
    void setMemAPIaddressKeepsChannelForMinusOne();

    // ---- values
    void setInformationTruncatesTowardZero_data();
    void setInformationTruncatesTowardZero();
    void unresolvedProxyNeitherReadsNorWrites();
    void widgetShowStateFollowsTheEditState();
    void forwardedOperationsReachProcess_data();
    void forwardedOperationsReachProcess();
    void silentHelperRaisesOnlyForRefresh_data();
    void silentHelperRaisesOnlyForRefresh();
    void observerDataEventKeepsLowSixteenBits();

    // ---- refreshes from other threads
    void workerAlertsCollapseIntoOneRefresh();
    void refreshOfADestroyedProxyIsDropped();
    void refreshesOfAReleasedMemoryRunNothing_data();
    void refreshesOfAReleasedMemoryRunNothing();
    void nothingIsPostedWhileClosingDown();
    void undeliveredRefreshIsFreed();
    void memoriesGoWhileAnotherThreadRefreshes();

private:
    CAppServer* m_server = nullptr;
};

void TestMemProxy::initTestCase()
{
    // With the test's application the server only makes the dispatcher; posted refreshes are
    // delivered by sendPostedEvents.
    m_server = CAppServer::Instance();
    QVERIFY(CAppServer::MS());
}

void TestMemProxy::cleanupTestCase()
{
    m_server->release();
}

void TestMemProxy::bindingResolvesRegistersAndRefreshesOnce()
{
    CFakeMemAPI memory;
    defineVolume(memory);
    memory.defineParam(3, 5, 2, {.value = 64});
    TProbeControl control;
    control.setNamedAddress(kName);
    QCOMPARE(memory.parseCalls(), 0); // no memory known yet

    memory.MAPI_assignServer(&control, 0);
    QVERIFY(control.isConnected());
    QCOMPARE(control.memAPI(), &memory);
    QCOMPARE(control.element, 3);
    QCOMPARE(control.channel, 2);
    QCOMPARE(control.param, 5);
    QCOMPARE(control.calls.size(), 1);
    QCOMPARE(control.calls[0].operation, 0);
    QCOMPARE(control.calls[0].extra, 1u);
    QCOMPARE(control.calls[0].value, 64);
    QCOMPARE(control.silentCount(), 0);

    // An edit on the GUI thread refreshes the control at once.
    memory.MAPI_setIndParam(3, 5, 2, 99, 0, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(control.calls.size(), 2);
    QCOMPARE(control.calls[1].operation, 0);
    QCOMPARE(control.calls[1].extra, 0u);
    QCOMPARE(control.calls[1].value, 99);
}

void TestMemProxy::sameNameTwiceDoesNothing()
{
    TBoundControl f;
    const int parses = f.memory.parseCalls();
    f.control.setNamedAddress(kName);
    QVERIFY(f.control.isConnected());
    QCOMPARE(f.memory.parseCalls(), parses);
    QCOMPARE(f.control.parsedAddress().count, 2);
}

void TestMemProxy::newNameDropsBindingButKeepsResolvedAddress()
{
    TBoundControl f;
    f.control.setNamedAddress(QStringLiteral("00kNormalCommon/kUnknown"));
    QVERIFY(!f.control.isConnected());
    QCOMPARE(f.control.parsedAddress().count, 0); // parsed again at once, nothing found
    QVERIFY(!f.control.parsedAddress().entries);
    QCOMPARE(f.control.element, 3);
    QCOMPARE(f.control.channel, 2);
    QCOMPARE(f.control.param, 5);

    // The observer no longer reaches it.
    f.edit(1);
    QVERIFY(f.control.calls.isEmpty());
}

void TestMemProxy::relativeEntryTakesTheServerChannel()
{
    TBoundControl f(20);
    QVERIFY(f.control.isConnected());
    QCOMPARE(f.control.channel, 20);
    QCOMPARE(f.control.rangeStart, 16);

    // Rebinding for another server channel unregisters the old address first.
    f.memory.MAPI_assignServer(&f.control, 3);
    f.control.calls.clear();
    f.memory.MAPI_setIndParam(3, 5, 20, 7, 0, IMemAPI::ePostMarkSendDirty);
    QVERIFY(f.control.calls.isEmpty());
    f.edit(7);
    QCOMPARE(f.control.calls.size(), 1);
}

void TestMemProxy::applyConnectionShowsOrHides_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("autoHideDisabled");
    QTest::addColumn<bool>("startHidden");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("connected is shown") << true << kName << false << true << false;
    QTest::newRow("connected, auto-hide off keeps hidden") << true << kName << true << true << true;
    QTest::newRow("unconnected named is hidden") << false << kName << false << false << true;
    QTest::newRow("unconnected unnamed stays visible") << false << QString() << false << false
                                                       << false;
    QTest::newRow("unconnected, auto-hide off stays visible") << false << kName << true << false
                                                              << false;
}

void TestMemProxy::applyConnectionShowsOrHides()
{
    QFETCH(bool, connected);
    QFETCH(QString, name);
    QFETCH(bool, autoHideDisabled);
    QFETCH(bool, startHidden);
    QFETCH(bool, hidden);
    TProbeControl control;
    control.setNamedAddress(name);
    control.autoHideDisabled = autoHideDisabled;
    control.setVisible(!startHidden);
    control.setConnected(connected);
    control.applyConnection(0);
    QCOMPARE(control.isHidden(), hidden);
}

void TestMemProxy::setMemAPIaddressKeepsChannelForMinusOne()
{
    TProbeControl control;
    control.setMemAPIaddress(4, 6, 9);
    control.setMemAPIaddress(7, 8, -1);
    QCOMPARE(control.element, 7);
    QCOMPARE(control.param, 8);
    QCOMPARE(control.channel, 9);
    QVERIFY(!control.isConnected());
}

void TestMemProxy::setInformationTruncatesTowardZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("written");
    QTest::newRow("2.9") << 2.9 << 2;
    QTest::newRow("-2.9") << -2.9 << -2;
    QTest::newRow("0.5") << 0.5 << 0;
}

void TestMemProxy::setInformationTruncatesTowardZero()
{
    QFETCH(double, value);
    QFETCH(int, written);
    TBoundControl f;
    f.memory.defineParam(3, 5, 2, {.value = 10, .min = -64, .max = 63});

    QVERIFY(f.control.setInformation(value));
    QCOMPARE(f.memory.writes().size(), 1);
    QCOMPARE(f.memory.writes()[0].value, written);

    double current = 0, min = 0, max = 0;
    bool ok = false;
    QVERIFY(f.control.getInformation(current, min, max, ok));
    QVERIFY(ok);
    QCOMPARE(current, double(written));
    QCOMPARE(min, -64.0);
    QCOMPARE(max, 63.0);
}

void TestMemProxy::unresolvedProxyNeitherReadsNorWrites()
{
    CFakeMemAPI memory;
    TProbeControl control;
    control.setMemAPI(&memory);
    control.setMemAPIaddress(3, 5, -1); // channel still unresolved
    double value = 1.5, min = 2.5, max = 3.5;
    bool ok = false;
    QVERIFY(!control.getInformation(value, min, max, ok));
    QCOMPARE(value, 1.5);
    QCOMPARE(min, 2.5);
    QCOMPARE(max, 3.5);
    QVERIFY(!ok);
    QVERIFY(!control.setInformation(4.0));
    QVERIFY(memory.writes().isEmpty());
}

void TestMemProxy::widgetShowStateFollowsTheEditState()
{
    TBoundControl f;
    f.memory.defineParam(3, 5, 2, {.visible = false, .enabled = false});
    QWidget window;
    auto* widget = new QWidget(&window);

    f.memory.setEditStateAnswer(KtResult::Failure);
    f.control.setWidgetShowState(widget);
    QVERIFY(widget->isEnabled());
    QVERIFY(!widget->isHidden());

    f.memory.setEditStateAnswer(KtResult::Ok);
    f.control.setWidgetShowState(widget);
    QVERIFY(!widget->isEnabled());
    QVERIFY(widget->isHidden());
}

void TestMemProxy::forwardedOperationsReachProcess_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("passesStream");
    QTest::newRow("copy") << 0 << 3 << true;
    QTest::newRow("paste") << 1 << 2 << true;
    QTest::newRow("default") << 2 << 1 << false;
    QTest::newRow("alternative default") << 3 << 4 << false;
}

void TestMemProxy::forwardedOperationsReachProcess()
{
    QFETCH(int, which);
    QFETCH(int, operation);
    QFETCH(bool, passesStream);
    TProbeControl control;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    switch (which) {
    case 0: control.copyParameters(stream, 17); break;
    case 1: control.pasteParameters(stream, 17); break;
    case 2: control.reset2defaults(17); break;
    default: control.reset2AltDefaults(17); break;
    }
    QCOMPARE(control.calls.size(), 1);
    QCOMPARE(control.calls[0].operation, operation);
    QCOMPARE(control.calls[0].extra, 17u);
    QCOMPARE(control.calls[0].rawData,
             passesStream ? reinterpret_cast<const quint8*>(&stream) : nullptr);
}

void TestMemProxy::silentHelperRaisesOnlyForRefresh_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("inside");
    for (int operation = 0; operation <= 4; ++operation)
        QTest::addRow("operation %d", operation) << operation << (operation == 0 ? 3 : 2);
}

void TestMemProxy::silentHelperRaisesOnlyForRefresh()
{
    QFETCH(int, operation);
    QFETCH(int, inside);
    unsigned char count = 2;
    {
        TMemSilentHelper helper(count, operation);
        QCOMPARE(int(count), inside);
    }
    QCOMPARE(int(count), 2);
}

void TestMemProxy::observerDataEventKeepsLowSixteenBits()
{
    TObserverProxy observer;
    quint16 received = 0;
    connect(&observer, &TObserverProxy::trigger, this,
            [&](const quint8* data, int, quint32) {
                received = *reinterpret_cast<const quint16*>(data);
            });
    TObserverDataEvent event(reinterpret_cast<void*>(quintptr(0x12345678)));
    QVERIFY(observer.event(&event));
    QCOMPARE(received, quint16(0x5678));

    QEvent other(QEvent::Type(TObserverProxy::kDataEventType + 1));
    QVERIFY(!observer.event(&other));
}

void TestMemProxy::workerAlertsCollapseIntoOneRefresh()
{
    TBoundControl f;

    // Many edits on another thread before the GUI thread runs.
    runOnWorker([&] {
        for (int value = 1; value <= 50; ++value)
            f.edit(value);
    });
    QCOMPARE(f.control.postedFromOtherThreads.load(), 50);
    QCOMPARE(f.control.pendingRefreshes(), 1);
    QVERIFY(f.control.calls.isEmpty());

    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.control.calls.size(), 1);
    QCOMPARE(f.control.calls[0].operation, 0);
    QCOMPARE(f.control.calls[0].extra, 0u);
    QCOMPARE(f.control.calls[0].value, 50); // the value current when the refresh ran
    QCOMPARE(f.control.pendingRefreshes(), 0);

    // The gate is open again.
    runOnWorker([&] { f.edit(51); });
    QCOMPARE(f.control.pendingRefreshes(), 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.control.calls.size(), 2);
    QCOMPARE(f.control.calls[1].value, 51);
}

void TestMemProxy::refreshOfADestroyedProxyIsDropped()
{
    CFakeMemAPI memory;
    defineVolume(memory);
    auto* control = new TProbeControl;
    QPointer<TProbeControl> watch(control);
    control->setNamedAddress(kName);
    memory.MAPI_assignServer(control, 0);

    runOnWorker([&] { memory.MAPI_setIndParam(3, 5, 2, 8, 0, IMemAPI::ePostMarkSendDirty); });
    QCOMPARE(control->pendingRefreshes(), 1);
    delete control;

    const int locks = memory.lockCalls();
    QCoreApplication::sendPostedEvents();
    QVERIFY(watch.isNull());
    // The callback still ran: it took and released the lock, and called nobody.
    QVERIFY(memory.lockCalls() > locks);
    QCOMPARE(memory.lockCalls(), memory.unlockCalls());
}

void TestMemProxy::refreshesOfAReleasedMemoryRunNothing_data()
{
    QTest::addColumn<bool>("controlsKept");
    QTest::newRow("controls closed first") << false;
    QTest::newRow("controls kept") << true;
}

// A memory API released while refreshes of its controls still wait in the queue (nobody pumped
// it) cancels them: they neither lock the freed memory API (AddressSanitizer reports any use)
// nor reach a control, and a control that is kept has its gate open again.
void TestMemProxy::refreshesOfAReleasedMemoryRunNothing()
{
    QFETCH(bool, controlsKept);
    constexpr int kControls = 64;
    auto memory = std::make_unique<CFakeMemAPI>();
    std::vector<std::unique_ptr<TProbeControl>> controls;
    for (int i = 0; i < kControls; ++i) {
        const QString name = QStringLiteral("00kNormalCommon/p%1").arg(i);
        memory->defineAddress(name, {CFakeMemAPI::entry(3, 2, short(i))});
        controls.push_back(std::make_unique<TProbeControl>());
        controls.back()->setNamedAddress(name);
        memory->MAPI_assignServer(controls.back().get(), 0);
        controls.back()->calls.clear();
    }
    // A refresh of another memory API waits beside them.
    TBoundControl other;

    runOnWorker([&] {
        for (int i = 0; i < kControls; ++i)
            memory->MAPI_setIndParam(3, short(i), 2, i, 0, IMemAPI::ePostMarkSendDirty);
        other.edit(9);
    });
    for (const auto& control : controls)
        QCOMPARE(control->pendingRefreshes(), 1);
    if (!controlsKept)
        controls.clear();
    memory->MAPI_closingDown(true);
    memory.reset();

    QCoreApplication::sendPostedEvents();
    for (const auto& control : controls) {
        QVERIFY(control->calls.isEmpty());
        QCOMPARE(control->pendingRefreshes(), 0);
    }
    QCOMPARE(other.control.calls.size(), 1);
    QCOMPARE(other.control.calls[0].value, 9);
    QCOMPARE(other.control.pendingRefreshes(), 0);
}

void TestMemProxy::nothingIsPostedWhileClosingDown()
{
    TBoundControl f;
    f.memory.MAPI_closingDown(true);
    runOnWorker([&] { MAPI_postObserverEvent(&f.memory, &f.control); });
    QCOMPARE(f.control.pendingRefreshes(), 0);
    QCoreApplication::sendPostedEvents();
    QVERIFY(f.control.calls.isEmpty());
}

void TestMemProxy::undeliveredRefreshIsFreed()
{
    // A refresh whose event is dropped (the dispatcher or the application goes first) runs
    // nothing; what it holds goes with the event (the leak check of a sanitized build).
    TBoundControl f;
    runOnWorker([&] { f.edit(9); });
    QCOMPARE(f.control.pendingRefreshes(), 1);
    QCoreApplication::removePostedEvents(CAppServer::MS());
    QCoreApplication::sendPostedEvents();
    QVERIFY(f.control.calls.isEmpty());
}

// Memory APIs come and go on this thread, each with a refresh of its control queued, while a
// worker keeps alerting a control of another memory API (whose refreshes this thread runs): the
// refreshes that wait are registered, cancelled and run from both threads at once, and the
// register is made and freed again many times meanwhile. Run under ThreadSanitizer too.
void TestMemProxy::memoriesGoWhileAnotherThreadRefreshes()
{
    constexpr int kRounds = 300;
    TBoundControl other;
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0};
    QThread* worker = QThread::create([&] {
        while (!stop.load()) {
            other.edit(edits.fetch_add(1) % 100);
            QThread::yieldCurrentThread();
        }
    });
    worker->start();
    for (int round = 0; round < kRounds; ++round) {
        auto memory = std::make_unique<CFakeMemAPI>();
        defineVolume(*memory);
        TProbeControl control;
        control.setNamedAddress(kName);
        memory->MAPI_assignServer(&control, 0);
        control.calls.clear();
        MAPI_postObserverEvent(memory.get(), &control);
        QCOMPARE(control.pendingRefreshes(), 1);
        if (round % 3 == 0)
            QCoreApplication::sendPostedEvents(); // now and then it runs before its memory goes
        memory.reset();
        QCOMPARE(control.pendingRefreshes(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(control.calls.size(), round % 3 == 0 ? 1 : 0);
    }
    stop = true;
    QVERIFY(worker->wait(30000));
    delete worker;
    // The last edit's alert may still be on its way from the memory's task thread.
    const int last = (edits.load() - 1) % 100;
    QTRY_VERIFY_WITH_TIMEOUT(
        !other.control.calls.isEmpty() && other.control.calls.last().value == last, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(other.control.pendingRefreshes(), 0, 10000);
}

QTEST_MAIN(TestMemProxy)
#include "tst_memproxy.moc"
