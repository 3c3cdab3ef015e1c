// The bulk dialogs against a small console whose document object has the bulk signals and slots
// and reports only what the test makes it report: a worker that reports inside the memory-API
// lock never waits for the GUI thread, several reporting threads run against the GUI thread's
// starts, stops and event handling (run this test under ThreadSanitizer too), and the progress
// window ends exactly at 100. The dialogs' sources are built
// into the test without the rest of the add-on, so that the sanitizer build stays small.

#include "appserver.h"
#include "bulktestsupport.h"
#include "dialogsextensions.h"
#include "fakememapi.h"
#include "memapilocker.h"
#include "receivedialog.h"
#include "transmitdialog.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// The console's document object as the dialogs see it. Its slots take the memory-API lock, as
// the console's do, and count what they were asked.
class BulkDocument : public QObject {
    Q_OBJECT
public:
    explicit BulkDocument(const IMemAPI& console) : m_console(console) {}
    int requests = 0;
    int cancels = 0;
    int stops = 0;

public Q_SLOTS:
    void requestUserVoiceBulk(int) { locked(requests); }
    void requestPresetVoiceBulk() { locked(requests); }
    void requestMultiBulk() { locked(requests); }
    void sendUserVoiceBulk(int) { locked(requests); }
    void sendMultiBulk() { locked(requests); }
    void cancelBulkReceive() { locked(cancels); }
    void stopBulkRequest() { locked(stops); }

Q_SIGNALS:
    void bulkProgressChanged(int percent);
    void bulkRcvErrorOccurred(int code);

private:
    void locked(int& counter)
    {
        TMemAPILocker lock(&m_console);
        ++counter;
    }
    const IMemAPI& m_console;
};

namespace {

class BulkConsole : public CFakeMemAPI {
public:
    BulkConsole()
    {
        delete m_qself;
        m_qself = new BulkDocument(*this);
    }
    BulkDocument* document() const { return static_cast<BulkDocument*>(m_qself); }
};

template <class Form>
Form* makeDialog(IMemAPI* console)
{
    auto* dialog = new DialogsIEditorExtensions<Form>(nullptr, nullptr, nullptr, nullptr);
    dialog->EX_postInitialize(console);
    // Nothing is painted: the sanitizer then watches the dialog's own threads, not the threads
    // of Qt's raster painting, whose locking it cannot see.
    dialog->setUpdatesEnabled(false);
    return dialog;
}

// Records the console the transmission was started on.
class RecordingAction final : public ITransmitAction {
public:
    explicit RecordingAction(QList<IMemAPI*>& consoles) : m_consoles(consoles) {}
    bool Transmit(IMemAPI* console) override
    {
        m_consoles.append(console);
        return true;
    }

private:
    QList<IMemAPI*>& m_consoles;
};

} // namespace

class TestBulkThreads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    void reportsFromAWorkerHoldingTheLockNeverWait_data();
    void reportsFromAWorkerHoldingTheLockNeverWait();
    void receivingDialogTakesWorkerReports();
    void transmitProgressFromAWorkerIsShownInOrder();
    void stressReportsFromSeveralThreadsWhileTheGuiStartsAndStops();
    void transmittingDialogClosesAtOneHundred_data();
    void transmittingDialogClosesAtOneHundred();
};

void TestBulkThreads::reportsFromAWorkerHoldingTheLockNeverWait_data()
{
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("cancels");
    using L = QList<int>;
    QTest::newRow("final value while one is on its way")
        << L{10, 40, 100} << 0 << QStringLiteral("Receive completed successfully") << 100 << 0;
    QTest::newRow("out of order: completion is not taken back")
        << L{10, 100, 60} << 0 << QStringLiteral("Receive completed successfully") << 100 << 0;
    QTest::newRow("values on the way: the last one shows")
        << L{10, 20, 35} << 0 << QStringLiteral("Receiving...") << 35 << 0;
    QTest::newRow("error") << L{10} << 1 << QStringLiteral("Bulk Data Checksum Error!") << 10
                           << 1;
}

