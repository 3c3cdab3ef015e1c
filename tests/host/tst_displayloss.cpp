// The host's last words when the plug-in's Qt has lost its X server: they run when Qt says the
// connection broke, once, and every message still reaches the handler that was there before.

#include "hostwindow.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::atomic<int> s_passedOn{0};

// The handler before the host's: it counts, so that the test prints no flood of lines.
void countingHandler(QtMsgType, const QMessageLogContext&, const QString&)
{
    s_passedOn.fetch_add(1);
}

const char* const kBroke = "The X11 connection broke (error 1). Did the X11 server die?";

} // namespace

class TestDisplayLoss : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lastWordsRunOnceWhenQtSaysTheConnectionBroke_data();
    void lastWordsRunOnceWhenQtSaysTheConnectionBroke();
    void stressLastWordsSetAndRemovedWhileOtherThreadsLog();
    void cleanupTestCase();
};

void TestDisplayLoss::initTestCase()
{
    qInstallMessageHandler(&countingHandler);
}

void TestDisplayLoss::lastWordsRunOnceWhenQtSaysTheConnectionBroke_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("runs");
    QTest::newRow("the connection broke") << int(QtWarningMsg) << QString::fromLatin1(kBroke) << true;
    QTest::newRow("the connection broke, its other form")
        << int(QtWarningMsg) << QStringLiteral("The X11 connection broke: I/O error (code 1)") << true;
    QTest::newRow("another warning") << int(QtWarningMsg) << QStringLiteral("QWidget: wrong size")
                                     << false;
    QTest::newRow("the words as a debug line") << int(QtDebugMsg) << QString::fromLatin1(kBroke)
                                               << false;
}

void TestDisplayLoss::lastWordsRunOnceWhenQtSaysTheConnectionBroke()
{
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(bool, runs);
    int ran = 0;
    KtPlatform::whenDisplayIsLost([&ran] { ++ran; });
    const int before = s_passedOn.load();
    for (int i = 0; i < 2; ++i) {
        if (type == QtWarningMsg)
            qWarning("%s", qPrintable(message));
        else
            qDebug("%s", qPrintable(message));
    }
    QCOMPARE(ran, runs ? 1 : 0);
    QCOMPARE(s_passedOn.load() - before, 2);
    // Removed, they do not run.
    KtPlatform::whenDisplayIsLost({});
    qWarning("%s", kBroke);
    QCOMPARE(ran, runs ? 1 : 0);
}

// Qt's threads log while the host's main thread sets its last words at a session's start and
// removes them at its end: every set of words runs at most once, and no message is lost.
void TestDisplayLoss::stressLastWordsSetAndRemovedWhileOtherThreadsLog()
{
    constexpr int kRounds = 2000;
    constexpr int kThreads = 4;
    const int before = s_passedOn.load();
    std::atomic<bool> go{false};
    std::vector<std::thread> loggers;
    for (int t = 0; t < kThreads; ++t) {
        loggers.emplace_back([&go, t] {
            while (!go.load()) {
            }
            for (int i = 0; i < kRounds; ++i) {
                if ((i + t) % 7 == 0)
                    qWarning("%s", kBroke);
                else
                    qWarning("an ordinary line %d", i);
            }
        });
    }
    std::vector<std::unique_ptr<std::atomic<int>>> runs;
    for (int i = 0; i < kRounds; ++i)
        runs.push_back(std::make_unique<std::atomic<int>>(0));
    go.store(true);
    for (int i = 0; i < kRounds; ++i) {
        std::atomic<int>* count = runs[size_t(i)].get();
        KtPlatform::whenDisplayIsLost([count] { count->fetch_add(1); });
        if (i % 2)
            KtPlatform::whenDisplayIsLost({});
    }
    for (std::thread& logger : loggers)
        logger.join();
    KtPlatform::whenDisplayIsLost({});
    for (const auto& count : runs)
        QVERIFY(count->load() <= 1);
    QCOMPARE(s_passedOn.load() - before, kThreads * kRounds);
}

void TestDisplayLoss::cleanupTestCase()
{
    KtPlatform::whenDisplayIsLost({});
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"
