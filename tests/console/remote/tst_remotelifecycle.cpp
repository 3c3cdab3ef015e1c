// The control-surface manager's lifecycle: constructed disabled and silent, InitSet with and
// without a usable template, Refresh by flag bits, the refresh countdown of the 100 ms timer
// (ticks delivered by calling timerEvent directly), one timer however often it is initialised.
// The recording port on the controller's port 1 shows what reaches the surface: LED 41 is
// note 29 in our template.

#include "fakedialogs.h"
#include "prmctrl.h"
#include "recordingport.h"
#include "remotectrlmng.h"
#include "remotefixture.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QTimerEvent>

#include <memory>

namespace {

const QByteArray kLed41Off = QByteArray::fromHex("902900");
const QByteArray kLed41On = QByteArray::fromHex("90297f");
const QList<QByteArray> kInitMessages {QByteArray::fromHex("b00000"),
                                       QByteArray::fromHex("f04310200af7")};
// The page of the initial window, "Voice": a name of its own and, as this controller knows no
// parameters, the template's invalid characters for the rest.
const QList<QByteArray> kInitPage {
    QByteArray::fromHex("f043103e0e6000") + "****** Name" + QByteArray(44, ' ')
        + QByteArray::fromHex("f7"),
    QByteArray::fromHex("f043103e0e6040") + "****** *************" + QByteArray(35, ' ')
        + QByteArray::fromHex("f7")};
// The motor faders of bank group 0 and the master: this controller has no parameters, so every
// fader reads as 0.
const QList<QByteArray> kFadersAtZero {
    QByteArray::fromHex("e00000"), QByteArray::fromHex("e10000"), QByteArray::fromHex("e20000"),
    QByteArray::fromHex("e30000"), QByteArray::fromHex("e40000"), QByteArray::fromHex("e50000"),
    QByteArray::fromHex("e60000"), QByteArray::fromHex("e70000"), QByteArray::fromHex("e80000")};

// A controller with the recording port as its port 1, and a manager initialised on a folder.
struct Rig {
    RecordingPort surface;
    CPrmCtrl controller {nullptr};
    RemoteFixture::Folder folder;
    FakeDialogs dialogs;
    std::unique_ptr<CRemoteCtrlMng> manager = std::make_unique<CRemoteCtrlMng>();

    Rig() { controller.SetMIDI(&surface, 1); }
    // InitSet on our template (or `tpl`); what it sends is dropped.
    void init(const QByteArray& tpl = RemoteFixture::surface())
    {
        folder.writeSurface(tpl);
        manager->InitSet(&controller, 1, folder.path());
        surface.messages.clear();
    }
    void tick(int id = -1)
    {
        QTimerEvent event(id == -1 ? manager->TimerId() : id);
        manager->timerEvent(&event);
    }
    QStringList captions() const
    {
        QStringList out;
        for (const ShownMessage& m : dialogs.messages)
            out.append(m.caption);
        return out;
    }
};

int timersOf(QObject* object)
{
    return static_cast<int>(QAbstractEventDispatcher::instance()->registeredTimers(object).size());
}

} // namespace

class TestRemoteLifecycle : public QObject {
    Q_OBJECT

private slots:
    void freshManagerIsSilent();
    void destructionSwitchesLed41Off_data();
    void destructionSwitchesLed41Off();
    void initSetWithoutTemplate();
    void failedReadLeavesManagerDisabled();
    void initSetStartsOneTimer();
    void initSetInPluginMode_data();
    void initSetInPluginMode();
    void refreshFlags_data();
    void refreshFlags();
    void refreshCountdown_data();
    void refreshCountdown();
    void secondSchedulingReplacesCount();
    void otherTimersAndSpentCountChangeNothing();
    void onTimerRunsAtOnce();
    void routeCopy_data();
    void routeCopy();
    void displayModeToggles();
};

