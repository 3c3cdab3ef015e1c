// The notifier with its own value range, stepping and inactive mode.

#include "fakememapi.h"
#include "valuerangeproxy.h"
#include "valuereceiver.h"

#include <QTest>

namespace {

// Element 3, param 5, channel 2 with limits 10..90; channel 0 has limits 0..127.
struct TFixture {
    CFakeMemAPI memory;
    TValueReceiver receiver;
    CValueRangeProxy* proxy;

    explicit TFixture(int value, bool ownRange)
    {
        memory.defineAddress(QStringLiteral("02kGroup/kParam"), {CFakeMemAPI::entry(3, 2, 5)});
        memory.defineParam(3, 5, 2, {.value = value, .min = 10, .max = 90});
        // Channel 0 gets limits unlike those of channel 2, so that a test can tell which of the
        // two the range was taken from.
        memory.defineParam(3, 5, 0, {.min = 0, .max = 127});
        proxy = new CValueRangeProxy(&receiver, "range");
        // Set before the binding, because the first refresh comes with it and must already be
        // clipped.
        if (ownRange)
            proxy->setRange(20, 31);
        CSimpleNotifier::Create(memory, &receiver, QStringLiteral("02kGroup/kParam"), 0,
                                SLOT(onValue(int)), proxy);
    }
};

} // namespace

class TestValueRangeProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rangeComesFromChannelZeroUnlessSet_data();
    void rangeComesFromChannelZeroUnlessSet();
    void refreshIsClippedToTheRange();
    void steppingStopsAtTheEnds();
    void inactiveProxyKeepsValuesToItself();
};

void TestValueRangeProxy::rangeComesFromChannelZeroUnlessSet_data()
{
    QTest::addColumn<bool>("ownRange");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("parameter's limits") << false << 0 << 127;
    // The upper argument is exclusive: setRange(20, 31) gives 20 to 30.
    QTest::newRow("setRange(20, 31)") << true << 20 << 30;
}

void TestValueRangeProxy::rangeComesFromChannelZeroUnlessSet()
{
    QFETCH(bool, ownRange);
    QFETCH(int, low);
    QFETCH(int, high);
    TFixture f(25, ownRange);
    QCOMPARE(f.proxy->low(), low);
    QCOMPARE(f.proxy->high(), high);
}

void TestValueRangeProxy::refreshIsClippedToTheRange()
{
    TFixture f(50, true);
    // The memory holds 50, allowed by its own limits of 10 to 90, but the proxy's range ends at
    // 30.
    QCOMPARE(f.receiver.values, QList<int>{30});
    QVERIFY(f.memory.writes().isEmpty()); // shown, not written back
}

void TestValueRangeProxy::steppingStopsAtTheEnds()
{
    TFixture f(29, true);
    f.proxy->incValue();
    f.proxy->incValue();
    // 29 goes to 30 and the second step has no effect, so there is a single write.
    QCOMPARE(f.proxy->getValue(), 30);
    QCOMPARE(f.memory.writes().size(), 1);

    f.proxy->setValue(21);
    f.proxy->decValue();
    f.proxy->decValue();
    QCOMPARE(f.proxy->getValue(), 20);
    // Steps that hit an end are not reported: 30 and 20 each appear once although each was stepped
    // at twice.
    QCOMPARE(f.receiver.values, (QList<int>{29, 30, 21, 20}));
}

void TestValueRangeProxy::inactiveProxyKeepsValuesToItself()
{
    TFixture f(25, true);
    f.proxy->disableActiveMode();
    // While inactive the proxy still reports to its receiver but writes nothing, so the memory
    // stays at 25.
    f.proxy->setValue(27);
    QCOMPARE(f.receiver.values, (QList<int>{25, 27}));
    QVERIFY(f.memory.writes().isEmpty());

    // Edits of the memory do not reach it, and reading gives its own value.
    f.memory.MAPI_setIndParam(3, 5, 2, 22, 0, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(f.receiver.values, (QList<int>{25, 27}));
    QCOMPARE(f.proxy->getValue(), 27);

    f.proxy->enableActiveMode();
    // Once active again the proxy reads the memory: its own 27 gives way to the 22 edited in the
    // meantime.
    QCOMPARE(f.proxy->getValue(), 22);
}

QTEST_GUILESS_MAIN(TestValueRangeProxy)
#include "tst_valuerangeproxy.moc"