// The console reports inside the memory-API lock. The worker below holds the lock while it
// reports and the GUI thread handles no event until the worker has ended; the dialog shows the
// reports once the GUI thread runs. An error's stop takes the lock on the GUI thread.
void TestBulkThreads::reportsFromAWorkerHoldingTheLockNeverWait()
{
    QFETCH(QList<int>, progress);
    QFETCH(int, error);
    QFETCH(QString, title);
    QFETCH(int, bar);
    QFETCH(int, cancels);
    BulkConsole console;
    BulkDocument* document = console.document();
    auto* dialog = makeDialog<ReceiveDialog>(&console);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->StartTransfer();
        QCOMPARE(document->requests, 1);
        QVERIFY(runOnWorkerWithoutEvents([&] {
            TMemAPILocker lock(&console);
            for (int percent : progress)
                emit document->bulkProgressChanged(percent);
            if (error)
                emit document->bulkRcvErrorOccurred(error);
        }));
        // Nothing was touched off the GUI thread.
        QCOMPARE(dialog->ReceiveProgressBar->value(), 0);
        QTRY_COMPARE(dialog->GroupBox->title(), title);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->ReceiveProgressBar->value(), bar);
        QCOMPARE(document->cancels, cancels);
        QVERIFY(controlsAgree(*dialog));
        if (dialog->StopButton->isVisible())
            dialog->stopTransfer();
    });
}

void TestBulkThreads::receivingDialogTakesWorkerReports()
{
    BulkConsole console;
    BulkDocument* document = console.document();
    QPointer<ReceivingDialog> dialog = makeDialog<ReceivingDialog>(&console);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        QVERIFY(runOnWorkerWithoutEvents([&] {
            TMemAPILocker lock(&console);
            emit document->bulkProgressChanged(30);
            emit document->bulkProgressChanged(100);
            // Comes after the end: the finished dialog neither shows nor stops anything.
            emit document->bulkRcvErrorOccurred(2);
        }));
        QTRY_VERIFY(!dialog->isVisible());
        QCoreApplication::processEvents();
    });
    QVERIFY(!dialog);
    QCOMPARE(document->stops, 0);
}

// Every value a worker reports is posted; the GUI thread applies them in order.
void TestBulkThreads::transmitProgressFromAWorkerIsShownInOrder()
{
    BulkConsole console;
    BulkDocument* document = console.document();
    auto* dialog = makeDialog<TransmitDialog>(&console);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        dialog->StartTransfer();
        QList<int> shown;
        connect(dialog->TransmitProgressBar, &QProgressBar::valueChanged, dialog,
                [&](int value) { shown.append(value); });
        QVERIFY(runOnWorkerWithoutEvents([&] {
            TMemAPILocker lock(&console);
            for (int percent : {10, 20, 30, 100})
                emit document->bulkProgressChanged(percent);
        }));
        QTRY_COMPARE(dialog->GroupBox->title(), QStringLiteral("Transmit completed successfully"));
        QCOMPARE(shown, (QList<int>{10, 20, 30, 100}));
    });
}

