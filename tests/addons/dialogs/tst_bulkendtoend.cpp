// The bulk dialogs against the simulated instrument: a whole bank received through the receive
// dialog with the instrument's replies handed in on a MIDI input thread, a receive that the
// instrument spoils or never answers, the multi set-up received and sent by the progress
// windows, a bank sent through the transmit dialog, the stored voice sent by the compare-mode
// editor, and a screenshot of each dialog.

#include "appserver.h"
#include "bulkrig.h"
#include "fakeclientservices.h"
#include "fakedialogs.h"
#include "iquarnvoicedata.h"
#include "monitoractions.h"
#include "siminstrument.h"
#include "simport.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>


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

    SimBulkRig()
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument did not load: %s", qPrintable(sim.Error()));
        rig.prefs.values[kPrefTransmitInterval] = 0;
        rig.console->MAPI_associate(&port, &rig.prefs, 0, &services);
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

} // namespace

Q_DECLARE_METATYPE(SimInstrument::Fault)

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

QTEST_MAIN(TestBulkEndToEnd)
#include "tst_bulkendtoend.moc"
