// The control-surface manager in the console: dormant there (a multi received from the
// simulated instrument reaches no surface; surface messages on the remote port reach no
// manager; the document object's signal is not connected; the manager has no bank list), and between two threads: its timer ticks on the GUI thread while
// a worker, as the MIDI input thread does, holds the console's memory-API lock and calls into
// the manager (scheduling refreshes, or handing it surface messages that write parameters).
// Both run at once; under ThreadSanitizer the timer's lock shows that no member is touched by
// both unguarded.

#include "appserver.h"
#include "consolerig.h"
#include "fakedialogs.h"
#include "memapilocker.h"
#include "prmctrl.h"
#include "remotectrlmng.h"
#include "remotefixture.h"
#include "remoterig.h"
#include "quarnimemapiqobject.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <functional>
#include <thread>

class TestRemoteConsole : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CAppServer::Instance(); }
    void multiReceivedReachesNoSurface();
    void surfaceMessagesReachNoManager_data();
    void surfaceMessagesReachNoManager();
    void consoleLeavesManagerUnconnected();
    void timerBesideInputThread();
    void surfaceInputBesideTimer();
};

namespace {

// A message as it stands on the wire: a channel message of the surface's statuses with data
// bytes below 80, or a whole system exclusive message.
bool wellFormed(const QByteArray& message, bool surface)
{
    if (message.isEmpty())
        return false;
    const auto status = uint8_t(message.at(0));
    if (status == 0xF0) {
        if (message.size() < 3 || uint8_t(message.back()) != 0xF7)
            return false;
        for (qsizetype i = 1; i + 1 < message.size(); ++i)
            if (uint8_t(message.at(i)) >= 0x80)
                return false;
        return true;
    }
    const bool known = status == 0x90 || status == 0xB0 || (status >= 0xE0 && status <= 0xE8);
    return surface && known && message.size() == 3 && uint8_t(message.at(1)) < 0x80
        && uint8_t(message.at(2)) < 0x80;
}

// A manager of its own, started on our template over the console's controller, with recording
// ports as the instrument and the surface.
struct ManagerOnConsole {
    ConsoleRig rig;
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    RecordingPort instrument;
    RecordingPort surface;
    RemoteFixture::Folder folder;
    FakeDialogs dialogs;
    CRemoteCtrlMng manager;

