// The library's monitor transmission against the real console: the monitor voice goes out as a
// bulk dump (the stored voice, the edit buffer's source voice or a voice of an import file)
// while the progress dialog is up, and the dialog closes at the end. Nothing to send shows no
// dialog. The progress dialog's own rules: it closes at 100 or more, a close before stops the
// transmission, and it applies progress reported from another thread on the GUI thread only.
// Back from an audition by any input in any window, without turning to the window first, the
// edit buffer reaches the instrument before the first change does; while the instrument holds
// the edit buffer a change goes alone; and a host thread's changes during auditions keep that.
#include "TransmittingDialog.h"
#include "VoiceLibrary_addon.h"
#include "appserver.h"
#include "fakedialogs.h"
#include "hangcap.h"
#include "monitorextensions.h"
#include "nameeditor.h"
#include "normalelementrig.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "synthmemory.h"
#include "voiceeditextensions.h"
#include "voiceeditpictures.h"
#include "voicelibraryfixture.h"

#include <QCloseEvent>
#include <QDial>
#include <QFocusEvent>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <thread>

namespace {

constexpr short kNormalUser = 0;

// Counts the dialog's shows, so that a run that ended before any timer fired still counts.
class ShowCounter : public QObject {
public:
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// The rig of the add-on with the console and its recording port.
struct MonitorRig : LibraryRig {
    QMdiArea workspace;
    TMenuServices services;
    VoiceLibraryAddOn* addOn = new VoiceLibraryAddOn;

    MonitorRig()
    {
        console->MAPI_setWorkspace(&workspace);
        console->MAPI_associate(&port, &prefs, 0, &services);
        addOn->GP_initialize(console, &services);
    }
    ~MonitorRig() { addOn->Release(); }

    // Runs editor 3 as the shell does and answers whether its dialog was shown. A dialog
    // still up long after the console should have finished is ended by Escape, and fails.
    bool runMonitorTransmission()
    {
        long err = -1;
        QPointer<QWidget> editor = addOn->GP_create(VoiceLibraryModule::kMonitorTransmissionEditor, &err);
        auto* extension = dynamic_cast<IEditorExtensions*>(editor.data());
        if (!extension)
            return false;
        ShowCounter counter;
        editor->installEventFilter(&counter);
        QTimer::singleShot(30000, editor.data(), [&editor] {
            QTest::keyClick(editor, Qt::Key_Escape);
            QFAIL("the monitor transmission never completed");
        });
        extension->EX_postInitialize(console);
        extension->EX_execute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (editor)
            qWarning("the monitor transmission is still there after its run");
        return counter.shows > 0;
    }
};

// The same rig with its port pair wired to the simulated instrument.
struct SimMonitorRig : MonitorRig, SimInstrumentLink {
    SimMonitorRig() : SimInstrumentLink(bundle.folder)
    {
        console->MAPI_associate(&simPort, &prefs, 0, &services);
    }
    // The common block of the instrument's edit buffer (a normal voice's: name first).
    QByteArray instrumentCommon() const
    {
        return sim.EditBlock(0, QByteArray::fromHex("407000"));
    }
};

constexpr int kPrefTransmitInterval = 516;

// A kind of voice as the tests choose it: the instrument's edit buffer, a library bank of voices
// of that kind, the suffix of the names on its page of the voice edit window and the named
// address of its volume.
struct TVoiceKind {
    int layout;
    QString choice;
    short bank;
    QString page;
    QString volume;
};

TVoiceKind voiceKind(const QString& name)
{
    if (name == QLatin1String("drum"))
        return {SimInstrument::kDrumVoice, QStringLiteral("drum"), 2, QStringLiteral("Drum"),
                QStringLiteral("00kDrumCommon/kDrmComVolume")};
    if (name == QLatin1String("board"))
        return {SimInstrument::kBoardVoice, QStringLiteral("board=B3"), 3,
                QStringLiteral("Plugin"), QStringLiteral("00kPluginCommon/kPlgComVolume")};
    return {SimInstrument::kNormalVoice, QStringLiteral("normal"), 0, QStringLiteral("Normal"),
            QStringLiteral("00kNormalCommon/kNrmComVolume")};
}

// The console on the simulated instrument, whose edit buffer holds a voice of one kind, with the
// instrument's banks of every kind received (one after the other, the pace of no wait).
struct AuditionRig : SimMonitorRig {
    TVoiceKind kind;

    explicit AuditionRig(const QString& kindName) : kind(voiceKind(kindName))
    {
        prefs.values[kPrefTransmitInterval] = 0;
        QString error;
        if (!sim.ChooseEditVoice(kind.choice, &error))
            qFatal("the simulated instrument has no %s voice: %s", qPrintable(kind.choice),
                   qPrintable(error));
        for (const short bank : {short(0), short(2), short(3)}) {
            console->qself()->requestUserVoiceBulk(bank);
            deliverRepliesTo(console);
        }
        QCoreApplication::processEvents();
    }

