// The widget-less notifier: reports value changes of one parameter and writes values back.

#include "appserver.h"
#include "fakememapi.h"
#include "paraminfo.h"
#include "resultcodes.h"
#include "simplenotifier.h"
#include "valuereceiver.h"

#include <QDataStream>
#include <QTest>
#include <QThread>

namespace {

// Drives a CSimpleNotifier between a fake memory and a receiver object. An edit of the memory
// refreshes the notifier, which reports the value to the receiver's slot; a value set on the
// notifier is written to the memory and reported too. The tests read both ends, the receiver's
// list of values and the memory's list of writes, to tell a report from a write. Creating a
// notifier on a bound channel already reports once, so several tests clear the list first.
const QString kName = QStringLiteral("00kNormalCommon/kNrmComPan");

// One parameter at element 3, param 5, channel 2. The address entry names the channel second,
// while the calls on the memory name it last.
struct TFixture {
    // Declared before the receiver and so destroyed after it: the notifier is a child of the
    // receiver and has to go while the memory still exists.
    CFakeMemAPI memory;
    TValueReceiver receiver;

    TFixture(int value = 0)
    {
        memory.defineAddress(kName, {CFakeMemAPI::entry(3, 2, 5, 0, 32)});
        memory.defineParam(3, 5, 2, {.value = value, .defaultValue = 64});
    }

    CSimpleNotifier* create(int serverChannel = 0, const char* slot = SLOT(onValue(int)))
    {
        return CSimpleNotifier::Create(memory, &receiver, kName, serverChannel, slot);
    }

    // Stands for a change made elsewhere. It bypasses the notifier but still counts in
    // memory.writes().
    void edit(int value)
    {
        memory.MAPI_setIndParam(3, 5, 2, value, 0, IMemAPI::ePostMarkSendDirty);
    }
};

} // namespace

class TestSimpleNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One server instance is held for the whole run and released after the last test.
    void initTestCase() { m_server = CAppServer::Instance(); }
    void cleanupTestCase() { m_server->release(); }

    void firstRefreshReportsEvenZero();
    void unchangedRefreshReportsOnlyWithAlwaysUpdate_data();
    void unchangedRefreshReportsOnlyWithAlwaysUpdate();
    void refreshReportsWithoutWritingBack();
    void receiverValueIsWrittenOnceAndReported();
    void sameValueIsReportedWhenTheEditStateChanged();
    void slotTakingTheNotifierGetsTheObjectSignal_data();
    void slotTakingTheNotifierGetsTheObjectSignal();
    void negativeServerChannelWaitsForTheWindowsBinding();
    void resolvedAddressFormStaysUnconnected();
    void defaultIsWritten();
    void copyWritesTheCurrentValueRecord();
    void pasteTakesTheRecordOnlyForIdenticalElements_data();
    void pasteTakesTheRecordOnlyForIdenticalElements();
    void alertsFromAnotherThreadReportOnceOnTheGuiThread();
    void notifierDiesWithItsReceiver();

private:
    CAppServer* m_server = nullptr;
};

void TestSimpleNotifier::firstRefreshReportsEvenZero()
{
    // Zero is the hard case: a comparison with a cache that starts at zero would swallow this
    // first report.
    TFixture f(0);
    CSimpleNotifier* notifier = f.create();
    QVERIFY(notifier);
    QCOMPARE(notifier->parent(), &f.receiver);
    QVERIFY(notifier->isConnected());
    QCOMPARE(f.receiver.values, QList<int>{0});
    QCOMPARE(notifier->getValue(), 0);
}

void TestSimpleNotifier::unchangedRefreshReportsOnlyWithAlwaysUpdate_data()
{
    QTest::addColumn<bool>("alwaysUpdate");
    QTest::addColumn<QList<int>>("reported");
    QTest::newRow("plain") << false << QList<int>{7};
    QTest::newRow("always update") << true << QList<int>{7, 7};
}

void TestSimpleNotifier::unchangedRefreshReportsOnlyWithAlwaysUpdate()
{
    QFETCH(bool, alwaysUpdate);
    QFETCH(QList<int>, reported);
    TFixture f(7);
    CSimpleNotifier* notifier = f.create();
    // Set by name through the meta-object. The 7 edited next equals the value already reported, so
    // a second 7 can come only from this property.
    notifier->setProperty("alwaysUpdate", alwaysUpdate);
    f.edit(7);
    QCOMPARE(f.receiver.values, reported);
}

