// The bulk dialogs against the simulated instrument: a whole bank received through the receive
// dialog with the instrument's replies handed in on a MIDI input thread, a receive that the
// instrument spoils or never answers, the multi set-up received and sent by the progress
// windows, a bank sent through the transmit dialog, the stored voice sent by the compare-mode
// editor, a compare send stopped at its start, every dialog's wait ending whatever the
// instrument does (or without a port), and a screenshot of each dialog.

#include "appserver.h"
#include "bulkrig.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "monitoractions.h"
#include "siminstrument.h"
#include "simport.h"
#include "synthmemory.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>


namespace {

constexpr int kPrefTransmitInterval = 516;
// The first plug-in user bank: receive and send category 3, 64 voices.
constexpr int kPluginBank = 3;
// Generous caps for transfers of whole banks; reached only when a transfer hangs.
constexpr int kTransferCapMs = 60000;

// The console's port pair wired to the simulated instrument. Sends go without pause.
struct SimBulkRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    FakeClientServices services;
    const bool withPort;

    // withPort false: no port is set, as before the user chose one.
    explicit SimBulkRig(bool withPort = true) : withPort(withPort)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument did not load: %s", qPrintable(sim.Error()));
        rig.prefs.values[kPrefTransmitInterval] = 0;
        rig.console->MAPI_associate(withPort ? &port : nullptr, &rig.prefs, 0, &services);
    }
    IMemAPI* api() const { return rig.api(); }
    QuarnIMemAPIQObject* document() const { return documentOf(rig); }

    // The instrument's replies handed to the console on a thread of their own, as the host's
    // MIDI input thread does (SysEx without its F0). It never waits for the GUI thread, so the
    // GUI thread waits for it without handling events.
    bool deliverRepliesOnMidiThread()
    {
        return runOnWorkerWithoutEvents([this] {
            for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty();
                 out = sim.TakeOutput()) {
                for (const QByteArray& reply : out)
                    rig.api()->MAPI_readMIDIFromPort(0, reply.constData() + 1,
                                                     int(reply.size()) - 1, true, false);
            }
        });
    }
    // The messages of one kind that the instrument got.
    QList<QByteArray> received(SimInstrument::Kind kind) const
    {
        QList<QByteArray> messages;
        for (const SimInstrument::Traffic& record : sim.TrafficRecord()) {
            if (record.direction == SimInstrument::Direction::In && record.kind == kind)
                messages.append(record.bytes);
        }
        return messages;
    }
    // Whether the library's bank holds the instrument's voices, as the console's voice block
    // carries them (four header bytes, then the voices).
    bool bankEqualsInstrument(int bank) const
    {
        const int voices = sim.Map().Banks().at(bank).voices;
        QByteArray block;
        if (!voiceDataOf(rig.api())->getVoiceData(short(bank), 0, short(voices - 1), block))
            return false;
        QByteArray instrument;
        for (int voice = 0; voice < voices; ++voice)
            instrument += sim.VoiceData(bank, voice);
        return block.mid(4) == instrument;
    }
    // Every voice of the instrument's bank gets bytes that the console does not have.
    void scrambleInstrumentBank(int bank)
    {
        for (int voice = 0; voice < sim.Map().Banks().at(bank).voices; ++voice) {
            QByteArray data = sim.VoiceData(bank, voice);
            std::fill(data.begin(), data.end(), char(voice % 100 + 1));
            sim.SetVoiceData(bank, voice, data);
        }
    }
};

void saveScreenshot(QWidget& window, const char* name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(KT_SCREENSHOT_DIR)));
    QVERIFY(window.grab().save(QStringLiteral(KT_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name))));
}

// The library's audition of a voice of an import file (the library's voice 0 6, saved as one).
class ImportVoiceAudition final : public ITransmitAction {
public:
    explicit ImportVoiceAudition(void* file) : m_file(file) {}
    bool Transmit(IMemAPI* console) override
    {
        voiceDataOf(console)->monitorImportVoice(m_file, 0, 5);
        return true;
    }

private:
    void* m_file;
};

// How a dialog's wait for a transfer ended.
struct TWaitEnd {
    bool shown = false;       // the dialog was shown at all
    bool endedByItself = false; // the transfer ended without the test's help
    QString text;             // what the dialog said at the end (title, message); empty: nothing
};

