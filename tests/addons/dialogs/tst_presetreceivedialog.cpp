// The preset receive dialog against the real console and the simulated instrument: shown only
// while preference 518 is 0, Setup opens the setup dialog, the receiving and waiting states,
// errors and the time-out, closing while it receives stops the request, reports from another
// thread (run it under ThreadSanitizer too), a whole preset receive, the editors the add-on makes
// for ids 5 and 9, and screenshots.

#include "appserver.h"
#include "consolerig.h"
#include "dialogsaddon.h"
#include "dialogsextensions.h"
#include "fakeclientservices.h"
#include "modalrun.h"
#include "presetreceivedialog.h"
#include "quarnimemapiqobject.h"
#include "setupdialog.h"
#include "siminstrument.h"
#include "temporarysettings.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

constexpr int kPrefInterval = 516;
constexpr int kPrefPresetVoicesStored = 518;
// The dialog's wait for progress where a test must never see it run out, and where it must.
constexpr int kNeverMs = 3600 * 1000;
constexpr int kShortMs = 20;
// Long enough for the console's retry to have gone out, when nothing is to happen.
constexpr int kQuietWaitMs = 10 * kShortMs;
// The preset request with the interval byte of 30 ms.
const QByteArray kPresetRequest = hex("f043207f001206001ef7");

using Dialog = DialogsIEditorExtensions<PresetReceiveDialog>;

// The controls a person can use now, and the armed time-out.
QStringList usable(const PresetReceiveDialog& dialog)
{
    QStringList names;
    for (QWidget* widget : {static_cast<QWidget*>(dialog.CloseButton),
                            static_cast<QWidget*>(dialog.SetupButton),
                            static_cast<QWidget*>(dialog.StartButton),
                            static_cast<QWidget*>(dialog.StopButton),
                            static_cast<QWidget*>(dialog.ReceiveProgressBar),
                            static_cast<QWidget*>(dialog.Status)}) {
        if (widget->isVisibleTo(&dialog) && widget->isEnabled())
            names.append(widget->objectName());
    }
    if (dialog.timeoutTimer && dialog.timeoutTimer->isActive())
        names.append(QStringLiteral("timer"));
    return names;
}

const QStringList kWaiting{"CloseButton", "SetupButton", "StartButton", "ReceiveProgressBar"};
const QStringList kReceiving{"StopButton", "ReceiveProgressBar", "timer"};
const QStringList kFailed{"CloseButton", "SetupButton", "StartButton", "Status"};

// The console wired to the simulated instrument (transmit interval 30 ms, short retry), fake
// client services, and the dialog as the add-on makes it.
struct PresetRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    FakeClientServices services;

    // Answering: the console retries an unanswered request after kShortMs. Silent: the
    // instrument answers nothing and the console never retries by itself.
    enum class Instrument { Answering, Silent };
    explicit PresetRig(Instrument instrument = Instrument::Answering)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument did not load: %s", qPrintable(sim.Error()));
        rig.prefs.values[kPrefInterval] = 30;
        rig.console->MAPI_associate(&port, &rig.prefs, 0, &services);
        document()->setBulkTimeouts(kShortMs, kShortMs);
        if (instrument == Instrument::Silent) {
            sim.SetFault(SimInstrument::Fault::Silence);
            document()->setBulkTimeouts(kNeverMs, kNeverMs);
        }
    }
    QuarnIMemAPIQObject* document() const { return rig.console->qself(); }

    // The instrument's replies handed to the console as the host does: SysEx without its F0.
    void deliverReplies()
    {
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            for (const QByteArray& reply : out)
                rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1,
                                                 int(reply.size()) - 1, true, false);
        }
    }
    QList<QByteArray> requests() const
    {
        QList<QByteArray> messages;
        for (const SimInstrument::Traffic& record : sim.TrafficRecord()) {
            if (record.direction == SimInstrument::Direction::In
                && record.kind == SimInstrument::Kind::BulkRequest)
                messages.append(record.bytes);
        }
        return messages;
    }

    // Runs the dialog with that wait for progress; see runModally.
    bool run(const std::function<void(PresetReceiveDialog&)>& act, int noProgressMs = kNeverMs)
    {
        auto* dialog = new Dialog(nullptr, &services, nullptr, "PresetReceiveDialog");
        dialog->EX_postInitialize(rig.api());
        dialog->setBulkTimeouts(noProgressMs);
        return runModally(dialog, act);
    }
};

} // namespace