void TestSimpleNotifier::refreshReportsWithoutWritingBack()
{
    TFixture f(7);
    CSimpleNotifier* notifier = f.create();
    f.receiver.writeBackFrom = notifier; // changes the value inside the refresh
    // The refresh reports 9 and the receiver answers by setting 10 on the notifier. That 10 is
    // reported, giving 7, 9, 10, but not written, as a refresh must not feed back into the memory.
    f.edit(9);
    QCOMPARE(f.memory.writes().size(), 1); // only the edit itself
    QCOMPARE(f.memory.writes()[0].value, 9);
    QCOMPARE(f.receiver.values, (QList<int>{7, 9, 10}));
    // The count has to be back at 0 after the refresh, even though the receiver set a value in the
    // middle of it.
    QCOMPARE(notifier->silentCount(), 0);

    // Outside a refresh the same change is written.
    f.receiver.writeBackFrom = notifier;
    // Now both steps reach the memory: 30 is written, the receiver answers with 31, and that is
    // written as well. With the earlier edit this makes three writes.
    notifier->setValue(30);
    QCOMPARE(f.memory.writes().size(), 3);
    QCOMPARE(f.memory.writes()[1].value, 30);
    QCOMPARE(f.memory.writes()[2].value, 31);
}

void TestSimpleNotifier::receiverValueIsWrittenOnceAndReported()
{
    TFixture f(7);
    CSimpleNotifier* notifier = f.create();
    f.receiver.values.clear();

    notifier->setValue(20);
    QCOMPARE(f.memory.writes().size(), 1);
    QCOMPARE(f.memory.writes()[0].value, 20);
    QCOMPARE(f.receiver.values, QList<int>{20});

    // Repeating the value changes neither list: no second write and no second report.
    notifier->setValue(20);
    QCOMPARE(f.memory.writes().size(), 1);
    QCOMPARE(f.receiver.values, QList<int>{20});
}

void TestSimpleNotifier::sameValueIsReportedWhenTheEditStateChanged()
{
    TFixture f(7);
    CSimpleNotifier* notifier = f.create();
    f.receiver.values.clear();
    // Redefines the parameter without a notification. The value stays 7, so the visible flag is
    // the sole difference the notifier can find.
    f.memory.defineParam(3, 5, 2, {.value = 7, .visible = false});
    notifier->setValue(7);
    QCOMPARE(f.receiver.values, QList<int>{7});
    notifier->setValue(7); // the state is cached now
    QCOMPARE(f.receiver.values, QList<int>{7});
    QVERIFY(f.memory.writes().isEmpty());
}

void TestSimpleNotifier::slotTakingTheNotifierGetsTheObjectSignal_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<bool>("withUserData");
    QTest::newRow("value only") << QByteArray(SLOT(onValue(int))) << false;
    // The signature of the slot decides which signal is connected; the form with the notifier lets
    // the receiver get at the user data.
    QTest::newRow("value and notifier") << QByteArray(SLOT(onValueObj(int, CSimpleNotifier*)))
                                        << true;
}

void TestSimpleNotifier::slotTakingTheNotifierGetsTheObjectSignal()
{
    QFETCH(QByteArray, slot);
    QFETCH(bool, withUserData);
    TFixture f(3);
    int tag = 0;
    // The address of tag is the user data; it is compared as a pointer and its content does not
    // matter.
    CSimpleNotifier::Create(f.memory, &f.receiver, kName, 0, slot.constData(), nullptr, &tag);
    QCOMPARE(f.receiver.values, QList<int>{3});
    QCOMPARE(f.receiver.userData, withUserData ? QList<void*>{&tag} : QList<void*>{});
}

void TestSimpleNotifier::negativeServerChannelWaitsForTheWindowsBinding()
{
    TFixture f(5);
    CSimpleNotifier* notifier = f.create(-1);
    QVERIFY(!notifier->isConnected());
    // The memory takes the 6, but nothing is reported while the notifier is unbound.
    f.edit(6);
    QVERIFY(f.receiver.values.isEmpty());

    // Binding the receiver to server channel 0 also binds its waiting notifier. The report is 6
    // and not 5, so the value is read at this moment.
    f.memory.MAPI_assignServer(&f.receiver, 0);
    QCOMPARE(f.receiver.values, QList<int>{6});
}

