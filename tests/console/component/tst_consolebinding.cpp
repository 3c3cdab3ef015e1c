// Binding controls through the console: a proxy takes the entry of its named address that fits
// the server channel, is shown and refreshed by writes to its address; a proxy whose names the
// tables lack, or whose entries miss the server channel, stays unbound, hidden and without an
// address; a whole window binds silently with its signals held; nothing binds while the console
// closes down.

#include "appserver.h"
#include "consolerig.h"
#include "quarnimemapiqobject.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A control that counts the values it would write back: a refresh that is not silent writes.
class TWritingControl : public TProbeControl {
    Q_OBJECT
public:
    // Counts refreshes that arrive while silentCount() is zero, the state in which a real control
    // would send its value back to the console.
    int writesBack = 0;
    QList<quint8> silentAtRefresh;

public Q_SLOTS:
    // The base call keeps the refresh count going. silentCount() has to be read inside this call,
    // because the binding has brought it back to zero by the time the test can look at the
    // control.
    void process(const quint8* data, int operation, quint32 extra) override
    {
        TProbeControl::process(data, operation, extra);
        silentAtRefresh.append(silentCount());
        if (silentCount() == 0)
            ++writesBack;
    }
};

// The address a row expects, in the order element, channel, param. MAPI_setIndParam takes param
// before channel, so Binding{0x41, 2, 32} is written there as (0x41, 32, 2, ...).
struct Binding {
    short element, channel, param;
};

} // namespace

// Makes Binding usable as a test data column and by QFETCH. The macro has to stand outside the
// unnamed namespace, at global scope.
Q_DECLARE_METATYPE(Binding)

class TestConsoleBinding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void bindsTheEntryForTheServerChannel_data();
    void bindsTheEntryForTheServerChannel();
    void boundControlFollowsWritesToItsAddress();
    void unresolvedControlStaysUnboundAndHidden_data();
    void unresolvedControlStaysUnboundAndHidden();
    void rebindingOutsideEveryEntryDropsTheOldAddress();
    void negativeServerChannelIsRefused();
    void windowBindsSilentlyWithSignalsHeld();
    void nothingBindsWhileClosingDown();
};

void TestConsoleBinding::bindsTheEntryForTheServerChannel_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("serverChannel");
    QTest::addColumn<Binding>("bound");
    // The server channel 40 leaves no trace in the result: an absolute name gives the same address
    // whatever channel is assigned.
    QTest::newRow("absolute") << QStringLiteral("00kNormalAudition/kNrmAudVeloShift") << 40
                              << Binding{0x40, 0x07, 3};
    // The server channel becomes the channel: 2 gives 41 02 with param 32 unchanged.
    QTest::newRow("relative channel") << QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel")
                                      << 2 << Binding{0x41, 2, 32};
    // The channel is one above the server channel: 5 gives 6.
    QTest::newRow("relative channel + 1") << QStringLiteral("FDkDrumKey/kDrmKeyWaveNumber") << 5
                                          << Binding{0x47, 6, 6};
    // Here the server channel moves the param instead: 32 + 3 = 35, while the channel stays 0.
    QTest::newRow("relative param") << QStringLiteral("00kNormalElementAmplitude/@kNrmElmLevel")
                                    << 3 << Binding{0x41, 0, 35};
    // The first entry does not take server channel 74, so the search goes on to the entry after
    // the semicolon, which does.
    QTest::newRow("second entry")
        << QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel;0400kNormalCommon/kNrmComVolume")
        << 74 << Binding{0x40, 0x00, 1};
}

void TestConsoleBinding::bindsTheEntryForTheServerChannel()
{
    QFETCH(QString, address);
    QFETCH(int, serverChannel);
    QFETCH(Binding, bound);
    ConsoleRig rig;
    TProbeControl control;
    control.setNamedAddress(address);
    // Hidden explicitly first, so that the isHidden() check below proves that binding shows the
    // control.
    control.hide();
    QCOMPARE(rig.api()->MAPI_assignServerChannel(&control, serverChannel), KtResult::Ok);
    QVERIFY(control.isConnected());
    QCOMPARE(control.memAPI(), rig.api());
    QCOMPARE(control.element, bound.element);
    QCOMPARE(control.channel, bound.channel);
    QCOMPARE(control.param, bound.param);
    QVERIFY(!control.isHidden());
    QVERIFY(control.eventFilterInstalled());
}