// A dialog with a list, Start and Stop, which stays open after a transfer: the plug-in bank
// started, its wait ends when it shows its controls for the next transfer.
template <class Form>
TWaitEnd runUntilIdle(SimBulkRig& sim, Form* form, QComboBox* list, const char* screenshot = nullptr)
{
    TWaitEnd end;
    runModal(form, [form] { form->execute(); }, [&] {
        end.shown = form->isVisible();
        list->setCurrentIndex(kPluginBank);
        form->StartTransfer();
        if (!sim.deliverRepliesOnMidiThread())
            return;
        end.endedByItself =
            QTest::qWaitFor([&] { return !form->StopButton->isVisible(); }, kTransferCapMs);
        end.text = form->GroupBox->title();
        if (screenshot)
            saveScreenshot(*form, screenshot);
    });
    return end;
}

// Runs the dialog of `kind` on the rig and starts its transfer as its user or the console would,
// and answers how the wait ended. The progress windows close themselves. A wait that never ends
// is cut after the cap and reported as not ended.
TWaitEnd runUntilTheWaitEnds(SimBulkRig& sim, const QString& kind, FakeDialogs& boxes)
{
    TWaitEnd end;
    if (kind == QLatin1String("receive")) {
        auto* form = makeDialog<ReceiveDialog>(sim.api(), "ReceiveDialog");
        form->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
        return runUntilIdle(sim, form, form->ReceiveTypeComboBox);
    }
    if (kind == QLatin1String("transmit")) {
        auto* form = makeDialog<TransmitDialog>(sim.api(), "TransmitDialog");
        return runUntilIdle(sim, form, form->TransmitTypeComboBox,
                            sim.withPort ? nullptr : "transmitdialog-noports");
    }
    QPointer<QDialog> dialog;
    std::function<void()> entry;
    QTemporaryDir importDir;
    void* importFile = nullptr;
    if (kind == QLatin1String("receiving")) {
        auto* form = makeDialog<ReceivingDialog>(sim.api(), "ReceivingDialog");
        form->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
        entry = [form] { form->execute(); };
        dialog = form;
    } else if (kind == QLatin1String("transmitting")) {
        auto* form = makeDialog<TransmittingDialog>(sim.api(), "TransmittingDialog");
        entry = [form] { form->execute(); };
        dialog = form;
    } else {
        // Compare mode entered (editor 36) or left (editor 34), or the library's audition of a
        // voice of an import file.
        ITransmitAction* action = nullptr;
        if (kind == QLatin1String("compare on")) {
            action = new MonitorVoiceAction;
        } else if (kind == QLatin1String("compare off")) {
            action = new MonitorEditVoiceAction;
        } else {
            const QString path = importDir.filePath(QStringLiteral("import.vxa"));
            if (!sim.rig.console->synthMemory()->saveFile(path))
                qFatal("the library could not be saved as an import file");
            importFile = voiceDataOf(sim.api())->loadImportFile(path);
            action = new ImportVoiceAudition(importFile);
        }
        auto* form = new TTransmitProgressExtensions<TransmittingDialog>(
            nullptr, nullptr, action, nullptr, "TransmittingDialog");
        form->EX_postInitialize(sim.api());
        entry = [form] { form->EX_execute(); };
        dialog = form;
    }
    // A dialog whose transfer ended inside its start is never shown: its run is then over at once.
    end.endedByItself = true;
    runModal(dialog, entry, [&] {
        end.shown = dialog && dialog->isVisible();
        if (!sim.deliverRepliesOnMidiThread())
            return;
        end.endedByItself =
            QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, kTransferCapMs);
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialog)
        end.endedByItself = false; // outlived its run
    if (importFile)
        voiceDataOf(sim.api())->closeImportFile(importFile);
    if (!boxes.messages.isEmpty())
        end.text = boxes.messages.last().text;
    else if (!boxes.notices.isEmpty())
        end.text = boxes.notices.last().text;
    return end;
}

enum class Instrument { Answers, Silent, WrongChecksum, NoPort };

} // namespace

Q_DECLARE_METATYPE(SimInstrument::Fault)
Q_DECLARE_METATYPE(Instrument)

class TestBulkEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void bankIsReceivedThroughTheDialog();
    void spoiledOrMissingAnswersEndTheReceive_data();
    void spoiledOrMissingAnswersEndTheReceive();
    void multiSetUpIsReceivedAndTheWindowCloses();
    void bankIsSentThroughTheDialog();
    void multiSetUpIsSentAndTheWindowCloses();
    void compareModeSendsTheStoredVoice();
    void aStoppedCompareSendKeepsTheEdits_data();
    void aStoppedCompareSendKeepsTheEdits();
    void everyWaitForATransferEnds_data();
    void everyWaitForATransferEnds();
};

void TestBulkEndToEnd::bankIsReceivedThroughTheDialog()
{
    SimBulkRig sim;
    sim.scrambleInstrumentBank(kPluginBank);
    QVERIFY(!sim.bankEqualsInstrument(kPluginBank));
    QSignalSpy modified(sim.document(), &QuarnIMemAPIQObject::voiceLibraryModified);
    auto* dialog = makeDialog<ReceiveDialog>(sim.api(), "ReceiveDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        saveScreenshot(*dialog, "receivedialog");
        dialog->ReceiveTypeComboBox->setCurrentIndex(kPluginBank);
        QTest::mouseClick(dialog->StartButton, Qt::LeftButton);
        QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest),
                 QList<QByteArray>{QByteArray::fromHex("f043207f0012030000f7")});
        QVERIFY(sim.deliverRepliesOnMidiThread());
        QTRY_COMPARE(dialog->GroupBox->title(), QStringLiteral("Receive completed successfully"));
        QCOMPARE(dialog->ReceiveProgressBar->value(), 100);
        QVERIFY(!dialog->StopButton->isVisible());
        QVERIFY(dialog->CloseButton->isEnabled());
        saveScreenshot(*dialog, "receivedialog-completed");
        QTRY_COMPARE(modified.size(), 1);
        QVERIFY(sim.bankEqualsInstrument(kPluginBank));
        // Stop is hidden after the end; a new receive starts from an empty bar and its Stop
        // only ends the request: the finished receive is not cancelled.
        QTest::mouseClick(dialog->StartButton, Qt::LeftButton);
        QCOMPARE(dialog->ReceiveProgressBar->value(), 0);
        dialog->ReceiveProgressBar->setValue(40);
        saveScreenshot(*dialog, "receivedialog-receiving");
        dialog->ReceiveProgressBar->setValue(0);
        QTest::mouseClick(dialog->StopButton, Qt::LeftButton);
        QCOMPARE(modified.size(), 1);
        sim.sim.TakeOutput();
    });
}

void TestBulkEndToEnd::spoiledOrMissingAnswersEndTheReceive_data()
{
    QTest::addColumn<SimInstrument::Fault>("fault");
    QTest::addColumn<QString>("title");
    QTest::newRow("checksum") << SimInstrument::Fault::WrongChecksum
                              << QStringLiteral("Bulk Data Checksum Error!");
    QTest::newRow("byte count") << SimInstrument::Fault::WrongByteCount
                                << QStringLiteral("Bulk Data Byte Count Error!");
    QTest::newRow("missing block") << SimInstrument::Fault::MissingBlock
                                   << QStringLiteral("Bulk Data Number Error!");
    QTest::newRow("no answer") << SimInstrument::Fault::Silence
                               << QStringLiteral("Bulk Data Timeout Error!");
}

void TestBulkEndToEnd::spoiledOrMissingAnswersEndTheReceive()
{
    QFETCH(SimInstrument::Fault, fault);
    QFETCH(QString, title);
    SimBulkRig sim;
    sim.sim.SetFault(fault);
    auto* dialog = makeDialog<ReceiveDialog>(sim.api(), "ReceiveDialog");
    dialog->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->ReceiveTypeComboBox->setCurrentIndex(kPluginBank);
        dialog->StartTransfer();
        QVERIFY(sim.deliverRepliesOnMidiThread());
        QTRY_COMPARE(dialog->GroupBox->title(), title);
        QVERIFY(!dialog->StopButton->isVisible());
        QVERIFY(dialog->CloseButton->isEnabled());
        QCOMPARE(sim.document()->requestState(), 0);
        if (fault == SimInstrument::Fault::WrongChecksum)
            saveScreenshot(*dialog, "receivedialog-error");
    });
}