void TestSimpleNotifier::resolvedAddressFormStaysUnconnected()
{
    TFixture f(5);
    const IMemAPI::TSingleAddress address = CFakeMemAPI::entry(3, 2, 5);
    // This overload takes the address itself instead of a name, hence the empty namedAddress()
    // below.
    CSimpleNotifier* notifier = CSimpleNotifier::Create(f.memory, &f.receiver, &address, 0,
                                                        SLOT(onValue(int)));
    QVERIFY(!notifier->isConnected());
    QVERIFY(notifier->namedAddress().isEmpty());
    QCOMPARE(f.receiver.values, QList<int>{5}); // the binding's refresh reads the address
    f.edit(6);
    QCOMPARE(f.receiver.values, QList<int>{5}); // but no observer reaches it
}

void TestSimpleNotifier::defaultIsWritten()
{
    TFixture f(5);
    CSimpleNotifier* notifier = f.create();
    // Writes the 64 that the fixture defined as the default, over the 5.
    notifier->reset2defaults(0);
    QCOMPARE(f.memory.param(3, 5, 2).value, 64);
    QCOMPARE(f.receiver.values.last(), 64);
}

void TestSimpleNotifier::copyWritesTheCurrentValueRecord()
{
    TFixture f(100);
    CSimpleNotifier* notifier = f.create();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_3_3);
    notifier->copyParameters(stream, 0);
    QCOMPARE(bytes, QByteArray::fromHex("00020003000500000064"));
    // Copying reads only; the memory must stay untouched.
    QVERIFY(f.memory.writes().isEmpty());
}

void TestSimpleNotifier::pasteTakesTheRecordOnlyForIdenticalElements_data()
{
    QTest::addColumn<long>("identical");
    QTest::addColumn<int>("stored");
    QTest::newRow("different elements") << 0L << 5;
    QTest::newRow("identical elements") << 1L << 42;
}

void TestSimpleNotifier::pasteTakesTheRecordOnlyForIdenticalElements()
{
    QFETCH(long, identical);
    QFETCH(int, stored);
    TFixture f(5);
    CSimpleNotifier* notifier = f.create();
    // Sets what the fake memory replies when the paste asks whether the two elements are
    // identical.
    f.memory.setIdenticalElementsAnswer(identical);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The record's address differs from the notifier's in element, channel and param, so a
        // paste to the wrong place would show.
        TParamInfoWriter(TParamInfo{9, 1, 7, 42}, &out);
    }
    QDataStream in(bytes);
    notifier->pasteParameters(in, 0);
    // The notifier's element and param, and the record's element (9), not its param (7).
    QCOMPARE(f.memory.identicalElementsQuestions(), (QList<QList<int>>{{3, 5, 9}}));
    // With the answer 1 the 42 lands at the notifier's own address, not at the record's; with 0
    // the old 5 stays.
    QCOMPARE(f.memory.param(3, 5, 2).value, stored);
    QCOMPARE(f.receiver.values.last(), stored);
}

void TestSimpleNotifier::alertsFromAnotherThreadReportOnceOnTheGuiThread()
{
    TFixture f(1);
    f.create();
    f.receiver.values.clear();
    QThread* worker = QThread::create([&] {
        f.edit(2);
        f.edit(3);
    });
    worker->start();
    // Both edits are complete from here on, so the empty list below means deferred and not merely
    // late.
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(f.receiver.values.isEmpty());
    // Runs the posted refresh without an event loop. The two edits collapse into one report, which
    // reads the latest value, 3, and skips 2.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.receiver.values, QList<int>{3});
}

void TestSimpleNotifier::notifierDiesWithItsReceiver()
{
    CFakeMemAPI memory;
    auto* receiver = new TValueReceiver;
    // The channel -1 leaves the notifier unbound, so the test needs no address in the memory. The
    // QPointer turns null when the object is destroyed.
    QPointer<CSimpleNotifier> notifier =
        CSimpleNotifier::Create(memory, receiver, kName, -1, SLOT(onValue(int)));
    delete receiver;
    QVERIFY(notifier.isNull());
}

QTEST_MAIN(TestSimpleNotifier)
#include "tst_simplenotifier.moc"