    // The edit buffer: received from the instrument, or a library voice opened, which goes to
    // the instrument as it opens. False when it did not come.
    bool fillEditBuffer(bool received)
    {
        if (!received)
            return data->loadToEditBuffer(kind.bank, 1, true) && runMonitorTransmission();
        console->synthMemory()->requestEditBuffBulk(console->qself(), 0);
        deliverRepliesTo(console);
        QCoreApplication::processEvents();
        short bank = 0, voice = 0;
        bool notStored = false;
        data->getEditBufferVoice(bank, voice, notStored);
        return notStored && editBufferDifferences(console, kind.layout).isEmpty();
    }
    // A click on row `voice` + 1 of the library with Monitor on: that voice goes to the
    // instrument, whole or (its progress window closed early) only its first part. False when
    // the instrument does not hold another voice afterwards.
    bool audition(short voice, bool whole = true)
    {
        data->setMonitorVoice(kind.bank, voice, nullptr, false);
        if (whole)
            return runMonitorTransmission() && !editBufferDifferences(console, kind.layout).isEmpty();
        data->monitorVoice(kind.bank, voice);
        for (int tick = 0; tick < 1000 && editBufferDifferences(console, kind.layout).isEmpty();
             ++tick)
            QCoreApplication::processEvents();
        data->stopBulkRequest();
        QCoreApplication::processEvents();
        return !editBufferDifferences(console, kind.layout).isEmpty();
    }
    IMemAPI::TSingleBaseAddress volume() const
    {
        IMemAPI::TCompleteAddress parsed{0, nullptr};
        console->MAPI_parse(parsed, &kind.volume);
        IMemAPI::TSingleBaseAddress found{-1, -1, -1};
        if (parsed.count > 0)
            found = parsed.entries[0];
        delete[] parsed.entries;
        return found;
    }
    // A parameter write of the volume as a host's thread makes it (a value it does not have).
    void writeVolume(int value)
    {
        const IMemAPI::TSingleBaseAddress at = volume();
        console->MAPI_setIndParam(at.element, at.param, at.channel, value,
                                  console->MAPI_dirtyAllFlags(nullptr), IMemAPI::ePostMarkSendDirty);
    }
    int volumeValue() const
    {
        const IMemAPI::TSingleBaseAddress at = volume();
        return console->MAPI_getIndParam(at.element, at.param, at.channel, false, nullptr);
    }
};

// What the instrument took in since its record was cleared: a dump of the edit buffer, then
// parameter changes only (the input's), none of which came before the dump. Empty when so, else
// what is wrong.
QString editBufferCameFirst(const QList<SimInstrument::Traffic>& record)
{
    QList<SimInstrument::Traffic> in;
    for (const SimInstrument::Traffic& entry : record) {
        if (entry.direction == SimInstrument::Direction::In)
            in.append(entry);
    }
    qsizetype firstDump = -1;
    qsizetype lastDump = -1;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i).kind == SimInstrument::Kind::BulkDump) {
            firstDump = firstDump < 0 ? i : firstDump;
            lastDump = i;
        }
    }
    if (lastDump < 0)
        return QStringLiteral("no dump of the edit buffer reached the instrument");
    const QList<SimInstrument::Traffic> changes = in.mid(lastDump + 1);
    if (changes.isEmpty())
        return QStringLiteral("no parameter change came after the edit buffer's dump");
    for (const SimInstrument::Traffic& change : changes) {
        if (change.kind != SimInstrument::Kind::ParameterChange || !change.accepted)
            return QStringLiteral("after the dump came %1").arg(QString::fromLatin1(change.bytes.toHex(' ')));
        for (qsizetype i = 0; i < firstDump; ++i) {
            if (in.at(i).bytes == change.bytes)
                return QStringLiteral("the change %1 came before the edit buffer's dump")
                    .arg(QString::fromLatin1(change.bytes.toHex(' ')));
        }
    }
    return {};
}

// The messages the instrument took in since its record was cleared.
QList<SimInstrument::Traffic> takenIn(const SimInstrument& sim)
{
    QList<SimInstrument::Traffic> in;
    for (const SimInstrument::Traffic& entry : sim.TrafficRecord()) {
        if (entry.direction == SimInstrument::Direction::In)
            in.append(entry);
    }
    return in;
}

void turnByWheel(QWidget* knob, int notches)
{
    const QPointF centre = QRectF(knob->rect()).center();
    QWheelEvent wheel(centre, knob->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(knob, &wheel);
}

// One notch towards the middle of the knob's range: always a change.
int notchInside(const QDial* knob)
{
    return knob->value() < knob->maximum() ? 1 : -1;
}

// The library's progress dialog with a transmission of its own.
class ProgressDialog : public NS_VoiceLibrary::TransmittingDialog {
public:
    explicit ProgressDialog(IMemAPI* console) : m_console(console) {}
    IMemAPI* memapi() const override { return m_console; }
    bool startTransmit() override
    {
        ++starts;
        if (onStart)
            onStart(this);
        return answer;
    }
    int starts = 0;
    bool answer = true;
    std::function<void(ProgressDialog*)> onStart;

private:
    IMemAPI* m_console;
};

} // namespace