void TestRemoteLifecycle::freshManagerIsSilent()
{
    Rig rig;
    QVERIFY(!CPrmCtrl::IsRemoteCtrlMode());
    QVERIFY(!rig.manager->IsEnabled());
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshAll);
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshLed41Off);
    QCOMPARE(rig.manager->TimerId(), 0);
    rig.manager.reset();
    QVERIFY(rig.surface.messages.isEmpty());

    // The controller's own manager as well: nothing initialises it.
    {
        RecordingPort remote;
        {
            CPrmCtrl controller(nullptr);
            controller.SetMIDI(&remote, 1);
            controller.RemoteCtrlMng()->Refresh(CRemoteCtrlMng::kRefreshLed41Off);
        }
        QVERIFY(remote.messages.isEmpty());
    }
}

// Only a surface that was switched on hears its LED 41 go off.
void TestRemoteLifecycle::destructionSwitchesLed41Off_data()
{
    QTest::addColumn<QByteArray>("tpl");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::newRow("initialised") << RemoteFixture::surface() << QList<QByteArray> {kLed41Off};
    QTest::newRow("read failed") << RemoteFixture::edited(RemoteFixture::surface(), {"Time=800"},
        {"Time=0"}) << QList<QByteArray>();
}

void TestRemoteLifecycle::destructionSwitchesLed41Off()
{
    QFETCH(QByteArray, tpl);
    QFETCH(QList<QByteArray>, sent);
    Rig rig;
    rig.init(tpl);
    rig.surface.messages.clear();
    rig.manager.reset();
    QCOMPARE(rig.surface.messages, sent);
}

void TestRemoteLifecycle::initSetWithoutTemplate()
{
    Rig rig;
    rig.manager->InitSet(&rig.controller, 1, rig.folder.path());
    QCOMPARE(rig.captions(), (QStringList {"TQ8", "RemoteCtrl-MakeList"}));
    QCOMPARE(rig.dialogs.messages.first().text, QStringLiteral("Not support"));
    QCOMPARE(rig.manager->TimerId(), 0);
    QCOMPARE(timersOf(rig.manager.get()), 0);
    QVERIFY(!rig.manager->IsEnabled());
}

// A template with one bad section: every later refresh and tick does nothing, and nothing
// reads the state InitSet never set.
void TestRemoteLifecycle::failedReadLeavesManagerDisabled()
{
    Rig rig;
    rig.init(RemoteFixture::edited(
        RemoteFixture::surface(), {"[BankGroup]\nSize=2"}, {"[BankGroup]\nSize=0"}));
    QCOMPARE(rig.captions(),
        (QStringList {"Number of \"Size\" is not right...(0)\nSECTION [BankGroup]",
            "CRemoteCtrlMng::MakeList - 4", "RemoteCtrl-MakeList"}));
    QVERIFY(!rig.manager->IsEnabled());
    QCOMPARE(rig.manager->TimerId(), 0);
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshLed41Off);
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshAll);
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 0);
    rig.manager->OnTimer();
    QVERIFY(rig.surface.messages.isEmpty());
}

// A second InitSet replaces the first one's timer; the first timer's ticks are ignored.
void TestRemoteLifecycle::initSetStartsOneTimer()
{
    Rig rig;
    rig.init();
    QCOMPARE(rig.captions(), QStringList());
    QVERIFY(rig.manager->IsEnabled());
    const int first = rig.manager->TimerId();
    QVERIFY(first != 0);
    QCOMPARE(timersOf(rig.manager.get()), 1);
    rig.manager->InitSet(&rig.controller, 1, rig.folder.path());
    QCOMPARE(timersOf(rig.manager.get()), 1);
    QVERIFY(rig.manager->TimerId() != 0);
    rig.surface.messages.clear();

    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 0);
    if (rig.manager->TimerId() != first) {
        rig.tick(first);
        QVERIFY(rig.surface.messages.isEmpty());
    }
    rig.tick();
    QCOMPARE(rig.surface.messages, QList<QByteArray> {kLed41Off});
}

