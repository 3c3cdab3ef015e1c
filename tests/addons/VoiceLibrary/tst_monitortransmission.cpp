// The library's monitor transmission against the real console: the monitor voice goes out as a
// bulk dump (the stored voice, the edit buffer's source voice or a voice of an import file)
// while the progress dialog is up, and the dialog closes at the end. Nothing to send shows no
// dialog. The progress dialog's own rules: it closes at 100 or more, a close before stops the
// transmission, and it applies progress reported from another thread on the GUI thread only.
#include "TransmittingDialog.h"
#include "VoiceLibrary_addon.h"
#include "appserver.h"
#include "fakedialogs.h"
#include "monitorextensions.h"
#include "quarnimemapi.h"
#include "quarnimemapiqobject.h"
#include "synthmemory.h"
#include "voicelibraryfixture.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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
        QPointer<QWidget> editor = addOn->GP_create(VoiceLibraryAddOn::kMonitorTransmission, &err);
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

    void progressClosesAtTheEnd_data();
    void progressClosesAtTheEnd();
    void nothingToSendShowsNothing();
    void closeBeforeTheEndStopsTheTransmission_data();
    void closeBeforeTheEndStopsTheTransmission();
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
    rig.data->setVoiceName(kNormalUser, 5, QStringLiteral("Monitor 6"));
    if (source == QLatin1String("import")) {
        // The file holds the name; the library itself another one.
        const QString path = dir.filePath(QStringLiteral("import.vxa"));
        QVERIFY(rig.console->synthMemory()->saveFile(path));
        rig.data->setVoiceName(kNormalUser, 5, QStringLiteral("Library 6"));
        importFile = rig.data->loadImportFile(path);
        QVERIFY(importFile);
        rig.data->setMonitorVoice(kNormalUser, 5, importFile, true);
    } else if (source == QLatin1String("edit buffer")) {
        QVERIFY(rig.data->loadToEditBuffer(kNormalUser, 5, false));
        rig.data->setMonitorVoice(-1, 0, nullptr, true);
    } else if (source == QLatin1String("fresh edit buffer")) {
        rig.data->setMonitorVoice(-1, 0, nullptr, true);
    } else {
        rig.data->setMonitorVoice(kNormalUser, 5, nullptr, true);
    }
    QCoreApplication::processEvents();
    rig.port.messages.clear();

    QCOMPARE(rig.runMonitorTransmission(), sent);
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
    QTest::addColumn<bool>("escape"); // Escape, or the close box (as the window manager asks)
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

// Closed while the voice still goes out (the close box, Escape, the host ending the session),
// the dialog closes at once and nothing more is sent.
void TestMonitorTransmission::closeBeforeTheEndStopsTheTransmission()
{
    QFETCH(bool, escape);
    ConsoleRig rig;
    IQuarnVoiceData* data = voiceDataOf(rig.api());
    QVERIFY(data);
    QPointer<ProgressDialog> dialog = new ProgressDialog(rig.api());
    bool closed = false;
    int progressAtTheClose = -1;
    qsizetype sentAtTheClose = -1;
    dialog->onStart = [&](ProgressDialog* self) {
        data->monitorVoice(kNormalUser, 5);
        QTimer::singleShot(0, self, [&, self] {
            progressAtTheClose = self->TransmitProgressBar->value();
            if (escape)
                QTest::keyClick(self, Qt::Key_Escape);
            else
                self->close();
            closed = !self->isVisible();
            sentAtTheClose = rig.port.messages.size();
        });
    };
    dialog->transmit();
    QVERIFY(closed);
    QVERIFY(progressAtTheClose < 100);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(rig.port.messages.size(), sentAtTheClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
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