class TestMonitorTransmission : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void monitorVoiceGoesOut_data();
    void monitorVoiceGoesOut();
    void theDialogKeepsItsSize();
    void backFromAnAuditionTheInstrumentHoldsTheEditBuffer_data();
    void backFromAnAuditionTheInstrumentHoldsTheEditBuffer();
    void backFromAnAuditionTheEditBufferGoesBeforeTheFirstChange_data();
    void backFromAnAuditionTheEditBufferGoesBeforeTheFirstChange();
    void withTheEditBufferInTheInstrumentAChangeGoesAlone_data();
    void withTheEditBufferInTheInstrumentAChangeGoesAlone();
    void hostThreadChangesDuringAuditions();

    void progressClosesAtTheEnd_data();
    void progressClosesAtTheEnd();
    void nothingToSendShowsNothing();
    void closeBeforeTheEndStopsTheTransmission_data();
    void closeBeforeTheEndStopsTheTransmission();
    void everyEndOfTheSendEndsItsWindow_data();
    void everyEndOfTheSendEndsItsWindow();
    void stressAHostStopsSendsWhileTheGuiSends();
    void transmissionEndedInsideItsStartShowsNothing();
    void withoutConsoleNothingHappens();
    void multiSetUpNeedsPorts_data();
    void multiSetUpNeedsPorts();
    void progressFromAnotherThreadReachesTheGuiThread();
};

void TestMonitorTransmission::monitorVoiceGoesOut_data()
{
    QTest::addColumn<QString>("source"); // what the monitor voice names
    QTest::addColumn<bool>("sent");
    QTest::newRow("stored voice") << "stored" << true;
    QTest::newRow("edit buffer from a stored voice") << "edit buffer" << true;
    QTest::newRow("edit buffer holding no stored voice") << "fresh edit buffer" << false;
    QTest::newRow("voice of an import file") << "import" << true;
}

void TestMonitorTransmission::monitorVoiceGoesOut()
{
    QFETCH(QString, source);
    QFETCH(bool, sent);
    MonitorRig rig;
    QTemporaryDir dir;
    void* importFile = nullptr;
    bool aimed = false;
    rig.data->setVoiceName(kNormalUser, 5, QStringLiteral("Monitor 6"));
    if (source == QLatin1String("import")) {
        // The file holds the name; the library itself another one.
        const QString path = dir.filePath(QStringLiteral("import.vxa"));
        QVERIFY(rig.console->synthMemory()->saveFile(path));
        rig.data->setVoiceName(kNormalUser, 5, QStringLiteral("Library 6"));
        importFile = rig.data->loadImportFile(path);
        QVERIFY(importFile);
        aimed = rig.data->setMonitorVoice(kNormalUser, 5, importFile, true);
    } else if (source == QLatin1String("edit buffer")) {
        QVERIFY(rig.data->loadToEditBuffer(kNormalUser, 5, false));
        aimed = rig.data->setMonitorVoice(-1, 0, nullptr, true);
    } else if (source == QLatin1String("fresh edit buffer")) {
        aimed = rig.data->setMonitorVoice(-1, 0, nullptr, true);
    } else {
        aimed = rig.data->setMonitorVoice(kNormalUser, 5, nullptr, true);
    }
    QCoreApplication::processEvents();
    rig.port.messages.clear();

    // The transmission runs, as the add-on runs it, when the voice became the monitor voice.
    QCOMPARE(aimed && rig.runMonitorTransmission(), sent);
    const QByteArray bytes = rig.port.messages.join();
    if (sent) {
        QVERIFY(bytes.contains(QByteArrayLiteral("Monitor 6 ")));
        QVERIFY(!bytes.contains(QByteArrayLiteral("Library 6")));
        // A bulk dump: system exclusive messages of the instrument's maker.
        QVERIFY(rig.port.messages.first().startsWith(QByteArray::fromHex("f043")));
    } else {
        QCOMPARE(rig.port.messages, QList<QByteArray>());
    }
    if (importFile)
        rig.data->closeImportFile(importFile);
}

// A click on a library row sends that voice to the instrument's edit buffer for audition; going
// back sends the edit buffer again, whatever it holds: received from the instrument (and edited)
// or stored. Afterwards the instrument plays what the window shows, and the next change of a
// value lands in that voice.
void TestMonitorTransmission::backFromAnAuditionTheInstrumentHoldsTheEditBuffer_data()
{
    QTest::addColumn<bool>("received");
    QTest::newRow("edit buffer received from the instrument") << true;
    QTest::newRow("edit buffer from a stored voice") << false;
}

