// The control-surface manager switched on in the console, end to end in-process: the console
// wired to the simulated instrument, a recording port as the controller's remote port, the
// console's own manager started on our template, remote-control mode on for each test only.
// A fader message on the remote port changes the instrument's parameter (its change reaches the
// simulated instrument, whose memory holds the value), shows the faders on the display, puts the
// remote-control focus on the parameter and moves the editor's fader bound to it, and nothing
// else. The other way round, a parameter changed in the editor moves the motor fader once the
// surface hears of it. A library file or a project's library image loaded repaints the surface.

#include "appserver.h"
#include "bytestream.h"
#include "consolerig.h"
#include "fader.h"
#include "fakedialogs.h"
#include "memapilocker.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "remotectrlmng.h"
#include "remotefixture.h"
#include "remoterig.h"
#include "siminstrument.h"
#include "simport.h"
#include "synthmemory.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Remote-control mode for one test, off again however the test ends.
struct RemoteControlMode {
    RemoteControlMode() { CPrmCtrl::SetRemoteCtrlModeForTesting(true); }
    ~RemoteControlMode() { CPrmCtrl::SetRemoteCtrlModeForTesting(false); }
    RemoteControlMode(const RemoteControlMode&) = delete;
    RemoteControlMode& operator=(const RemoteControlMode&) = delete;
};

// The strip parameters 3C cc 00 of the 16 channels and the master 3C 00 10, with their values
// after the start (faders 40, master 64).
QList<QByteArray> faderAddresses()
{
    QList<QByteArray> out;
    for (char channel = 0; channel < 16; ++channel)
        out.append(QByteArray("\x3C", 1) + channel + QByteArray(1, '\0'));
    out.append(QByteArray::fromHex("3c0010"));
    return out;
}

int startValue(const QByteArray& address)
{
    return address == QByteArray::fromHex("3c0010") ? 0x64 : 0x40;
}

// A display line message: the display header, the line's address and the line's 55 characters.
QByteArray lineMessage(const char* line, const QByteArray& text)
{
    if (text.size() != 55)
        qFatal("a display line holds 55 characters");
    return QByteArray::fromHex("f043103e0e60") + QByteArray::fromHex(line) + text + '\xF7';
}

const QByteArray kFaderTitle =
    lineMessage("00", "FADER                                                  ");

struct SurfaceConsole {
    // Declared first, so that they outlive the console that writes to them.
    SimInstrument sim;
    SimPort port {sim};
    RecordingPort surface;
    ConsoleRig rig {ConsoleRig::Set::Installed, RemoteRigSet::addSurfaceParameters};
    RemoteFixture::Folder folder;
    FakeDialogs dialogs;
    CPrmCtrl* controller = rig.console->synthMemory()->controller();
    CRemoteCtrlMng* manager = controller->RemoteCtrlMng();
    RemoteControlMode mode;

    SurfaceConsole()
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument does not load: %s", qPrintable(sim.Error()));
        rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
        folder.writeSurface();
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(&surface, 1);
        manager->InitSet(controller, 1, folder.path());
        if (!manager->IsEnabled())
            qFatal("the console's manager did not start on our template");
        port.messages.clear();
        surface.messages.clear();
        sim.TakeOutput();
    }
    ~SurfaceConsole()
    {
        TMemAPILocker lock(rig.api());
        controller->SetMIDI(nullptr, 1);
    }
    SurfaceConsole(const SurfaceConsole&) = delete;
    SurfaceConsole& operator=(const SurfaceConsole&) = delete;

    int stored(const QByteArray& address)
    {
        QByteArray a = address;
        unsigned char value = 0;
        TMemAPILocker lock(rig.api());
        if (!controller->GetData(0, reinterpret_cast<unsigned char*>(a.data()), &value))
            return -1;
        return value;
    }
};

// An editor fader bound to the parameter at `address` as the editors bind theirs: resolved
// address, registered with the console's observer, showing the stored value.
void bind(CFader& fader, IMemAPI* api, const QByteArray& address)
{
    fader.setMemAPI(api);
    fader.setMemAPIaddress(uint8_t(address.at(0)), uint8_t(address.at(2)), uint8_t(address.at(1)));
    fader.connectMemAPI();
    fader.process(nullptr, 0, 0);
}

} // namespace

class TestRemoteEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CAppServer::Instance(); }
    void faderMessageReachesInstrumentAndEditor_data();
    void faderMessageReachesInstrumentAndEditor();
    void editorChangeMovesMotorFader_data();
    void editorChangeMovesMotorFader();
    void loadRepaintsTheSurface_data();
    void loadRepaintsTheSurface();
};

void TestRemoteEndToEnd::faderMessageReachesInstrumentAndEditor_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QList<QByteArray>>("display");

    // Position 1023 gives 127; 128 gives 16. The display shows the eight strips' values.
    QTest::newRow("strip 0 to the top")
        << QByteArray::fromHex("e07f7f") << QByteArray::fromHex("3c0000") << 0x7F
        << QByteArray::fromHex("f043107f003c00007ff7")
        << QList<QByteArray>{kFaderTitle,
                             lineMessage("40", "127    64     64     64     64     64     64     "
                                               "64    ")};
    QTest::newRow("strip 7 low")
        << QByteArray::fromHex("e70010") << QByteArray::fromHex("3c0700") << 0x10
        << QByteArray::fromHex("f043107f003c070010f7")
        << QList<QByteArray>{kFaderTitle,
                             lineMessage("40", "64     64     64     64     64     64     64     "
                                               "16    ")};
    // The master's value is not shown.
    QTest::newRow("master to the top")
        << QByteArray::fromHex("e87f7f") << QByteArray::fromHex("3c0010") << 0x7F
        << QByteArray::fromHex("f043107f003c00107ff7") << QList<QByteArray>{};
}

void TestRemoteEndToEnd::faderMessageReachesInstrumentAndEditor()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, address);
    QFETCH(int, value);
    QFETCH(QByteArray, change);
    QFETCH(QList<QByteArray>, display);
    SurfaceConsole s;
    const QByteArray other = QByteArray::fromHex("3c0100"); // a strip no row moves
    CFader fader;
    CFader otherFader;
    bind(fader, s.rig.api(), address);
    bind(otherFader, s.rig.api(), other);
    QCOMPARE(fader.value(), startValue(address));
    QSignalSpy focus(s.rig.console->qself(), &QuarnIMemAPIQObject::remoteControlFocus);

    QCOMPARE(s.rig.api()->MAPI_readMIDIFromPort(1, message.constData(), int(message.size()),
                                                false, true),
             KtResult::Ok);
    QCoreApplication::processEvents();

    QCOMPARE(s.port.messages, QList<QByteArray>{change});
    QCOMPARE(s.sim.ParameterBytes(0, address), QByteArray(1, char(value)));
    QCOMPARE(s.surface.messages, display);
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.first(), (QList<QVariant>{int(uint8_t(address.at(0))),
                                             int(uint8_t(address.at(1))),
                                             int(uint8_t(address.at(2)))}));
    QCOMPARE(fader.value(), value);
    QCOMPARE(otherFader.value(), startValue(other));
    for (const QByteArray& a : faderAddresses())
        QCOMPARE(s.stored(a), a == address ? value : startValue(a));
}

void TestRemoteEndToEnd::editorChangeMovesMotorFader_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QList<QByteArray>>("surface");

    // 7F: position 1023, sent as 7F 7F; 40: position 515, sent as 38 40.
    QTest::newRow("strip 0")
        << QByteArray::fromHex("3c0000") << 0x7F << QByteArray::fromHex("f043107f003c00007ff7")
        << QList<QByteArray>{QByteArray::fromHex("e07f7f"), kFaderTitle,
                             lineMessage("40", "127    64     64     64     64     64     64     "
                                               "64    ")};
    QTest::newRow("master")
        << QByteArray::fromHex("3c0010") << 0x40 << QByteArray::fromHex("f043107f003c001040f7")
        << QList<QByteArray>{QByteArray::fromHex("e83840")};
    // A part of bank group 1 has no motor fader while group 0 is shown; the faders still show.
    QTest::newRow("strip 0 of bank group 1")
        << QByteArray::fromHex("3c0800") << 0x20 << QByteArray::fromHex("f043107f003c080020f7")
        << QList<QByteArray>{kFaderTitle,
                             lineMessage("40", "64     64     64     64     64     64     64     "
                                               "64    ")};
}