// In plug-in mode the controller's remote-mode flag decides whether the manager starts enabled;
// the timer starts either way.
void TestRemoteLifecycle::initSetInPluginMode_data()
{
    QTest::addColumn<bool>("remoteModeOn");
    QTest::newRow("remote mode on") << true;
    QTest::newRow("remote mode off") << false;
}

void TestRemoteLifecycle::initSetInPluginMode()
{
    QFETCH(bool, remoteModeOn);
    Rig rig;
    rig.controller.m_bRemotePluginMode = true;
    rig.controller.m_bRemoteModeOn = remoteModeOn;
    rig.folder.writeSurface();
    rig.manager->InitSet(&rig.controller, 1, rig.folder.path());
    QCOMPARE(rig.manager->IsEnabled(), remoteModeOn);
    QVERIFY(rig.manager->TimerId() != 0);
    // Painted only when on: the template's init messages (its "Standalone" list), the faders,
    // the page.
    QCOMPARE(rig.surface.messages,
             remoteModeOn ? kInitMessages + kFadersAtZero + kInitPage : QList<QByteArray>());
    rig.surface.messages.clear();
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshLed41Off);
    QCOMPARE(rig.surface.messages.size(), remoteModeOn ? 1 : 0);
}

// The flag bits that reach the port or the enable state: the remote mode from the controller,
// remote mode off, LED 41 off.
void TestRemoteLifecycle::refreshFlags_data()
{
    QTest::addColumn<bool>("pluginFlag");
    QTest::addColumn<bool>("remoteModeFlag");
    QTest::addColumn<unsigned long>("flags");
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("0x20, no plug-in") << false << true << 0x20ul << QList<QByteArray>() << true;
    QTest::newRow("0x20, remote mode on")
        << true << true << 0x20ul << QList<QByteArray> {kLed41On} << true;
    QTest::newRow("0x20, remote mode off")
        << true << false << 0x20ul << QList<QByteArray> {kLed41Off} << false;
    QTest::newRow("0x40") << false << false << 0x40ul << QList<QByteArray> {kLed41Off} << false;
    QTest::newRow("0x50") << false << false << 0x50ul << QList<QByteArray> {kLed41Off, kLed41Off}
                          << false;
    QTest::newRow("0x10") << false << false << 0x10ul << QList<QByteArray> {kLed41Off} << true;
    // Init messages, the part LEDs (group 0, every part sounding, part 0 selected), the page,
    // the faders,
    // LED 41 off.
    QList<QByteArray> all = kInitMessages;
    for (const char* led : {"902d00", "90097f", "900a7f", "900b7f", "900c7f", "900d7f", "900e7f",
                            "900f7f", "90107f", "900000", "900100", "900200", "900300", "900400",
                            "900500", "900600", "900700", "900800", "90007f"})
        all.append(QByteArray::fromHex(led));
    all += kInitPage;
    all += kFadersAtZero;
    all.append(kLed41Off);
    QTest::newRow("0x1F is not 15") << false << false << 0x1Ful << all << true;
}

void TestRemoteLifecycle::refreshFlags()
{
    QFETCH(bool, pluginFlag);
    QFETCH(bool, remoteModeFlag);
    QFETCH(unsigned long, flags);
    QFETCH(QList<QByteArray>, sent);
    QFETCH(bool, enabled);
    Rig rig;
    rig.init();
    rig.controller.m_bRemotePluginMode = pluginFlag;
    rig.controller.m_bRemoteModeOn = remoteModeFlag;
    rig.manager->Refresh(flags);
    QCOMPARE(rig.surface.messages, sent);
    QCOMPARE(rig.manager->IsEnabled(), enabled);
    // Disabled, later refreshes do nothing.
    rig.surface.messages.clear();
    rig.manager->Refresh(CRemoteCtrlMng::kRefreshLed41Off);
    QCOMPARE(rig.surface.messages.size(), enabled ? 1 : 0);
}