void TestBulkEndToEnd::multiSetUpIsReceivedAndTheWindowCloses()
{
    FakeDialogs boxes;
    SimBulkRig sim;
    QPointer<ReceivingDialog> dialog = makeDialog<ReceivingDialog>(sim.api(), "ReceivingDialog");
    bool closedByItself = false;
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        QCOMPARE(sim.received(SimInstrument::Kind::BulkRequest),
                 QList<QByteArray>{QByteArray::fromHex("f043207f0012000000f7")});
        saveScreenshot(*dialog, "receivingdialog");
        QVERIFY(sim.deliverRepliesOnMidiThread());
        QTRY_VERIFY(!dialog->isVisible());
        closedByItself = true;
    });
    QVERIFY(closedByItself);
    QVERIFY(boxes.messages.isEmpty());
    QVERIFY(!dialog);
}

void TestBulkEndToEnd::bankIsSentThroughTheDialog()
{
    SimBulkRig sim;
    sim.scrambleInstrumentBank(kPluginBank);
    QVERIFY(!sim.bankEqualsInstrument(kPluginBank));
    auto* dialog = makeDialog<TransmitDialog>(sim.api(), "TransmitDialog");
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        saveScreenshot(*dialog, "transmitdialog");
        dialog->TransmitTypeComboBox->setCurrentIndex(kPluginBank);
        QTest::mouseClick(dialog->StartButton, Qt::LeftButton);
        QCOMPARE(dialog->GroupBox->title(), QStringLiteral("Transmitting..."));
        QCOMPARE(sim.received(SimInstrument::Kind::IdentityRequest).size(), 1);
        // The identity reply starts the send; the console paces it on the GUI thread.
        QVERIFY(sim.deliverRepliesOnMidiThread());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->GroupBox->title(),
                                  QStringLiteral("Transmit completed successfully"),
                                  kTransferCapMs);
        QCOMPARE(dialog->TransmitProgressBar->value(), 100);
        QVERIFY(dialog->CloseButton->isEnabled());
        saveScreenshot(*dialog, "transmitdialog-completed");
        QVERIFY(sim.bankEqualsInstrument(kPluginBank));
    });
}

void TestBulkEndToEnd::multiSetUpIsSentAndTheWindowCloses()
{
    SimBulkRig sim;
    QPointer<TransmittingDialog> dialog =
        makeDialog<TransmittingDialog>(sim.api(), "TransmittingDialog");
    bool closedByItself = false;
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        saveScreenshot(*dialog, "transmittingdialog");
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kTransferCapMs);
        closedByItself = true;
    });
    QVERIFY(closedByItself);
    QVERIFY(!dialog);
    QVERIFY(!sim.received(SimInstrument::Kind::StorageHeader).isEmpty()
            || !sim.received(SimInstrument::Kind::BulkDump).isEmpty());
}

// Entering compare mode sends the stored voice the edit buffer came from (editor 36).
void TestBulkEndToEnd::compareModeSendsTheStoredVoice()
{
    SimBulkRig sim;
    IQuarnVoiceData* data = voiceDataOf(sim.api());
    QVERIFY(data);
    data->setVoiceName(0, 5, QStringLiteral("Source 6"));
    QVERIFY(data->loadToEditBuffer(0, 5, false));
    QCoreApplication::processEvents();
    sim.sim.ClearTraffic();
    auto* progress = new TTransmitProgressExtensions<TransmittingDialog>(
        nullptr, nullptr, new MonitorVoiceAction, nullptr, "TransmittingDialog");
    progress->EX_postInitialize(sim.api());
    QPointer<TransmittingDialog> dialog(progress);
    bool closedByItself = false;
    runModal(dialog, [=] { progress->EX_execute(); }, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kTransferCapMs);
        closedByItself = true;
    });
    QVERIFY(closedByItself);
    QByteArray sent;
    for (const QByteArray& dump : sim.received(SimInstrument::Kind::BulkDump))
        sent += dump;
    QVERIFY(sent.contains(QByteArrayLiteral("Source 6  ")));
}

void TestBulkEndToEnd::aStoppedCompareSendKeepsTheEdits_data()
{
    QTest::addColumn<int>("stopped"); // the editor whose send Escape stops at its start
    QTest::newRow("entering: the stored voice's send stopped")
        << DialogsModule::kSendStoredSourceEditor;
    QTest::newRow("leaving: the edit buffer's send stopped")
        << DialogsModule::kSendEditBufferEditor;
}

