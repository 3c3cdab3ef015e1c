// The notifier over consecutive channels.

#include "fakememapi.h"
#include "simplenotifierrange.h"
#include "valuereceiver.h"

#include <QTest>

// Checks that one notifier observes several consecutive channels of the same parameter, and lets
// go of them together. The helper binds a range of three channels to a fake memory; each test then
// edits channels directly in the memory and looks at whether the receiver got a report.
class TestSimpleNotifierRange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editsOfEveryCoveredChannelAreReported_data();
    void editsOfEveryCoveredChannelAreReported();
    void disconnectingDropsEveryChannel();

private:
    // Kept out of the slots section, because Qt Test would run a private slot as a test.
    CSimpleNotifierRange* bind(CFakeMemAPI& memory, TValueReceiver& receiver);
};

// Three channels starting at channel 4 of element 3, param 5.
CSimpleNotifierRange* TestSimpleNotifierRange::bind(CFakeMemAPI& memory, TValueReceiver& receiver)
{
    memory.defineAddress(QStringLiteral("04kGroup/kParam"), {CFakeMemAPI::entry(3, 4, 5)});
    auto* notifier = new CSimpleNotifierRange(&receiver, "range", 3);
    notifier->setAlwaysUpdate(true); // every refresh reports, changed or not
    CSimpleNotifier::Create(memory, &receiver, QStringLiteral("04kGroup/kParam"), 0,
                            SLOT(onValue(int)), notifier);
    // Drops reports made while binding, so that a value in the list can come only from the edit
    // under test.
    receiver.values.clear();
    return notifier;
}

void TestSimpleNotifierRange::editsOfEveryCoveredChannelAreReported_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("reported");
    // The range covers 4 to 4 + 3 - 1 = 6; the rows for 3 and 7 catch a range that is one channel
    // too wide at either end.
    QTest::newRow("below") << 3 << false;
    QTest::newRow("first") << 4 << true;
    QTest::newRow("second") << 5 << true;
    QTest::newRow("third") << 6 << true;
    QTest::newRow("above") << 7 << false;
}

void TestSimpleNotifierRange::editsOfEveryCoveredChannelAreReported()
{
    QFETCH(int, channel);
    QFETCH(bool, reported);
    CFakeMemAPI memory;
    TValueReceiver receiver;
    bind(memory, receiver);
    memory.MAPI_setIndParam(3, 5, short(channel), 9, 0, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(receiver.values.isEmpty(), !reported);
}

void TestSimpleNotifierRange::disconnectingDropsEveryChannel()
{
    CFakeMemAPI memory;
    TValueReceiver receiver;
    CSimpleNotifierRange* notifier = bind(memory, receiver);
    notifier->disconnectMemAPI();
    QVERIFY(!notifier->isConnected());
    // Goes through all three channels, since dropping just the first would leave 5 and 6
    // reporting.
    for (short channel = 4; channel <= 6; ++channel)
        memory.MAPI_setIndParam(3, 5, channel, 9, 0, IMemAPI::ePostMarkSendDirty);
    QVERIFY(receiver.values.isEmpty());
}

QTEST_GUILESS_MAIN(TestSimpleNotifierRange)
#include "tst_simplenotifierrange.moc"