// A scheduled refresh runs on the tick its time gives: time / 100 ticks, at least one; a
// negative time is the template's display time (800 ms).
void TestRemoteLifecycle::refreshCountdown_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("ticks");
    QTest::newRow("250 ms") << 250 << 2;
    QTest::newRow("50 ms") << 50 << 1;
    QTest::newRow("0 ms") << 0 << 1;
    QTest::newRow("display time") << -1 << 8;
}

void TestRemoteLifecycle::refreshCountdown()
{
    QFETCH(int, time);
    QFETCH(int, ticks);
    Rig rig;
    rig.init();
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, time);
    for (int i = 1; i < ticks; ++i)
        rig.tick();
    QVERIFY(rig.surface.messages.isEmpty());
    rig.tick();
    QCOMPARE(rig.surface.messages, QList<QByteArray> {kLed41Off});
    for (int i = 0; i < 12; ++i)
        rig.tick();
    QCOMPARE(rig.surface.messages.size(), 1);
}

// A second scheduling before the count ran out combines the flags and replaces the count.
void TestRemoteLifecycle::secondSchedulingReplacesCount()
{
    Rig rig;
    rig.init();
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 500);
    rig.tick();
    rig.tick();
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshRemoteOff, 200);
    rig.tick();
    QVERIFY(rig.surface.messages.isEmpty());
    rig.tick();
    // 0x40 first (LED off, disabled), then 0x10 (LED off once more).
    QCOMPARE(rig.surface.messages, (QList<QByteArray> {kLed41Off, kLed41Off}));
    QVERIFY(!rig.manager->IsEnabled());
}

void TestRemoteLifecycle::otherTimersAndSpentCountChangeNothing()
{
    Rig rig;
    rig.init();
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 100);
    rig.tick(rig.manager->TimerId() + 1000);
    QVERIFY(rig.surface.messages.isEmpty());
    rig.tick();
    QCOMPARE(rig.surface.messages.size(), 1);
    // Flags added after the count ran out wait for the next scheduling.
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 100);
    rig.tick();
    QCOMPARE(rig.surface.messages.size(), 2);
}

void TestRemoteLifecycle::onTimerRunsAtOnce()
{
    Rig rig;
    rig.init();
    rig.manager->StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 800);
    rig.manager->OnTimer();
    QCOMPARE(rig.surface.messages.size(), 1);
    rig.manager->OnTimer(); // flags spent
    QCOMPARE(rig.surface.messages.size(), 1);
}

// The initial route is copied up to its end mark, at most a whole route.
void TestRemoteLifecycle::routeCopy_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<QByteArray>("copied");
    QTest::newRow("two levels") << QByteArray::fromHex("0102ff0707")
                                << QByteArray::fromHex("0102ff0909");
    QTest::newRow("empty route") << QByteArray::fromHex("ff07") << QByteArray::fromHex("ff09");
    QTest::newRow("no end mark") << QByteArray(16, '\x07') << QByteArray(16, '\x07');
}

void TestRemoteLifecycle::routeCopy()
{
    QFETCH(QByteArray, initial);
    QFETCH(QByteArray, copied);
    CRemoteCtrlMng m;
    m.m_szInitTreeRoute.fill(7);
    std::copy(initial.cbegin(), initial.cend(), m.m_szInitTreeRoute.begin());
    m.m_szTreeRoute.fill(9);
    m.CopyInitRoute();
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(m.m_szTreeRoute.data()), copied.size()), copied);
}

void TestRemoteLifecycle::displayModeToggles()
{
    CRemoteCtrlMng m;
    for (const auto& [from, to] : {std::pair {0, 1}, {1, 0}, {5, 0}, {-1, 0}}) {
        m.m_nDispMode = from;
        m.DispModeKeyOnCtrl();
        QCOMPARE(m.m_nDispMode, to);
    }
}

QTEST_MAIN(TestRemoteLifecycle)
#include "tst_remotelifecycle.moc"