void TestMonitorTransmission::backFromAnAuditionTheInstrumentHoldsTheEditBuffer()
{
    QFETCH(bool, received);
    SimMonitorRig rig;
    rig.data->setVoiceName(kNormalUser, 5, QStringLiteral("Monitor 6"));
    if (received) {
        rig.console->synthMemory()->requestEditBuffBulk(rig.console->qself(), 0);
        rig.deliverRepliesTo(rig.console);
        QCoreApplication::processEvents();
    } else {
        // Opened from the library: the voice goes to the instrument as it opens.
        QVERIFY(rig.data->loadToEditBuffer(kNormalUser, 3, true));
        QVERIFY(rig.runMonitorTransmission());
    }
    short bank = 0;
    short voice = 0;
    bool notStored = false;
    rig.data->getEditBufferVoice(bank, voice, notStored);
    QCOMPARE(notStored, received);
    // The edit: a new name, sent to the instrument as it is typed in.
    rig.data->ObserveEditVoiceName();
    rig.data->setEditVoiceName(QStringLiteral("Backtrack "), 0);
    QCoreApplication::processEvents();
    const QByteArray edited = rig.instrumentCommon();
    QCOMPARE(edited.left(10), QByteArray("Backtrack "));

    // The audition of a library voice, and back to the edit window.
    rig.data->setMonitorVoice(kNormalUser, 5, nullptr, false);
    QVERIFY(rig.runMonitorTransmission());
    QCOMPARE(rig.instrumentCommon().left(10), QByteArray("Monitor 6 "));
    rig.data->setMonitorVoice(-1, 0, nullptr, false);
    QVERIFY(rig.runMonitorTransmission());
    QCOMPARE(rig.instrumentCommon(), edited);
    QCOMPARE(rig.data->getEditVoiceName(), QStringLiteral("Backtrack "));
}

// Monitor on, a library voice clicked (auditioned, also when its send was stopped half way),
// then an input that changes the edit buffer without turning to its window first (the wheel over
// a knob, a key, a click, a script's set, a name typed, another editor's knob, a host's thread):
// the whole edit buffer reaches the instrument before the change, so the change lands in the
// voice the window shows, not in the auditioned one. The monitor voice is the edit buffer again:
// the window's activation sends nothing more, and a click on the same library voice auditions it
// again.
void TestMonitorTransmission::backFromAnAuditionTheEditBufferGoesBeforeTheFirstChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("received"); // the edit buffer: received, or opened from the library
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("stopped"); // the audition stopped before its end
    for (const char* kind : {"normal", "drum", "board"}) {
        for (const bool received : {true, false}) {
            QTest::addRow("%s voice %s: a wheel notch on the volume knob", kind,
                          received ? "received" : "opened")
                << kind << received << "wheel" << false;
        }
    }
    const QList<QPair<const char*, const char*>> inputs = {
        {"an arrow key on the volume knob", "key"},
        {"a click on the arpeggio switch", "click"},
        {"a script's set of the volume", "set"},
        {"a name typed and entered", "name"},
        {"a wheel notch on element 1's amplitude knob", "element"},
        {"a host thread's write of the volume", "host"},
    };
    for (const auto& [text, input] : inputs) {
        for (const bool received : {true, false}) {
            QTest::addRow("normal voice %s: %s", received ? "received" : "opened", text)
                << "normal" << received << input << false;
        }
    }
    QTest::newRow("drum voice opened: a name typed and entered")
        << "drum" << false << "name" << false;
    QTest::newRow("board voice received: a click on the arpeggio switch")
        << "board" << true << "click" << false;
    QTest::newRow("normal voice opened, the audition stopped: a wheel notch on the volume knob")
        << "normal" << false << "wheel" << true;
    QTest::newRow("drum voice received, the audition stopped: a wheel notch on the volume knob")
        << "drum" << true << "wheel" << true;
}