// Three threads report progress and errors as fast as they can, each inside the memory-API lock
// as the console does, while the GUI thread starts and stops receives and handles the reports
// (partly inside the lock too). Nothing blocks, and a receive afterwards still completes.
void TestBulkThreads::stressReportsFromSeveralThreadsWhileTheGuiStartsAndStops()
{
    BulkConsole console;
    BulkDocument* document = console.document();
    auto* dialog = makeDialog<ReceiveDialog>(&console);
    runModal(dialog, [=] { dialog->execute(); }, [&] {
        std::atomic<bool> running{true};
        std::atomic<int> reports{0};
        std::vector<std::thread> reporters;
        for (int thread = 0; thread < 3; ++thread) {
            reporters.emplace_back([&, thread] {
                for (int round = 0; running.load(); ++round) {
                    TMemAPILocker lock(&console);
                    if (round % 23 == 22)
                        emit document->bulkRcvErrorOccurred(1 + round % 4);
                    else
                        emit document->bulkProgressChanged((round * 7 + thread * 13) % 101);
                    ++reports;
                }
            });
        }
        // On a loaded machine the reporters may not have run yet: let each report once first,
        // so that the rounds below really overlap them.
        while (reports.load() < 3)
            std::this_thread::yield();
        for (int round = 0; round < 400; ++round) {
            switch (round % 4) {
            case 0:
                dialog->StartTransfer();
                break;
            case 2:
                dialog->stopTransfer();
                break;
            case 3: {
                TMemAPILocker lock(&console);
                QCoreApplication::processEvents();
                break;
            }
            default:
                QCoreApplication::processEvents();
                break;
            }
            QVERIFY(controlsAgree(*dialog));
        }
        running = false;
        for (std::thread& reporter : reporters)
            reporter.join();
        QCoreApplication::processEvents();
        QVERIFY(reports.load() > 0);

        // A receive after the storm completes from a worker's final report.
        dialog->stopTransfer();
        dialog->StartTransfer();
        QVERIFY(runOnWorkerWithoutEvents([&] {
            TMemAPILocker lock(&console);
            emit document->bulkProgressChanged(50);
            emit document->bulkProgressChanged(100);
        }));
        QTRY_COMPARE(dialog->GroupBox->title(), QStringLiteral("Receive completed successfully"));
        QCOMPARE(dialog->ReceiveProgressBar->value(), 100);
        QVERIFY(controlsAgree(*dialog));
    });
}

// The progress window, run as editor 7 (the multi set-up) and as the monitor editors run it, on
// a console that reports nothing by itself.
void TestBulkThreads::transmittingDialogClosesAtOneHundred_data()
{
    QTest::addColumn<bool>("throughTransmit"); // run by the monitor editors' transmit()
    QTest::newRow("multi set-up, execute()") << false;
    QTest::newRow("own transmission, transmit()") << true;
}

void TestBulkThreads::transmittingDialogClosesAtOneHundred()
{
    QFETCH(bool, throughTransmit);
    BulkConsole console;
    QList<IMemAPI*> started;
    TransmittingDialog* dialog = nullptr;
    if (throughTransmit) {
        auto* progress = new TTransmitProgressExtensions<TransmittingDialog>(
            nullptr, nullptr, new RecordingAction(started), nullptr, "TransmittingDialog");
        progress->EX_postInitialize(&console);
        progress->setUpdatesEnabled(false);
        dialog = progress;
    } else {
        dialog = makeDialog<TransmittingDialog>(&console);
    }
    QPointer<TransmittingDialog> guard(dialog);
    QCOMPARE(dialog->TransmitProgressBar->value(), 20);
    bool ended = false;
    runModal(dialog, [=] {
        if (throughTransmit)
            dynamic_cast<IEditorExtensions*>(dialog)->EX_execute();
        else
            dialog->execute();
    }, [&] {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Transmitting bulk data....."));
        QCOMPARE(dialog->TransmitProgressBar->value(), 0);
        dialog->setProgress(99);
        QVERIFY(dialog->isVisible());
        dialog->setProgress(101);
        QVERIFY(dialog->isVisible());
        dialog->setProgress(100);
        QVERIFY(!dialog->isVisible());
        ended = true;
    });
    QVERIFY(ended);
    QVERIFY(!guard);
    QCOMPARE(started, throughTransmit ? QList<IMemAPI*>{&console} : QList<IMemAPI*>{});
    // execute() itself asks the console for the multi set-up.
    QCOMPARE(console.document()->requests, throughTransmit ? 0 : 1);
}

QTEST_MAIN(TestBulkThreads)
#include "tst_bulkthreads.moc"