Q_DECLARE_METATYPE(SimInstrument::Fault)

class TestPresetReceiveDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CAppServer::Instance();
        QVERIFY(m_settings.redirect());
    }

    void shownOnlyWhilePresetsUnknown_data();
    void shownOnlyWhilePresetsUnknown();
    void setupButtonOpensTheSetupDialog();
    void receivingAndWaiting();
    void errorsEndTheReceive_data();
    void errorsEndTheReceive();
    void instrumentErrorsEndTheReceive_data();
    void instrumentErrorsEndTheReceive();
    void silentInstrumentTimesOut();
    void closingWhileReceivingStopsTheRequest_data();
    void closingWhileReceivingStopsTheRequest();
    void reportsFromAnotherThread();
    void presetsAreReceived();
    void addOnMakesBothDialogs();
    void screenshots();

private:
    TemporaryUserSettings m_settings;
};

void TestPresetReceiveDialog::shownOnlyWhilePresetsUnknown_data()
{
    QTest::addColumn<QVariant>("presetsStored");
    QTest::addColumn<bool>("withPrefs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("presets unknown") << QVariant(0) << true << true;
    QTest::newRow("never recorded") << QVariant() << true << true;
    QTest::newRow("presets known") << QVariant(1) << true << false;
    QTest::newRow("no preferences") << QVariant(0) << false << false;
}

void TestPresetReceiveDialog::shownOnlyWhilePresetsUnknown()
{
    QFETCH(QVariant, presetsStored);
    QFETCH(bool, withPrefs);
    QFETCH(bool, shown);
    PresetRig preset;
    if (presetsStored.isValid())
        preset.rig.prefs.values[kPrefPresetVoicesStored] = presetsStored;
    else
        preset.rig.prefs.values.remove(kPrefPresetVoicesStored);
    if (!withPrefs)
        preset.rig.console->MAPI_associate(&preset.port, nullptr, 0, nullptr);

    QStringList controls;
    int progressSeen = -1;
    const bool wasShown = preset.run([&](PresetReceiveDialog& dialog) {
        controls = usable(dialog);
        // The console's progress reaches the dialog while it runs.
        emit preset.document()->bulkProgressChanged(42);
        progressSeen = dialog.ReceiveProgressBar->value();
        dialog.close();
    });
    QCOMPARE(wasShown, shown);
    if (shown) {
        QCOMPARE(controls, kWaiting);
        QCOMPARE(progressSeen, 42);
    }
    QVERIFY(preset.requests().isEmpty());
}

void TestPresetReceiveDialog::setupButtonOpensTheSetupDialog()
{
    PresetRig preset;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.SetupButton, Qt::LeftButton);
        dialog.close();
    });
    QCOMPARE(preset.services.openedIds(),
             (QList<QPair<QUuid, int>>{{DialogsModule::guid, DialogsModule::kSetupDialogEditor}}));
    QVERIFY(preset.services.opened.first().show);
}

void TestPresetReceiveDialog::receivingAndWaiting()
{
    PresetRig preset(PresetRig::Instrument::Silent);
    QList<QStringList> states;
    QList<int> values;
    QList<int> requestStates;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        states << usable(dialog);
        requestStates << preset.document()->requestState();
        // Progress below 100 keeps receiving and re-arms the wait.
        emit preset.document()->bulkProgressChanged(99);
        states << usable(dialog);
        values << dialog.ReceiveProgressBar->value();
        emit preset.document()->bulkProgressChanged(100);
        states << usable(dialog);
        values << dialog.ReceiveProgressBar->value();

        // Stop keeps the progress bar as it was and stops the console's request.
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        emit preset.document()->bulkProgressChanged(30);
        QTest::mouseClick(dialog.StopButton, Qt::LeftButton);
        states << usable(dialog);
        values << dialog.ReceiveProgressBar->value();
        requestStates << preset.document()->requestState();
        QTest::mouseClick(dialog.CloseButton, Qt::LeftButton);
    });
    QCOMPARE(states, (QList<QStringList>{kReceiving, kReceiving, kWaiting, kWaiting}));
    QCOMPARE(values, (QList<int>{99, 100, 30}));
    QCOMPARE(requestStates, (QList<int>{1, 0}));
    QCOMPARE(preset.requests(), (QList<QByteArray>{kPresetRequest, kPresetRequest}));
}