// Escape on the compare window stops its send at its start, before the instrument has the voice
// whole. Entering, compare mode then stays off with the edited voice in place, and a notice says
// that the instrument may hold part of the compared voice; leaving, compare mode goes off with
// the edited voice, and a notice says that the instrument still holds the compared voice. The same switch run again to its end shows what a whole send carries.
void TestBulkEndToEnd::aStoppedCompareSendKeepsTheEdits()
{
    QFETCH(int, stopped);
    FakeDialogs boxes;
    SimBulkRig sim;
    IQuarnVoiceData* data = voiceDataOf(sim.api());
    QVERIFY(data);
    data->setVoiceName(0, 5, QStringLiteral("Stored 6"));
    QVERIFY(data->loadToEditBuffer(0, 5, false));
    // The edit: the name's first character (40 00 70).
    const auto nameCharacter = [&sim] { return sim.api()->MAPI_getIndParam(0x40, 0, 0x70, false, nullptr); };
    sim.api()->MAPI_setIndParam(0x40, 0, 0x70, 'E', ~0u, IMemAPI::ePostMarkSendDirty);
    QCoreApplication::processEvents();

    // The compare windows as the dialogs add-on runs them; the one to stop gets Escape as soon
    // as it shows. Per editor, the dumps each of its sends put into the instrument.
    int stopAt = stopped;
    QMap<int, QList<qsizetype>> dumps;
    sim.services.onOpen = [&](const QUuid& module, int id) {
        if (module != DialogsModule::guid
            || (id != DialogsModule::kSendStoredSourceEditor
                && id != DialogsModule::kSendEditBufferEditor))
            return;
        const qsizetype before = sim.received(SimInstrument::Kind::BulkDump).size();
        ITransmitAction* action = id == DialogsModule::kSendStoredSourceEditor
            ? static_cast<ITransmitAction*>(new MonitorVoiceAction)
            : static_cast<ITransmitAction*>(new MonitorEditVoiceAction);
        auto* form = new TTransmitProgressExtensions<TransmittingDialog>(
            nullptr, nullptr, action, nullptr, "TransmittingDialog");
        form->EX_postInitialize(sim.api());
        const QPointer<QDialog> dialog(form);
        if (id == stopAt)
            QTimer::singleShot(0, form, [dialog] {
                if (dialog && dialog->isVisible())
                    QTest::keyClick(dialog, Qt::Key_Escape);
            });
        form->EX_execute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
        dumps[id].append(sim.received(SimInstrument::Kind::BulkDump).size() - before);
    };
    QSignalSpy compare(sim.document(), &QuarnIMemAPIQObject::enterCompareMode);

    data->setCompareMode(true);
    if (stopped == DialogsModule::kSendStoredSourceEditor) {
        QVERIFY(!data->compareMode());
        QCOMPARE(nameCharacter(), int('E'));
        QCOMPARE(compare.last().at(0).toBool(), false);
        QCOMPARE(boxes.notices.size(), 1);
        QCOMPARE(boxes.notices.first().text,
                 QStringLiteral("The instrument may hold part of the compared voice until the "
                                "edit buffer is sent."));
        stopAt = -1;
        data->setCompareMode(true); // to its end this time
        QVERIFY(data->compareMode());
        QCOMPARE(nameCharacter(), int('S'));
        QCOMPARE(boxes.notices.size(), 1);
    } else {
        QVERIFY(data->compareMode());
        QCOMPARE(nameCharacter(), int('S'));
        data->setCompareMode(false);
        QVERIFY(!data->compareMode());
        QCOMPARE(nameCharacter(), int('E'));
        QCOMPARE(compare.last().at(0).toBool(), false);
        QCOMPARE(boxes.notices.size(), 1);
        QCOMPARE(boxes.notices.first().text,
                 QStringLiteral("The instrument still holds the compared voice until the edit "
                                "buffer is sent."));
        stopAt = -1;
        data->setCompareMode(true);
        data->setCompareMode(false); // to its end this time
        QVERIFY(!data->compareMode());
        QCOMPARE(nameCharacter(), int('E'));
        QCOMPARE(boxes.notices.size(), 1);
    }
    // The stopped send carried less than a whole one of its kind.
    const QList<qsizetype> sends = dumps.value(stopped);
    QVERIFY(sends.size() >= 2);
    QVERIFY2(sends.first() < sends.last(),
             qPrintable(QStringLiteral("stopped %1, whole %2").arg(sends.first()).arg(sends.last())));
    QCOMPARE(sim.document()->requestState(), 0);
}