    explicit ManagerOnConsole(const std::function<void(const TInstalledBundle&)>& editSet = {})
        : rig(ConsoleRig::Set::Installed, editSet)
    {
        folder.writeSurface();
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(&instrument, 0);
        controller->SetMIDI(&surface, 1);
        manager.InitSet(controller, 1, folder.path());
        surface.messages.clear();
    }
    ~ManagerOnConsole()
    {
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(nullptr, 0);
        controller->SetMIDI(nullptr, 1);
    }
    ManagerOnConsole(const ManagerOnConsole&) = delete;
    ManagerOnConsole& operator=(const ManagerOnConsole&) = delete;
};

// Runs `input(i)` for i below `rounds` on a worker that holds the console's lock for each, as
// the MIDI input thread does, while the GUI thread ticks the manager's timer (calling
// `beforeTick(tick)` first) until the worker is done and `rounds` ticks have run.
// A std::thread rather than a QThread: a thread that Qt (not built with ThreadSanitizer)
// starts has its accesses ignored under ignore_noninstrumented_modules. Relaxed flags: they
// order nothing between the threads, so that only the lock does.
void besideTicks(ManagerOnConsole& m, int rounds, const std::function<void(int)>& input,
                 const std::function<void(int)>& beforeTick)
{
    std::atomic<bool> started {false};
    std::atomic<int> done {0};
    std::thread worker([&] {
        started.store(true, std::memory_order_relaxed);
        for (int i = 0; i < rounds; ++i) {
            TMemAPILocker lock(m.rig.api());
            input(i);
            done.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (!started.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    int ticks = 0;
    while (done.load(std::memory_order_relaxed) < rounds || ticks < rounds) {
        beforeTick(ticks);
        QTimerEvent tick(m.manager.TimerId());
        m.manager.timerEvent(&tick);
        ++ticks;
    }
    worker.join();
}

} // namespace

// The console's port pair wired to the simulated instrument and a recording port as port 1:
// the multi's end refreshes a manager that nothing switched on.
void TestRemoteConsole::multiReceivedReachesNoSurface()
{
    SimInstrument sim;
    SimPort port {sim};
    ConsoleRig rig;
    QVERIFY2(sim.Load(rig.bundle.folder), qPrintable(sim.Error()));
    rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
    QuarnIMemAPIQObject* document = rig.console->qself();
    RecordingPort surface;
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    {
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(&surface, 1);
    }
    document->requestMultiBulk();
    QCOMPARE(document->requestState(), 1);
    for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
        for (const QByteArray& reply : out)
            rig.api()->MAPI_readMIDIFromPort(
                0, reply.constData() + 1, int(reply.size()) - 1, true, false);
    }
    QCOMPARE(document->requestState(), 0);
    TMemAPILocker lock(rig.api());
    QVERIFY(!controller->RemoteCtrlMng()->IsEnabled());
    QVERIFY(surface.messages.isEmpty());
    controller->SetMIDI(nullptr, 1);
}

void TestRemoteConsole::surfaceMessagesReachNoManager_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("remote mode key pressed") << QByteArray::fromHex("90297f");
    QTest::newRow("part fader to the top") << QByteArray::fromHex("e07f7f");
    QTest::newRow("master fader") << QByteArray::fromHex("e80040");
    QTest::newRow("encoder turned up") << QByteArray::fromHex("b01004");
    QTest::newRow("part select key") << QByteArray::fromHex("90037f");
}

// Even a manager that was started (the console never starts it) hears nothing of the remote
// port while remote-control mode is off: no LED, no motor fader, no parameter sent, no focus.
void TestRemoteConsole::surfaceMessagesReachNoManager()
{
    QFETCH(QByteArray, message);
    ConsoleRig rig;
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    RecordingPort instrument;
    RecordingPort surface;
    RemoteFixture::Folder folder;
    folder.writeSurface();
    FakeDialogs dialogs;
    {
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(&instrument, 0);
        controller->SetMIDI(&surface, 1);
        controller->RemoteCtrlMng()->InitSet(controller, 1, folder.path());
        QVERIFY(controller->RemoteCtrlMng()->IsEnabled());
        surface.messages.clear();
    }
    QSignalSpy focus(rig.console->qself(), &QuarnIMemAPIQObject::remoteControlFocus);

    QCOMPARE(rig.api()->MAPI_readMIDIFromPort(1, message.constData(), int(message.size()),
                                              false, true),
             0);
    rig.api()->MAPI_readMIDI(message.constData(), int(message.size()), false, true);
    QCoreApplication::processEvents();

    TMemAPILocker lock(rig.api());
    QVERIFY(surface.messages.isEmpty());
    QVERIFY(instrument.messages.isEmpty());
    QVERIFY(focus.isEmpty());
    controller->SetMIDI(nullptr, 0);
    controller->SetMIDI(nullptr, 1);
}

void TestRemoteConsole::consoleLeavesManagerUnconnected()
{
    ConsoleRig rig;
    QuarnIMemAPIQObject* document = rig.console->qself();
    CRemoteCtrlMng* manager = rig.console->synthMemory()->controller()->RemoteCtrlMng();
    QVERIFY(!CPrmCtrl::IsRemoteCtrlMode());
    QCOMPARE(manager->VoiceBanks(), nullptr);
    QSignalSpy opened(document, &QuarnIMemAPIQObject::openGuiWindow);
    emit manager->openGuiWindow(1, 2, 3);
    emit manager->openGuiWindow(-1, -1, -1);
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
}

void TestRemoteConsole::timerBesideInputThread()
{
    ManagerOnConsole m;
    QVERIFY(m.dialogs.messages.isEmpty());
    QVERIFY(m.manager.IsEnabled());
    besideTicks(
        m, 2000,
        [&](int i) {
            m.manager.StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 0);
            if (i % 16 == 0)
                m.manager.Refresh(CRemoteCtrlMng::kRefreshPartLeds);
        },
        [](int) {});
    // Every refresh that ran switched LED 41 off or reset the part LEDs, and at least the last
    // scheduling ran.
    QTimerEvent last(m.manager.TimerId());
    m.manager.timerEvent(&last);
    TMemAPILocker lock(m.rig.api());
    QVERIFY(!m.surface.messages.isEmpty());
    QCOMPARE(m.surface.messages.last(), QByteArray::fromHex("902900"));
    const QByteArrayList expected = QByteArray("902900 902d00 90097f 900a7f 900b7f 900c7f 900d7f "
                                               "900e7f 900f7f 90107f 900000 900100 900200 900300 "
                                               "900400 900500 900600 900700 900800 90007f")
                                        .split(' ');
    for (const QByteArray& message : m.surface.messages)
        QVERIFY2(expected.contains(message.toHex()), message.toHex().constData());
}

// Surface messages (faders, keys, encoders) on a worker that holds the console's lock, as the
// MIDI input thread does, while the GUI thread's ticks run the refreshes they and the GUI thread
// schedule (faders read back, the page redrawn), all at once. Then the last fader message's
// value is stored and sent, and nothing malformed went out at either port.
void TestRemoteConsole::surfaceInputBesideTimer()
{
    ManagerOnConsole m(RemoteRigSet::addSurfaceParameters);
    QVERIFY(m.dialogs.messages.isEmpty());
    QVERIFY(m.manager.IsEnabled());
    // Fader moves of two strips and the master, status, select, page and bank-group keys
    // pressed and released, encoders turned both ways; whole rounds end in bank group 0.
    static const uint8_t kMessages[][3] = {
        {0xE0, 0x00, 0x40}, {0x90, 0x09, 0x7F}, {0x90, 0x09, 0x00}, {0xB0, 0x10, 0x01},
        {0xE1, 0x7F, 0x7F}, {0x90, 0x33, 0x7F}, {0x90, 0x33, 0x00}, {0xB0, 0x10, 0x41},
        {0xE8, 0x00, 0x20}, {0x90, 0x30, 0x7F}, {0x90, 0x30, 0x00}, {0xE0, 0x00, 0x60},
        {0x90, 0x2F, 0x7F}, {0x90, 0x2F, 0x00}, {0x90, 0x01, 0x7F}, {0x90, 0x01, 0x00},
    };
    besideTicks(
        m, 125 * int(std::size(kMessages)),
        [&](int i) {
            const uint8_t* message = kMessages[i % std::size(kMessages)];
            unsigned char* changed = nullptr;
            m.manager.SetReceiveMsg(message[0], message[1], message[2], true, &changed);
        },
        [&](int tick) {
            if (tick % 16 != 0)
                return;
            TMemAPILocker lock(m.rig.api());
            m.manager.StartRefreshTimer(
                CRemoteCtrlMng::kRefreshFaders | CRemoteCtrlMng::kRefreshPage, 0);
        });

    // Strip 0 of bank group 0 at 30 00: position 384, value 30.
    TMemAPILocker lock(m.rig.api());
    unsigned char* changed = nullptr;
    m.manager.SetReceiveMsg(0xE0, 0x00, 0x30, true, &changed);
    QVERIFY(changed);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(changed), 3), QByteArray::fromHex("3c0000"));
    unsigned char address[3] = {0x3C, 0x00, 0x00};
    unsigned char value = 0;
    QVERIFY(m.controller->GetData(0, address, &value));
    QCOMPARE(int(value), 0x30);
    QVERIFY(!m.instrument.messages.isEmpty());
    for (const QByteArray& message : m.instrument.messages)
        QVERIFY2(wellFormed(message, false), message.toHex().constData());
    QVERIFY(!m.surface.messages.isEmpty());
    for (const QByteArray& message : m.surface.messages)
        QVERIFY2(wellFormed(message, true), message.toHex().constData());
    QVERIFY(m.dialogs.messages.isEmpty());
}

QTEST_MAIN(TestRemoteConsole)
#include "tst_remoteconsole.moc"