void TestPresetReceiveDialog::errorsEndTheReceive_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("requestState");
    QTest::newRow("checksum") << 1 << kFailed << "Bulk Data Checksum Error!" << 0;
    QTest::newRow("byte count") << 2 << kFailed << "Bulk Data Byte Count Error!" << 0;
    QTest::newRow("number of blocks") << 3 << kFailed << "Bulk Data Number Error!" << 0;
    // A code without text shows the line as it was.
    QTest::newRow("unknown code") << 7 << kFailed << "textLabel1" << 0;
    QTest::newRow("no error") << 0 << kReceiving << "textLabel1" << 1;
}

void TestPresetReceiveDialog::errorsEndTheReceive()
{
    QFETCH(int, code);
    QFETCH(QStringList, controls);
    QFETCH(QString, status);
    QFETCH(int, requestState);
    PresetRig preset(PresetRig::Instrument::Silent);
    QStringList seen;
    QString text;
    int state = -1;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        emit preset.document()->bulkRcvErrorOccurred(code);
        seen = usable(dialog);
        text = dialog.Status->text();
        state = preset.document()->requestState();
        dialog.close();
    });
    QCOMPARE(seen, controls);
    QCOMPARE(text, status);
    QCOMPARE(state, requestState);
}

void TestPresetReceiveDialog::instrumentErrorsEndTheReceive_data()
{
    QTest::addColumn<SimInstrument::Fault>("fault");
    QTest::addColumn<QString>("status");
    QTest::newRow("checksum") << SimInstrument::Fault::WrongChecksum << "Bulk Data Checksum Error!";
    QTest::newRow("byte count") << SimInstrument::Fault::WrongByteCount
                                << "Bulk Data Byte Count Error!";
    QTest::newRow("missing block") << SimInstrument::Fault::MissingBlock
                                   << "Bulk Data Number Error!";
}

void TestPresetReceiveDialog::instrumentErrorsEndTheReceive()
{
    QFETCH(SimInstrument::Fault, fault);
    QFETCH(QString, status);
    PresetRig preset;
    preset.sim.SetFault(fault, 1);
    preset.sim.SetFaultBlock(2);
    QStringList seen;
    QString text;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        preset.deliverReplies();
        seen = usable(dialog);
        text = dialog.Status->text();
        dialog.close();
    });
    QCOMPARE(seen, kFailed);
    QCOMPARE(text, status);
    QCOMPARE(preset.document()->requestState(), 0);
}

void TestPresetReceiveDialog::silentInstrumentTimesOut()
{
    PresetRig preset(PresetRig::Instrument::Silent);
    QStringList seen;
    QString text;
    int state = -1;
    preset.run(
        [&](PresetReceiveDialog& dialog) {
            QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(dialog.Status->isVisibleTo(&dialog), 60000);
            seen = usable(dialog);
            text = dialog.Status->text();
            state = preset.document()->requestState();
            dialog.close();
        },
        kShortMs);
    QCOMPARE(seen, kFailed);
    QCOMPARE(text, QStringLiteral("Bulk Data Timeout Error!"));
    QCOMPARE(state, 0);
}

void TestPresetReceiveDialog::closingWhileReceivingStopsTheRequest_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Escape") << true;
}

// Without a window the receive could neither be watched nor stopped: closing stops it, and the
// console does not ask the instrument again.
void TestPresetReceiveDialog::closingWhileReceivingStopsTheRequest()
{
    QFETCH(bool, escape);
    PresetRig preset;
    preset.sim.SetFault(SimInstrument::Fault::Silence);
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(preset.document()->requestState(), 0);
    QTest::qWait(kQuietWaitMs);
    QCOMPARE(preset.requests(), QList<QByteArray>{kPresetRequest});
}