void TestBulkEndToEnd::everyWaitForATransferEnds_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<Instrument>("instrument");
    QTest::addColumn<bool>("storedVoice"); // the edit buffer was loaded from a stored voice
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("end"); // what the dialog says at the end; empty: nothing
    const QString timeout = QStringLiteral("Bulk Data Timeout Error!");
    const QString transmitted = QStringLiteral("Transmit completed successfully");
    const QString noPorts = QStringLiteral("KT5/KT7 Editor ports are not setup!");
    const auto row = [](const char* name, const char* dialog, Instrument instrument, bool stored,
                        bool shown, const QString& end) {
        QTest::newRow(name) << QString::fromLatin1(dialog) << instrument << stored << shown << end;
    };
    row("receive: the instrument is silent", "receive", Instrument::Silent, false, true, timeout);
    row("receive: no port is set", "receive", Instrument::NoPort, false, true, timeout);
    row("receiving: the instrument is silent", "receiving", Instrument::Silent, false, true,
        timeout);
    row("receiving: a wrong checksum", "receiving", Instrument::WrongChecksum, false, true,
        QStringLiteral("Bulk Data Checksum Error!"));
    row("receiving: no port is set", "receiving", Instrument::NoPort, false, true, timeout);
    // The identity check that opens a bank send goes unanswered: the send goes on without it.
    row("transmit: the identity goes unanswered", "transmit", Instrument::Silent, false, true,
        transmitted);
    // Without a port nothing could reach the instrument: the send is refused, not reported done.
    row("transmit: no port is set", "transmit", Instrument::NoPort, false, true, noPorts);
    row("transmitting: the instrument is silent", "transmitting", Instrument::Silent, false, true,
        QString());
    row("transmitting: no port is set", "transmitting", Instrument::NoPort, false, false, noPorts);
    // Without a stored voice compare mode has nothing to compare with: no window waits. Leaving
    // it (the stored voice was written over meanwhile) sends the edit buffer all the same.
    row("compare on: no stored voice", "compare on", Instrument::Answers, false, false,
        QString());
    row("compare off: no stored voice", "compare off", Instrument::Answers, false, true,
        QString());
    row("compare on: a stored voice", "compare on", Instrument::Silent, true, true, QString());
    row("compare off: a stored voice", "compare off", Instrument::Silent, true, true, QString());
    // Compare mode's sends and the library's audition refuse to send into nothing as well.
    row("compare on: no port is set", "compare on", Instrument::NoPort, true, false, noPorts);
    row("compare off: no port is set", "compare off", Instrument::NoPort, true, false, noPorts);
    row("audition of an import voice: no port is set", "audition", Instrument::NoPort, false,
        false, noPorts);
}

// No dialog waits for a transfer for ever: whatever the instrument does (answers, stays silent,
// spoils its answer) or when no port is set, each wait ends by itself with its message, and a
// start that sends nothing shows no window at all.
void TestBulkEndToEnd::everyWaitForATransferEnds()
{
    QFETCH(QString, dialog);
    QFETCH(Instrument, instrument);
    QFETCH(bool, storedVoice);
    QFETCH(bool, shown);
    QFETCH(QString, end);
    FakeDialogs boxes;
    SimBulkRig sim(instrument != Instrument::NoPort);
    sim.document()->setBulkTimeouts(kShortTimeoutMs, kShortTimeoutMs);
    if (storedVoice)
        QVERIFY(voiceDataOf(sim.api())->loadToEditBuffer(0, 5, false));
    QCoreApplication::processEvents();
    if (instrument == Instrument::Silent)
        sim.sim.SetFault(SimInstrument::Fault::Silence);
    else if (instrument == Instrument::WrongChecksum)
        sim.sim.SetFault(SimInstrument::Fault::WrongChecksum);
    sim.sim.ClearTraffic();
    const TWaitEnd ended = runUntilTheWaitEnds(sim, dialog, boxes);
    QCOMPARE(ended.shown, shown);
    QVERIFY(ended.endedByItself);
    QCOMPARE(ended.text, end);
    // Nothing is left running: no request waits for an answer.
    QCOMPARE(sim.document()->requestState(), 0);
    if (!shown)
        QVERIFY(sim.sim.TrafficRecord().isEmpty());
}

QTEST_MAIN(TestBulkEndToEnd)
#include "tst_bulkendtoend.moc"