void TestConsoleBinding::boundControlFollowsWritesToItsAddress()
{
    ConsoleRig rig;
    TProbeControl control;
    control.setNamedAddress(QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel"));
    rig.api()->MAPI_assignServerChannel(&control, 2);
    // The arguments run element, param, channel, value. This is the bound address, so the write
    // refreshes the control; the next write differs just in its channel, 3, and must leave the
    // count at 1.
    rig.api()->MAPI_setIndParam(0x41, 32, 2, 90, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(control.refreshes.load(), 1);
    rig.api()->MAPI_setIndParam(0x41, 32, 3, 90, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(control.refreshes.load(), 1);
    // Rebinding to another server channel moves the control to that element's address.
    rig.api()->MAPI_assignServerChannel(&control, 3);
    QCOMPARE(control.channel, short(3));
    // The value has to change from 90 to 91: both channels already hold 90, and a write of an
    // unchanged value alerts nobody, so the checks below would say nothing about the binding.
    rig.api()->MAPI_setIndParam(0x41, 32, 2, 91, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(control.refreshes.load(), 1);
    rig.api()->MAPI_setIndParam(0x41, 32, 3, 91, ~0u, IMemAPI::ePostMarkSendDirty);
    QCOMPARE(control.refreshes.load(), 2);
}

// Each row breaks one step of resolving the name: the group, the parameter, the hexadecimal prefix
// (G is no digit) and a text too short to hold a prefix.
void TestConsoleBinding::unresolvedControlStaysUnboundAndHidden_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("unknown group") << QStringLiteral("00kNoSuchGroup/kNrmAudVeloShift");
    QTest::newRow("unknown parameter") << QStringLiteral("00kNormalAudition/kNoSuchParam");
    QTest::newRow("bad digits") << QStringLiteral("0GkNormalAudition/kNrmAudVeloShift");
    QTest::newRow("one character") << QStringLiteral("0");
}

void TestConsoleBinding::unresolvedControlStaysUnboundAndHidden()
{
    QFETCH(QString, address);
    ConsoleRig rig;
    TProbeControl control;
    // Shown first, so that being hidden afterwards is the work of the failed binding.
    control.show();
    control.setNamedAddress(address);
    // Must be announced before the call that logs it; the test fails if the warning does not come.
    // It is logged while binding, not by setNamedAddress above.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Named address")));
    // A name that cannot be resolved is still reported as Ok; callers learn of it from
    // isConnected(), not from the result.
    QCOMPARE(rig.api()->MAPI_assignServerChannel(&control, 0), KtResult::Ok);
    QVERIFY(!control.isConnected());
    QVERIFY(control.isHidden());
    QVERIFY(!control.memAPIReady());
    // An edit of the unbound control reaches no parameter: element 0, param 0 included.
    double value = 0, min = 0, max = 0;
    bool valid = false;
    // Both calls must refuse by returning false. The rig cleared the port's record and left the
    // document unmarked, so a message or a dirty mark below could come just from these two calls.
    QVERIFY(!control.setInformation(5));
    QVERIFY(!control.getInformation(value, min, max, valid));
    QVERIFY(rig.port.messages.isEmpty());
    QVERIFY(!rig.console->qself()->m_dirty);
}

void TestConsoleBinding::rebindingOutsideEveryEntryDropsTheOldAddress()
{
    ConsoleRig rig;
    TProbeControl control;
    control.setNamedAddress(
        QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel;0400kNormalCommon/kNrmComVolume"));
    // 74 fits the second entry, 77 in the next assignment fits neither. The second call must
    // therefore undo the first binding and not leave it in place.
    rig.api()->MAPI_assignServerChannel(&control, 74);
    QVERIFY(control.isConnected());
    rig.api()->MAPI_assignServerChannel(&control, 77);
    QVERIFY(!control.isConnected());
    QVERIFY(control.isHidden());
    QVERIFY(!control.memAPIReady());
    // The old address no longer reaches the control.
    rig.api()->MAPI_setIndParam(0x40, 1, 0x00, 20, ~0u, IMemAPI::ePostMarkSendDirty);
    // Zero also because assigning a server channel to a single control does not refresh it, unlike
    // binding a window with MAPI_assignServer.
    QCOMPARE(control.refreshes.load(), 0);
}

void TestConsoleBinding::negativeServerChannelIsRefused()
{
    ConsoleRig rig;
    TProbeControl control;
    control.setNamedAddress(QStringLiteral("00kNormalAudition/kNrmAudVeloShift"));
    // Unlike an unresolved name, a negative channel gives Failure, and the control is not even
    // given the console's interface.
    QCOMPARE(rig.api()->MAPI_assignServerChannel(&control, -1), KtResult::Failure);
    QVERIFY(!control.isConnected());
    QVERIFY(!control.memAPI());
}

void TestConsoleBinding::windowBindsSilentlyWithSignalsHeld()
{
    ConsoleRig rig;
    // Declared after the rig so that it is destroyed first: its controls, which it owns as
    // children, go while the console still exists.
    QWidget window;
    auto* outer = new TWritingControl;
    outer->setParent(&window);
    auto* inner = new TWritingControl;
    // A child of a proxy, not of the window, so the binding has to descend through the whole
    // widget tree and not stop at a control it has bound.
    inner->setParent(outer);
    auto* unbound = new TWritingControl;
    unbound->setParent(&window);
    outer->setNamedAddress(QStringLiteral("FEkNormalElementAmplitude/kNrmElmLevel"));
    inner->setNamedAddress(QStringLiteral("00kNormalAudition/kNrmAudVeloShift"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Named address")));
    unbound->setNamedAddress(QStringLiteral("00kNoSuchGroup/kNoSuchParam"));
    // Shows the children with the window; otherwise the unbound control would be hidden from the
    // start and the later check would prove nothing.
    window.show();

    QObject* document = rig.api()->MAPI_qself();
    QCOMPARE(rig.api()->MAPI_assignServer(&window, 1), KtResult::Ok);
    // The blocking must be lifted again on return, for the document and the controls alike; a
    // block left behind would silence later edits.
    QVERIFY(!document->signalsBlocked());
    QVERIFY(!outer->signalsBlocked() && !inner->signalsBlocked());

    QVERIFY(outer->isConnected() && inner->isConnected());
    QCOMPARE(outer->channel, short(1));
    QVERIFY(!unbound->isConnected());
    QVERIFY(unbound->isHidden());
    // Every proxy is refreshed once (process(0, 0, 1)), silently: nothing is written back.
    for (TWritingControl* control : {outer, inner, unbound}) {
        QCOMPARE(control->refreshes.load(), 1);
        QCOMPARE(control->writesBack, 0);
        // The silent state must end with the binding, or later edits by the user would not be
        // written back.
        QCOMPARE(control->silentCount(), quint8(0));
    }
}

void TestConsoleBinding::nothingBindsWhileClosingDown()
{
    ConsoleRig rig;
    QWidget window;
    auto* control = new TProbeControl;
    control->setParent(&window);
    control->setNamedAddress(QStringLiteral("00kNormalAudition/kNrmAudVeloShift"));
    // Set before the binding. The call below still returns Ok, so the refusal shows in the control
    // alone: it is neither connected nor given the refresh that a window binding otherwise brings.
    rig.api()->MAPI_closingDown(true);
    QCOMPARE(rig.api()->MAPI_assignServer(&window, 0), KtResult::Ok);
    QVERIFY(!control->isConnected());
    QCOMPARE(control->refreshes.load(), 0);
}

// Supplies main() with an application object, which the widgets here need. The .moc file is
// included because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestConsoleBinding)
#include "tst_consolebinding.moc"