// Progress and errors reported on another thread reach the widgets on the GUI thread, in
// order; the reporting thread does not wait for the GUI thread (here it is not even running its
// events until the reporter has finished).
void TestPresetReceiveDialog::reportsFromAnotherThread()
{
    PresetRig preset(PresetRig::Instrument::Silent);
    QuarnIMemAPIQObject* document = preset.document();
    QList<QStringList> states;
    QList<int> values;
    QString text;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        std::thread quiet([&] {
            for (int percent = 0; percent <= 99; ++percent)
                emit document->bulkProgressChanged(percent);
        });
        quiet.join();
        QCOMPARE(dialog.ReceiveProgressBar->value(), 0);   // nothing delivered yet
        QTRY_COMPARE(dialog.ReceiveProgressBar->value(), 99);
        states << usable(dialog);

        // Both sides at once: the GUI thread runs its events while the reports come.
        std::atomic<bool> done{false};
        std::thread busy([&] {
            for (int round = 0; round < 200; ++round)
                emit document->bulkProgressChanged(round % 100);
            emit document->bulkProgressChanged(100);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents();
        busy.join();
        QTRY_COMPARE(usable(dialog), kWaiting);
        values << dialog.ReceiveProgressBar->value();

        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        std::thread failing([&] {
            emit document->bulkProgressChanged(10);
            emit document->bulkRcvErrorOccurred(2);
        });
        failing.join();
        QTRY_COMPARE(usable(dialog), kFailed);
        text = dialog.Status->text();
        values << dialog.ReceiveProgressBar->value();
        dialog.close();
    });
    QCOMPARE(states, QList<QStringList>{kReceiving});
    QCOMPARE(values, (QList<int>{100, 10}));
    QCOMPARE(text, QStringLiteral("Bulk Data Byte Count Error!"));
}

// The whole preset receive: the instrument's answers come on a MIDI input thread; the dialog
// ends waiting at 100 and the console records that the presets are known.
void TestPresetReceiveDialog::presetsAreReceived()
{
    PresetRig preset;
    QCOMPARE(preset.rig.prefs.values.value(kPrefPresetVoicesStored).toInt(), 0);
    QStringList seen;
    preset.run([&](PresetReceiveDialog& dialog) {
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        std::thread midiInput([&] { preset.deliverReplies(); });
        midiInput.join();
        QTRY_COMPARE(dialog.ReceiveProgressBar->value(), 100);
        seen = usable(dialog);
        QTRY_COMPARE(preset.rig.prefs.values.value(kPrefPresetVoicesStored).toInt(), 1);
        dialog.close();
    });
    QCOMPARE(seen, kWaiting);
    QCOMPARE(preset.requests().first(), kPresetRequest);
    QCOMPARE(preset.document()->requestState(), 0);
}

// Ids 5 and 9 of the add-on's table make the two dialogs, modal run-once editors.
void TestPresetReceiveDialog::addOnMakesBothDialogs()
{
    auto* addOn = new DialogsAddOn;
    FakeClientServices services;
    addOn->GP_initialize(nullptr, &services);
    std::unique_ptr<QWidget> setup(addOn->GP_create(DialogsModule::kSetupDialogEditor, nullptr));
    std::unique_ptr<QWidget> preset(addOn->GP_create(DialogsModule::kPresetReceiveEditor, nullptr));
    QVERIFY(dynamic_cast<DialogsIEditorExtensions<SetupDialog>*>(setup.get()));
    QVERIFY(dynamic_cast<DialogsIEditorExtensions<PresetReceiveDialog>*>(preset.get()));
    for (QWidget* dialog : {setup.get(), preset.get()}) {
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowFlags(), kRunOnceDialogFlags);
        QVERIFY(addOn->GP_extension(dialog, nullptr));
    }
    QCOMPARE(setup->windowTitle(), QStringLiteral("Setup"));
    QCOMPARE(preset->windowTitle(), QStringLiteral("Receive Preset Voices"));
    setup.reset();
    preset.reset();
    addOn->Release();
}

void TestPresetReceiveDialog::screenshots()
{
    PresetRig preset(PresetRig::Instrument::Silent);
    QImage waiting;
    QImage receiving;
    QImage failed;
    preset.run([&](PresetReceiveDialog& dialog) {
        waiting = dialog.grab().toImage();
        QTest::mouseClick(dialog.StartButton, Qt::LeftButton);
        emit preset.document()->bulkProgressChanged(40);
        receiving = dialog.grab().toImage();
        emit preset.document()->bulkRcvErrorOccurred(1);
        failed = dialog.grab().toImage();
        dialog.close();
    });
    QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR));
    QVERIFY(waiting.save(QStringLiteral(KT_SCREENSHOT_DIR "/presetreceive_waiting.png")));
    QVERIFY(receiving.save(QStringLiteral(KT_SCREENSHOT_DIR "/presetreceive_receiving.png")));
    QVERIFY(failed.save(QStringLiteral(KT_SCREENSHOT_DIR "/presetreceive_error.png")));
}

QTEST_MAIN(TestPresetReceiveDialog)
#include "tst_presetreceivedialog.moc"
