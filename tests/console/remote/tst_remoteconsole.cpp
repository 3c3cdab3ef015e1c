// The control-surface manager in the console: dormant there (a multi received from the
// simulated instrument reaches no surface; surface messages on the remote port reach no
// manager; the document object's signal is not connected; the manager has no bank list), and between two threads: its timer ticks on the GUI thread while
// a worker, as the MIDI input thread does, holds the console's memory-API lock and calls into
// the manager. Both run at once; under ThreadSanitizer the timer's lock shows that no member
// is touched by both unguarded.

#include "appserver.h"
#include "consolerig.h"
#include "fakedialogs.h"
#include "memapilocker.h"
#include "prmctrl.h"
#include "remotectrlmng.h"
#include "remotefixture.h"
#include "quarnimemapiqobject.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimerEvent>
#include <QtTest>

#include <atomic>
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
};

// The console's port pair wired to the simulated instrument and a recording port as port 1:
// the multi's end refreshes a manager that nothing switched on.
void TestRemoteConsole::multiReceivedReachesNoSurface()
{
    ConsoleRig rig;
    SimInstrument sim;
    QVERIFY2(sim.Load(rig.bundle.folder), qPrintable(sim.Error()));
    SimPort port {sim};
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
    ConsoleRig rig;
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    QVERIFY(controller);
    RecordingPort surface;
    RemoteFixture::Folder folder;
    folder.writeSurface();
    FakeDialogs dialogs;
    CRemoteCtrlMng manager;
    {
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(&surface, 1);
        manager.InitSet(controller, 1, folder.path());
        surface.messages.clear();
    }
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(manager.IsEnabled());

    constexpr int kRounds = 2000;
    // Relaxed flags: they order nothing between the threads, so that only the lock does.
    std::atomic<bool> started {false};
    std::atomic<int> scheduled {0};
    // A std::thread rather than a QThread: a thread that Qt (not built with ThreadSanitizer)
    // starts has its accesses ignored under ignore_noninstrumented_modules.
    std::thread input([&] {
        started.store(true, std::memory_order_relaxed);
        for (int i = 0; i < kRounds; ++i) {
            TMemAPILocker lock(rig.api());
            manager.StartRefreshTimer(CRemoteCtrlMng::kRefreshLed41Off, 0);
            if (i % 16 == 0)
                manager.Refresh(CRemoteCtrlMng::kRefreshPartLeds);
            scheduled.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (!started.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    // The GUI thread's ticks, as the event loop delivers them, while the worker runs.
    int ticks = 0;
    while (scheduled.load(std::memory_order_relaxed) < kRounds || ticks < kRounds) {
        QTimerEvent tick(manager.TimerId());
        manager.timerEvent(&tick);
        ++ticks;
    }
    input.join();
    // Every refresh that ran switched LED 41 off or reset the part LEDs, and at least the last
    // scheduling ran.
    QTimerEvent last(manager.TimerId());
    manager.timerEvent(&last);
    TMemAPILocker lock(rig.api());
    QVERIFY(!surface.messages.isEmpty());
    QCOMPARE(surface.messages.last(), QByteArray::fromHex("902900"));
    const QByteArrayList expected = QByteArray("902900 902d00 90097f 900a7f 900b7f 900c7f 900d7f "
                                               "900e7f 900f7f 90107f 900000 900100 900200 900300 "
                                               "900400 900500 900600 900700 900800 90007f")
                                        .split(' ');
    for (const QByteArray& message : surface.messages)
        QVERIFY2(expected.contains(message.toHex()), message.toHex().constData());
    controller->SetMIDI(nullptr, 1);
}

QTEST_MAIN(TestRemoteConsole)
#include "tst_remoteconsole.moc"