void TestMonitorTransmission::backFromAnAuditionTheEditBufferGoesBeforeTheFirstChange()
{
    QFETCH(QString, kind);
    QFETCH(bool, received);
    QFETCH(QString, input);
    QFETCH(bool, stopped);
    FakeDialogs boxes;
    TVoiceEditPictures voiceEditPictures;
    TNormalElementPictures elementPictures;
    AuditionRig rig(kind);
    VoiceEditIEditorExtensions window(nullptr, &rig.services);
    window.EX_postInitialize(rig.api());
    QVERIFY(rig.fillEditBuffer(received));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    NormalElementIEditorExtensions element(nullptr, nullptr, nullptr, {}, QString(), &rig.services);
    element.setElementIndex(1);
    element.EX_postInitialize(rig.api());
    QVERIFY(rig.audition(3, !stopped));
    QCOMPARE(boxes.notices.size(), stopped ? 1 : 0);
    rig.sim.ClearTraffic();

    auto* volume = window.member<QDial>(QStringLiteral("AmpVolume") + rig.kind.page);
    QVERIFY(volume);
    if (input == QLatin1String("wheel")) {
        turnByWheel(volume, notchInside(volume));
    } else if (input == QLatin1String("key")) {
        QTest::keyClick(volume, notchInside(volume) > 0 ? Qt::Key_Up : Qt::Key_Down);
    } else if (input == QLatin1String("click")) {
        auto* button =
            window.member<QWidget>(QStringLiteral("cOnOffButtonArpeggioSwitch") + rig.kind.page);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (input == QLatin1String("set")) {
        // As the script agent enters a control's value: its own setValue(int).
        QVERIFY(QMetaObject::invokeMethod(volume, "setValue",
                                          Q_ARG(int, volume->value() + notchInside(volume))));
    } else if (input == QLatin1String("name")) {
        // A click into the field opens the edit and selects the name; typing replaces it.
        auto* name = window.member<CNameEditor>(QStringLiteral("cNameEditor") + rig.kind.page);
        QVERIFY(name);
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(name, &focus);
        QTest::keyClicks(name, QStringLiteral("Foo"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(rig.data->getEditVoiceName(), QStringLiteral("Foo       "));
    } else if (input == QLatin1String("element")) {
        auto* knob = element.findChild<QDial*>(QStringLiteral("amplitudeDial"));
        QVERIFY(knob);
        turnByWheel(knob, notchInside(knob));
    } else {
        const int value = rig.volumeValue() < 127 ? rig.volumeValue() + 1 : 126;
        std::thread host([&rig, value] { rig.writeVolume(value); });
        host.join();
    }
    QCoreApplication::processEvents();

    const QString order = editBufferCameFirst(rig.sim.TrafficRecord());
    QVERIFY2(order.isEmpty(), qPrintable(order));
    QCOMPARE(rig.editBufferDifferences(rig.console, rig.kind.layout), QStringList());
    int bank = 0, voice = 0;
    void* importFile = reinterpret_cast<void*>(1);
    rig.data->getMonitorVoice(bank, voice, importFile);
    QCOMPARE((QList<int>{bank, voice}), (QList<int>{-1, 0}));
    QVERIFY(!importFile);
    QVERIFY(!rig.data->setMonitorVoice(-1, 0, nullptr, false));
    QVERIFY(rig.data->setMonitorVoice(rig.kind.bank, 3, nullptr, false));
}

// While the instrument holds the edit buffer, a change goes to it alone, as one parameter
// change: the edit buffer received and never auditioned, opened (and sent as it opened), back
// from an audition by turning to the window, and the second change after an audition.
void TestMonitorTransmission::withTheEditBufferInTheInstrumentAChangeGoesAlone_data()
{
    QTest::addColumn<bool>("received");
    QTest::addColumn<QString>("before");
    QTest::newRow("received") << true << "";
    QTest::newRow("opened") << false << "";
    QTest::newRow("back from an audition by the window") << false << "window";
    QTest::newRow("after an audition and a first change") << true << "change";
}

void TestMonitorTransmission::withTheEditBufferInTheInstrumentAChangeGoesAlone()
{
    QFETCH(bool, received);
    QFETCH(QString, before);
    TVoiceEditPictures pictures;
    AuditionRig rig(QStringLiteral("normal"));
    VoiceEditIEditorExtensions window(nullptr, &rig.services);
    window.EX_postInitialize(rig.api());
    QVERIFY(rig.fillEditBuffer(received));
    auto* volume = window.member<QDial>(QStringLiteral("AmpVolumeNormal"));
    QVERIFY(volume);
    if (!before.isEmpty())
        QVERIFY(rig.audition(3));
    if (before == QLatin1String("window")) {
        // Turning to any other window makes the edit buffer the monitor voice.
        rig.data->setMonitorVoice(-1, 0, nullptr, false);
        QVERIFY(rig.runMonitorTransmission());
    } else if (before == QLatin1String("change")) {
        turnByWheel(volume, notchInside(volume));
    }
    QCOMPARE(rig.editBufferDifferences(rig.console, rig.kind.layout), QStringList());
    rig.sim.ClearTraffic();
    const int value = volume->value();
    turnByWheel(volume, notchInside(volume));
    QVERIFY(volume->value() != value);
    QCoreApplication::processEvents();

    const QList<SimInstrument::Traffic> in = takenIn(rig.sim);
    QCOMPARE(in.size(), 1);
    QCOMPARE(in.first().kind, SimInstrument::Kind::ParameterChange);
    QVERIFY(in.first().accepted);
    QCOMPARE(rig.editBufferDifferences(rig.console, rig.kind.layout), QStringList());
}

// A host's thread writes the edit buffer while the GUI thread auditions library voices: after
// the last audition the next write still sends the edit buffer first, and the instrument ends
// with the edit buffer. Both sides run the new code at once (for ThreadSanitizer).
void TestMonitorTransmission::hostThreadChangesDuringAuditions()
{
    AuditionRig rig(QStringLiteral("normal"));
    QVERIFY(rig.fillEditBuffer(false));
    constexpr int kWrites = 300;
    std::atomic<bool> done{false};
    std::thread host([&rig, &done] {
        for (int i = 0; i < kWrites; ++i)
            rig.writeVolume(20 + i % 80);
        done = true;
    });
    int auditions = 0;
    while (!done || auditions < 3) {
        const short voice = short(2 + auditions % 3);
        rig.data->setMonitorVoice(rig.kind.bank, voice, nullptr, false);
        rig.data->monitorVoice(rig.kind.bank, voice);
        int bank = 0, monitored = 0;
        void* importFile = nullptr;
        rig.data->getMonitorVoice(bank, monitored, importFile);
        QCoreApplication::processEvents();
        ++auditions;
    }
    host.join();
    QVERIFY(rig.audition(4));
    rig.sim.ClearTraffic();
    std::thread last([&rig] { rig.writeVolume(rig.volumeValue() == 64 ? 65 : 64); });
    last.join();
    const QString order = editBufferCameFirst(rig.sim.TrafficRecord());
    QVERIFY2(order.isEmpty(), qPrintable(order));
    QCOMPARE(rig.editBufferDifferences(rig.console, rig.kind.layout), QStringList());
}

void TestMonitorTransmission::theDialogKeepsItsSize()
{
    MonitorIEditorExtensions dialog(nullptr, nullptr, nullptr, nullptr, Qt::Dialog);
    QCOMPARE(dialog.objectName(), QStringLiteral("TransmittingDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Transmitting bulk data....."));
    QCOMPARE(dialog.size(), QSize(340, 77));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.TransmitProgressBar->value(), 20);
    QCOMPARE(dialog.TransmitProgressBar->geometry(), QRect(30, 30, 300, 31));
    IGenericEditorPluginInterface* module = reinterpret_cast<IGenericEditorPluginInterface*>(1);
    QCOMPARE(dialog.EX_module(&module), HRESULT(0x80000008u));
    QCOMPARE(module, nullptr);
    QCOMPARE(dialog.EX_module(nullptr), HRESULT(0x80000008u));
}

void TestMonitorTransmission::progressClosesAtTheEnd_data()
{
    QTest::addColumn<QList<int>>("reports"); // the progress reported while the dialog is up
    QTest::addColumn<bool>("closedByProgress");
    QTest::newRow("up to 100") << QList<int>{0, 40, 99, 100} << true;
    QTest::newRow("first report above 100") << QList<int>{150} << true;
    QTest::newRow("99 is not the end") << QList<int>{10, 99} << false;
}

void TestMonitorTransmission::progressClosesAtTheEnd()
{
    QFETCH(QList<int>, reports);
    QFETCH(bool, closedByProgress);
    ConsoleRig rig;
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    bool visibleAfterReports = false;
    dialog->onStart = [&](ProgressDialog* self) {
        QTimer::singleShot(0, self, [&, self] {
            for (int progress : reports)
                self->setProgress(progress);
            visibleAfterReports = self->isVisible();
            if (visibleAfterReports)
                self->reject(); // Escape
        });
    };
    dialog->transmit();
    QCOMPARE(visibleAfterReports, !closedByProgress);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestMonitorTransmission::nothingToSendShowsNothing()
{
    ConsoleRig rig;
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    ShowCounter counter;
    dialog->installEventFilter(&counter);
    dialog->answer = false;
    dialog->transmit();
    QCOMPARE(dialog->starts, 1);
    QCOMPARE(counter.shows, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestMonitorTransmission::closeBeforeTheEndStopsTheTransmission_data()
{
    // The close box (as the window manager asks), Escape, or a stop of the console made
    // elsewhere, which the window follows.
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<bool>("editBuffer"); // the edit buffer going back, or a voice auditioned
    QTest::addColumn<QString>("notice");
    const QString audition = QStringLiteral(
        "The instrument may hold part of the auditioned voice until the edit buffer is sent.");
    const QString editBuffer =
        QStringLiteral("The instrument may hold only part of the edit buffer until it is sent again.");
    QTest::newRow("an audition, close box") << "close box" << false << audition;
    QTest::newRow("an audition, Escape") << "Escape" << false << audition;
    QTest::newRow("an audition, a stop of the console") << "stop" << false << audition;
    QTest::newRow("the edit buffer back, close box") << "close box" << true << editBuffer;
    QTest::newRow("the edit buffer back, a stop of the console") << "stop" << true << editBuffer;
}

// Closed while the voice still goes out (the close box, Escape, the host ending the session),
// the dialog closes at once and nothing more is sent; a line says what the instrument holds. A
// stop made elsewhere closes it the same way, and its loop ends: before, the window waited for a
// last report that never came.
void TestMonitorTransmission::closeBeforeTheEndStopsTheTransmission()
{
    QFETCH(QString, closedBy);
    QFETCH(bool, editBuffer);
    QFETCH(QString, notice);
    FakeDialogs boxes;
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    bool closed = false;
    bool cut = false;
    int progressAtTheClose = -1;
    qsizetype sentAtTheClose = -1;
    dialog->onStart = [&](ProgressDialog* self) {
        if (editBuffer)
            data->monitorEditBuffVoice(kNormalUser, 5);
        else
            data->monitorVoice(kNormalUser, 5);
        QTimer::singleShot(0, self, [&, self] {
            progressAtTheClose = self->TransmitProgressBar->value();
            if (closedBy == QLatin1String("Escape"))
                QTest::keyClick(self, Qt::Key_Escape);
            else if (closedBy == QLatin1String("stop"))
                data->stopBulkRequest();
            else
                self->close();
            closed = !self->isVisible();
            sentAtTheClose = rig.port.messages.size();
        });
        // Reached only when the window stays up: its loop is cut, and the test fails.
        QTimer::singleShot(kCapMs, self, [&, self] {
            cut = true;
            self->close();
        });
    };
    dialog->transmit();
    QVERIFY(closed);
    QVERIFY(!cut);
    QVERIFY(progressAtTheClose < 100);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rig.port.messages.size(), sentAtTheClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QStringList said;
    for (const ShownMessage& shown : boxes.notices)
        said << shown.text;
    QCOMPARE(said, QStringList{notice});
}

void TestMonitorTransmission::everyEndOfTheSendEndsItsWindow_data()
{
    // What ends the send while its window is up (an audition's, or the edit buffer's send).
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("editBuffer");
    // Nothing more of the send goes out after its end (a recall sends its own requests).
    QTest::addColumn<bool>("portQuiet");
    QTest::newRow("the output port set to Not Assigned") << "not assigned" << false << true;
    QTest::newRow("the output port lost, told on a host thread") << "port lost" << true << true;
    QTest::newRow("another output port chosen") << "other port" << false << true;
    QTest::newRow("a host's recall begun") << "recall" << false << false;
    QTest::newRow("the host's recall terminated, the send begun during it")
        << "terminated" << false << false;
}

// Whatever ends a running send, its window closes and its loop ends, through the console's stop
// (bulkSendStopped): nothing more goes out for it. Before, a send went on into a port lost or
// changed, and a recall that took the bulk engine over left the window waiting for a last
// report that never came.
void TestMonitorTransmission::everyEndOfTheSendEndsItsWindow()
{
    QFETCH(QString, end);
    QFETCH(bool, editBuffer);
    QFETCH(bool, portQuiet);
    FakeDialogs boxes;
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    bool cut = false;
    int progressAtTheEnd = -1;
    qsizetype sentAtTheEnd = -1;
    if (end == QLatin1String("terminated"))
        rig.console->MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr);
    dialog->onStart = [&](ProgressDialog* self) {
        if (editBuffer)
            data->monitorEditBuffVoice(kNormalUser, 5);
        else
            data->monitorVoice(kNormalUser, 5);
        QTimer::singleShot(0, self, [&, self] {
            progressAtTheEnd = self->TransmitProgressBar->value();
            if (end == QLatin1String("not assigned")) {
                rig.port.chooseOutput(QUuid());
            } else if (end == QLatin1String("port lost")) {
                std::thread([&rig] { rig.port.chooseOutput(QUuid()); }).join();
            } else if (end == QLatin1String("other port")) {
                rig.port.chooseOutput(QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f52}"));
            } else if (end == QLatin1String("recall")) {
                rig.console->MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr);
            } else if (end == QLatin1String("terminated")) {
                rig.console->MAPI_cancelRecall();
            }
            sentAtTheEnd = rig.port.messages.size();
        });
        // Reached only when the window stays up: its loop is cut, and the test fails.
        QTimer::singleShot(kCapMs, self, [&, self] {
            cut = true;
            self->close();
        });
    };
    dialog->transmit();
    rig.console->MAPI_cancelRecall();
    QVERIFY(!cut);
    QVERIFY(progressAtTheEnd < 100);
    if (portQuiet) {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(rig.port.messages.size(), sentAtTheEnd);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

// A host's threads stop running sends (another output port chosen and back; recalls begun, each
// waited for on its thread as the host's recall is, and terminated from a third) while the GUI
// thread auditions voice after voice, each send in its window: every window's loop ends without
// the hang cap, and an audition once the host is through goes out whole.
void TestMonitorTransmission::stressAHostStopsSendsWhileTheGuiSends()
{
    FakeDialogs boxes;
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    const QUuid output = rig.port.portIdentity(1);
    constexpr int kSends = 40;
    std::atomic<int> sends{0};
    std::thread ports([&] {
        while (sends < kSends) {
            rig.port.chooseOutput(QUuid());
            rig.port.chooseOutput(output);
        }
    });
    std::atomic<bool> recallsDone{false};
    // One recall a send: each recall's end has the GUI thread refresh the whole edit memory.
    std::thread recalls([&] {
        int last = -1;
        while (sends < kSends) {
            if (sends == last) {
                std::this_thread::yield();
                continue;
            }
            last = sends;
            rig.console->MAPI_totalRecall(nullptr, false, 0, nullptr, nullptr);
        }
        recallsDone = true;
    });
    std::thread terminations([&] {
        while (!recallsDone) {
            rig.console->MAPI_cancelRecall();
            std::this_thread::yield();
        }
    });
    bool cut = false;
    const auto audition = [&](short voice) {
        QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
        int progress = -1;
        dialog->onStart = [&, voice](ProgressDialog* self) {
            data->monitorVoice(kNormalUser, voice);
            QTimer::singleShot(kCapMs, self, [&cut, self] {
                cut = true;
                self->close();
            });
        };
        QObject::connect(rig.console->qself(), &QuarnIMemAPIQObject::bulkProgressChanged,
                         dialog.data(), [&progress](int percent) { progress = percent; });
        dialog->transmit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return progress;
    };
    while (sends < kSends)
        audition(short(2 + sends++ % 3));
    ports.join();
    recalls.join();
    terminations.join();
    QVERIFY(!cut);
    // What the host left posted reaches the GUI thread first; then a send runs whole.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(audition(short(2 + sends % 3)), 100);
    QVERIFY(!cut);
}

// A transmission that has nothing to send ends inside its start: the dialog is not shown and
// goes at once, also right after another transmission ended.
void TestMonitorTransmission::transmissionEndedInsideItsStartShowsNothing()
{
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    QSignalSpy progress(rig.console->qself(), &QuarnIMemAPIQObject::bulkProgressChanged);
    data->monitorVoice(kNormalUser, 5);
    QTRY_VERIFY(!progress.isEmpty() && progress.last().at(0).toInt() == 100);
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    ShowCounter counter;
    dialog->installEventFilter(&counter);
    dialog->onStart = [data](ProgressDialog* self) {
        // No such category: nothing is queued.
        data->monitorVoice(-1, 0);
        // A dialog shown all the same is ended, so that the failure shows.
        QTimer::singleShot(0, self, [self] { self->done(QDialog::Rejected); });
    };
    dialog->transmit();
    QCOMPARE(dialog->starts, 1);
    QCOMPARE(counter.shows, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestMonitorTransmission::withoutConsoleNothingHappens()
{
    QPointer<ProgressDialog> dialog = new ProgressDialog(nullptr);
    dialog->transmit();
    QCOMPARE(dialog->starts, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog); // transmit() without a console leaves the dialog alone
    dialog->execute();
    QVERIFY(dialog->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestMonitorTransmission::multiSetUpNeedsPorts_data()
{
    QTest::addColumn<bool>("portsSetUp");
    QTest::newRow("ports set up") << true;
    QTest::newRow("no ports") << false;
}

// With ports the multi set-up goes out while the window is up, and the window closes at the end.
// Without, nothing could reach the instrument: the console refuses the send, the window is not
// shown and a notice says why (rather than the window closing as if all had been sent).
void TestMonitorTransmission::multiSetUpNeedsPorts()
{
    QFETCH(bool, portsSetUp);
    FakeDialogs boxes;
    ConsoleRig rig;
    if (!portsSetUp)
        rig.port.chosen[0] = rig.port.chosen[1] = QUuid();
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    ShowCounter counter;
    dialog->installEventFilter(&counter);
    QTimer::singleShot(30000, dialog.data(), [&dialog] {
        QTest::keyClick(dialog, Qt::Key_Escape);
        QFAIL("the multi set-up never completed");
    });
    dialog->execute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
    QCOMPARE(counter.shows > 0, portsSetUp);
    QCOMPARE(!rig.port.messages.isEmpty(), portsSetUp);
    if (portsSetUp) {
        QVERIFY(boxes.notices.isEmpty());
    } else {
        QCOMPARE(boxes.notices.size(), 1);
        QCOMPARE(boxes.notices.first().text, QStringLiteral("KT5/KT7 Editor ports are not setup!"));
    }
}

// The console reports the progress in the thread that sends (a direct connection). Reports
// from a worker thread while the dialog is up must reach the bar on the GUI thread, in order,
// and the last one closes the dialog.
void TestMonitorTransmission::progressFromAnotherThreadReachesTheGuiThread()
{
    ConsoleRig rig;
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    QList<int> applied;
    std::atomic<int> offThread{0};
    QThread* gui = QThread::currentThread();
    connect(dialog->TransmitProgressBar, &QProgressBar::valueChanged, dialog.data(),
            [&](int value) {
                if (QThread::currentThread() != gui)
                    ++offThread;
                else
                    applied.append(value);
            },
            Qt::DirectConnection);
    std::thread worker;
    dialog->onStart = [&](ProgressDialog* self) {
        worker = std::thread([self] {
            for (int progress = 1; progress <= 100; ++progress)
                self->setProgress(progress);
        });
    };
    dialog->transmit();
    worker.join();
    QCOMPARE(offThread.load(), 0);
    QVERIFY(!applied.isEmpty());
    QCOMPARE(applied.last(), 100);
    QVERIFY(std::is_sorted(applied.begin(), applied.end()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

QTEST_MAIN(TestMonitorTransmission)
#include "tst_monitortransmission.moc"