// The editor's write reaches the instrument; the surface's own entry for changes made elsewhere
// (which nothing in the editor calls) then moves the motor fader.
void TestRemoteEndToEnd::editorChangeMovesMotorFader()
{
    QFETCH(QByteArray, address);
    QFETCH(int, value);
    QFETCH(QByteArray, change);
    QFETCH(QList<QByteArray>, surface);
    SurfaceConsole s;
    const auto element = short(uint8_t(address.at(0)));
    const auto channel = short(uint8_t(address.at(1)));
    const auto param = short(uint8_t(address.at(2)));

    QCOMPARE(s.rig.api()->MAPI_setIndParam(element, param, channel, value, ~0u,
                                           IMemAPI::ePostMarkSendDirty),
             KtResult::Ok);
    QCOMPARE(s.port.messages, QList<QByteArray>{change});
    QCOMPARE(s.sim.ParameterBytes(0, address), QByteArray(1, char(value)));
    QVERIFY(s.surface.messages.isEmpty());

    QByteArray bytes = address;
    _RCPARAM_INFO info = paramInfo(bytes, 0, value);
    {
        TMemAPILocker lock(s.rig.api());
        QVERIFY(s.manager->ChangeParam(&info));
    }
    QCOMPARE(s.surface.messages, surface);
    QCOMPARE(s.port.messages.size(), 1);
}

enum class Load { File, Stream, StreamCutShort };
Q_DECLARE_METATYPE(Load)

void TestRemoteEndToEnd::loadRepaintsTheSurface_data()
{
    QTest::addColumn<Load>("load");
    QTest::addColumn<bool>("remoteMode");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("library file") << Load::File << true << true;
    QTest::newRow("project's image") << Load::Stream << true << true;
    // The edit buffer takes voice 0 of the first bank even then.
    QTest::newRow("project's image cut short") << Load::StreamCutShort << true << false;
    QTest::newRow("library file, mode off") << Load::File << false << true;
    QTest::newRow("project's image, mode off") << Load::Stream << false << true;
}

// The whole surface is repainted after the load (what a full refresh sends on the loaded
// memory), and only in remote-control mode.
void TestRemoteEndToEnd::loadRepaintsTheSurface()
{
    QFETCH(Load, load);
    QFETCH(bool, remoteMode);
    QFETCH(bool, loaded);
    SurfaceConsole s;
    CSynthMemory* memory = s.rig.console->synthMemory();
    const QString file = s.rig.bundle.scratchPath(QStringLiteral("voices.vxa"));
    QVERIFY(memory->saveFile(file));
    QByteArray image;
    {
        QDataStream out(&image, QIODevice::WriteOnly);
        QVERIFY(memory->saveViaStream(out));
    }
    image = image.mid(4, qsizetype(memory->libraryImageSize()));
    if (load == Load::StreamCutShort)
        image.chop(1);
    CPrmCtrl::SetRemoteCtrlModeForTesting(remoteMode);
    {
        TMemAPILocker lock(s.rig.api());
        s.surface.messages.clear();
    }

    ByteStream stream(image);
    QCOMPARE(load == Load::File ? memory->loadFile(file) : memory->loadIStream(&stream), loaded);

    TMemAPILocker lock(s.rig.api());
    const QList<QByteArray> sent = s.surface.messages;
    s.surface.messages.clear();
    s.manager->Refresh(CRemoteCtrlMng::kRefreshAll);
    QVERIFY(!s.surface.messages.isEmpty());
    QCOMPARE(sent, remoteMode ? s.surface.messages : QList<QByteArray>());
}

QTEST_MAIN(TestRemoteEndToEnd)
#include "tst_remoteendtoend.moc"
