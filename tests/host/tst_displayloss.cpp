// The host's last words when the plug-in's Qt has lost its X server: they run when Qt says the
// connection broke, once, and every message still reaches the handler that was there before. A
// fatal message of Qt's or a crash while Qt starts ends the process with status 1 where the
// display's server is gone, and stays what it is where the server answers.

#include "hostwindow.h"

#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> s_passedOn{0};

// The handler before the host's: it counts, so that the test prints no flood of lines.
void countingHandler(QtMsgType, const QMessageLogContext&, const QString&)
{
    s_passedOn.fetch_add(1);
}

const char* const kBroke = "The X11 connection broke (error 1). Did the X11 server die?";

// A display number whose abstract socket (the one an X server of this machine takes connections
// at first) this holds: listening, it stands for a server that answers; closed, for one that is
// gone. No file is made.
struct OwnDisplaySocket {
    int number = 4990;
    int socket = -1;

    bool take(bool listening)
    {
        for (; number < 5990; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(socket, reinterpret_cast<sockaddr*>(&address),
                       socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()))
                    == 0
                && (!listening || ::listen(socket, 8) == 0)) {
                if (!listening)
                    release();
                return true;
            }
            release();
        }
        return false;
    }
    void release()
    {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
    ~OwnDisplaySocket() { release(); }
};

// How a child process ended: its status as waitpid gives it and what it wrote to its standard
// output.
struct ChildEnd {
    int status = 0;
    QByteArray output;
};

// Runs `work` in a child process whose crashes take the default action (no core file).
ChildEnd inAChild(const std::function<void()>& work)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        for (const int crash : {SIGSEGV, SIGBUS, SIGABRT})
            std::signal(crash, SIG_DFL);
        work();
        ::_exit(0);
    }
    ::close(out[1]);
    ChildEnd end;
    char bytes[256];
    for (ssize_t got; (got = ::read(out[0], bytes, sizeof bytes)) > 0;)
        end.output.append(bytes, got);
    ::close(out[0]);
    ::waitpid(child, &end.status, 0);
    return end;
}

} // namespace

class TestDisplayLoss : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void lastWordsRunOnceWhenQtSaysTheConnectionBroke_data();
    void lastWordsRunOnceWhenQtSaysTheConnectionBroke();
    void stressLastWordsSetAndRemovedWhileOtherThreadsLog();
    void fatalMessageOrCrashEndsWithStatus1OnlyWhereTheServerIsGone_data();
    void fatalMessageOrCrashEndsWithStatus1OnlyWhereTheServerIsGone();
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

void TestDisplayLoss::fatalMessageOrCrashEndsWithStatus1OnlyWhereTheServerIsGone_data()
{
    QTest::addColumn<QString>("end");   // "fatal message" (Qt could not connect), "fault", "abort"
    QTest::addColumn<bool>("gone");
    for (const char* end : {"fatal message", "fault", "abort"}) {
        QTest::addRow("%s, the server gone", end) << QString::fromLatin1(end) << true;
        QTest::addRow("%s, the server answers", end) << QString::fromLatin1(end) << false;
    }
}

// The last words run at a fatal message, the guard's lines are written at a crash while it lives
// (a fault, as Qt's setup reading a reply that never came, or an abort): status 1, and nothing
// else. Where the server answers, the message or crash ends the process as it would have.
void TestDisplayLoss::fatalMessageOrCrashEndsWithStatus1OnlyWhereTheServerIsGone()
{
    QFETCH(QString, end);
    QFETCH(bool, gone);
    OwnDisplaySocket display;
    QVERIFY(display.take(!gone));
    const QByteArray name = ":" + QByteArray::number(display.number) + ".0";
    const QByteArray lines = "session: FAILED: the X server has gone\n";
    const ChildEnd child = inAChild([&] {
        ::setenv("DISPLAY", name.constData(), 1);
        if (end == QLatin1String("fatal message")) {
            KtPlatform::whenDisplayIsLost([&lines] {
                std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
                std::fflush(stdout);
                ::_exit(1);
            });
            qFatal("could not connect to display");
        }
        KtPlatform::DisplayLossGuard guard(lines.toStdString());
        if (end == QLatin1String("fault")) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
        std::abort();
    });
    if (gone) {
        QVERIFY2(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 1,
                 qPrintable(QString::number(child.status)));
        QCOMPARE(child.output, lines);
        return;
    }
    const int signal = end == QLatin1String("fault") ? SIGSEGV : SIGABRT;
    QVERIFY2(WIFSIGNALED(child.status) && WTERMSIG(child.status) == signal,
             qPrintable(QString::number(child.status)));
    QVERIFY(child.output.isEmpty());
}

void TestDisplayLoss::cleanupTestCase()
{
    KtPlatform::whenDisplayIsLost({});
}

QTEST_GUILESS_MAIN(TestDisplayLoss)
#include "tst_displayloss.moc"
