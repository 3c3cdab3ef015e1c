// The host with the real plug-in: the shell library of the build's bundle loaded through the
// plug-in factory (this executable links none of the plug-in's libraries), calls from host
// threads while the main thread runs the host's main loop, the project chunk saved and loaded
// through IPersistStream and the project file, and the library unloaded cleanly at the end.
// No Qt application of the test's own: the plug-in makes its own, as in the host program.

#include "damagedprojects.h"
#include "eventloop.h"
#include "fifowriter.h"
#include "hostdocument.h"
#include "hostmidifakes.h"
#include "hostscript.h"
#include "hostsession.h"
#include "hoststream.h"
#include "scriptagent.h"
#include "hostthreadcall.h"
#include "installedbundle.h"
#include "memorylimit.h"
#include "moduleguids.h"
#include "pluginloader.h"
#include "projectfile.h"
#include "projectlock.h"
#include "waitingfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QMetaType>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <optional>
#include <thread>

using KtHost::callOnHostThread;

namespace {

constexpr CFUUIDBytes kForeignType = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                      0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
constexpr auto kUnloadLimit = std::chrono::milliseconds(20000);
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80000008u);

const std::string kBundle = KT_BUNDLE_DIR;

// The host program as a person runs it without a display, its settings in `dir`: what it
// printed and its exit code (-1: it did not end normally within two minutes).
struct ProgramRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

// The environment of the host program run offscreen with its home, settings and data (its
// recovery files) in `dir`.
// `extra` ("NAME=VALUE") goes into it last.
QProcessEnvironment hostEnvironment(const QTemporaryDir& dir, const QStringList& extra = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("KT_HOST_SCRIPT_OFFER"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    for (const QString& variable : extra)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    return environment;
}

// Runs the host program offscreen with its home and settings in `dir`. `runAs`, when given, is a
// program and its arguments that start the host (e.g. setpriv to run it as another user);
// `environment` ("NAME=VALUE") goes into its environment last; `folder` is its working folder.
// A run's exit and its lines of the project and the session's end: short enough for a failure's
// message, which the test framework cuts.
QString projectLinesOf(const ProgramRun& run)
{
    QStringList lines{QStringLiteral("exit code %1").arg(run.exitCode)};
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("project")) || line.startsWith(QLatin1String("session"))
            || line.startsWith(QLatin1String("error")))
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

ProgramRun runHostProgram(const QTemporaryDir& dir, const QStringList& arguments,
                          const QStringList& runAs = {}, const QStringList& environment = {},
                          const QString& folder = {})
{
    QProcess host;
    host.setProcessEnvironment(hostEnvironment(dir, environment));
    host.setWorkingDirectory(folder);
    host.setProcessChannelMode(QProcess::MergedChannels);
    if (runAs.isEmpty())
        host.start(QStringLiteral(KT_HOST_PROGRAM), arguments);
    else
        host.start(runAs.first(), runAs.mid(1) + QStringList{QStringLiteral(KT_HOST_PROGRAM)} + arguments);
    ProgramRun run;
    run.started = host.waitForStarted(20000);
    const bool ended = run.started && host.waitForFinished(120000);
    run.output = QString::fromLocal8Bit(host.readAll());
    if (ended && host.exitStatus() == QProcess::NormalExit)
        run.exitCode = host.exitCode();
    return run;
}

// The host program running offscreen (hostEnvironment), for a test that acts while it runs.
struct RunningHost {
    QProcess process;
    QString output;   // what it printed so far
    QString errors;   // its standard error, once it has ended

    // `environment` ("NAME=VALUE") goes into its environment last.
    bool start(const QTemporaryDir& dir, const QStringList& arguments,
               const QStringList& environment = {})
    {
        process.setProcessEnvironment(hostEnvironment(dir, environment));
        process.start(QStringLiteral(KT_HOST_PROGRAM), arguments);
        return process.waitForStarted(20000);
    }
    // Reads what it prints until the line `line` came; false when it ended before (the wait is
    // only a safety net against a hang).
    bool waitForLine(const QString& line)
    {
        return waitForLineThat([&line](const QString& printed) { return printed == line; });
    }
    // The same for the first line that starts with `start`.
    bool waitForLineStartingWith(const QString& start)
    {
        return waitForLineThat([&start](const QString& printed) { return printed.startsWith(start); });
    }
    bool waitForLineThat(const std::function<bool(const QString&)>& wanted)
    {
        for (;;) {
            const QStringList lines = output.split(QLatin1Char('\n'));
            if (std::any_of(lines.begin(), lines.end(), wanted))
                return true;
            if (!process.waitForReadyRead(120000))
                return false;
            output += QString::fromLocal8Bit(process.readAllStandardOutput());
        }
    }
    // Waits for its end: its exit code, -1 when it did not end normally.
    int finish()
    {
        const bool ended =
            process.state() == QProcess::NotRunning || process.waitForFinished(120000);
        output += QString::fromLocal8Bit(process.readAllStandardOutput());
        errors = QString::fromLocal8Bit(process.readAllStandardError());
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// An X server of the test's own on a free display, ended with the test.
struct OwnXServer {
    QProcess process;
    QString display; // ":N" once it takes connections

    // False when there is no Xvfb, or it did not come up. With a `number`, on that display.
    bool start(const QStringList& options, int number = -1)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return false;
        // It picks a free display (or takes the one given) and writes its number once it takes
        // connections.
        process.start(QStringLiteral("Xvfb"),
                      (number < 0 ? QStringList() : QStringList{QStringLiteral(":%1").arg(number)})
                          + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                        QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1024x768x24")}
                          + options);
        if (!process.waitForStarted(20000))
            return false;
        QByteArray taken;
        while (!taken.endsWith('\n') && process.waitForReadyRead(120000))
            taken += process.readAllStandardOutput();
        display = QLatin1Char(':') + QString::fromLatin1(taken.trimmed());
        return taken.endsWith('\n');
    }
    bool running() const { return process.state() == QProcess::Running; }
    // Ends it as a crash does (SIGKILL), then removes what a crash leaves: its socket and lock.
    void crash()
    {
        process.kill();
        process.waitForFinished(20000);
        const QString number = display.mid(1);
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X") + number);
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(number));
    }
    ~OwnXServer()
    {
        if (running())
            crash();
    }
};

// A display number whose socket this makes and holds, refusing every connection as a server
// that resets or was killed leaves it; removed with it.
struct RefusingDisplay {
    int number = 4990;
    QString socket;

    bool make()
    {
        QDir().mkpath(QStringLiteral("/tmp/.X11-unix"));
        for (; number < 5990; ++number) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, QFile::encodeName(socket).constData(),
                         sizeof address.sun_path - 1);
            const int made = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // Bound (the file is there) and closed (nothing listens): taken only when free.
            const bool bound = ::bind(made, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(made);
            if (bound)
                return true;
        }
        return false;
    }
    QString display() const { return QStringLiteral(":%1").arg(number); }
    ~RefusingDisplay()
    {
        if (!socket.isEmpty())
            QFile::remove(socket);
    }
};

// What a host that draws on the display needs in its environment.
QStringList onDisplay(const QString& display)
{
    return {QStringLiteral("DISPLAY=") + display, QStringLiteral("QT_QPA_PLATFORM=xcb")};
}

// What the host prints once its page is shown in its window.
const QString kPageShown = QStringLiteral("IPropertyPage::Show(1) from a host thread: 0x00000000");

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Once loaded, the plug-in's libraries stay mapped for the process's life (they are linked so):
// unloaded, the shell's library is still there.
bool shellLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(KtHost::kShellLibraryName);
}

// What a session prints once its loader has unloaded the plug-in.
const QString kUnloaded = QStringLiteral("unload: the plug-in library is unloaded");

// Enum types of Qt's widgets that the voice edit window's form sets by property name, as Qt's
// widget library describes them (reading the description registers nothing).
QList<QMetaType> enumTypesOfQtsWidgetsSetByTheForm()
{
    const std::pair<const QMetaObject*, const char*> properties[] = {
        {&QWidget::staticMetaObject, "focusPolicy"},
        {&QFrame::staticMetaObject, "frameShape"},
        {&QFrame::staticMetaObject, "frameShadow"},
    };
    QList<QMetaType> types;
    for (const auto& [object, name] : properties)
        types << object->property(object->indexOfProperty(name)).metaType();
    return types;
}

QByteArray toBytes(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::vector<uint8_t> toVector(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

quint32 bigEndianAt(const QByteArray& bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// A scripted session in this process, offscreen, on the build's bundle (which holds the add-ons;
// registered as the plug-in's bundle before the library loads, as TInstalledBundle registers its
// copy, which lacks them) with a fake instrument that gives each SysEx `answer` (none: empty).
// `afterScript` runs once the script has ended, before the session goes on to its end.
struct ScriptedSession {
    QStringList lines;
    // Whether each line was printed from inside a modal loop of the plug-in, which services the
    // host's main loop one level below a wait's own rounds.
    QList<bool> printedInAModalLoop;
    bool succeeded = false;
    std::shared_ptr<std::atomic<int>> sent;   // messages the fake took
    int sentBefore = -1;                      // those before the script began
};

ScriptedSession runScriptedSession(const std::string& script, const std::string& answer,
                                   const std::function<void()>& afterScript = {})
{
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QString::fromStdString(kBundle));
    QTemporaryDir dir;
    ScriptedSession run;
    std::vector<std::string> errors;
    KtHost::CScriptRunner runner(KtHost::parseScript(script, &errors), KT_SCRIPT_AGENT,
                                 dir.path().toStdString());
    KtHost::CHostSession::Options options;
    options.bundleFolder = kBundle;
    options.settle = std::chrono::milliseconds(0);
    options.openBackend = [&run, &answer] {
        auto backend = std::make_unique<FakeBackend>();
        backend->removeInput(12);
        backend->removeOutput(22);
        backend->sysExAnswer = answer;
        run.sent = backend->sentCount;
        return std::unique_ptr<KtHost::CPortBackend>(std::move(backend));
    };
    options.script = [&](KtHost::CHostSession& session) {
        run.sentBefore = *run.sent;
        const bool ran = runner.run(session);
        if (afterScript)
            afterScript();
        return ran;
    };
    {
        KtHost::CHostSession session(options, [&run](const std::string& line) {
            run.lines << QString::fromStdString(line);
            run.printedInAModalLoop << (KtPlatform::HostMainLoop::main().depth() > 1);
        });
        run.succeeded = errors.empty() && session.run();
    }
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
    return run;
}

// The plug-in's installation (a temporary copy, registered before the library loads, so the
// shell keeps it) and the loader of the build's shell library.
struct PlugIn {
    TInstalledBundle installation;
    KtHost::CPlugInLoader loader{kBundle};

    bool unload()
    {
        std::string error;
        const bool unloaded = loader.unload(kUnloadLimit, &error);
        if (!unloaded)
            qWarning("%s", error.c_str());
        return unloaded;
    }
};

// One main component with its persistence and a host document to connect it to; every host call
// from a host thread.
struct Instance {
    IHXInitialise* component = nullptr;
    IPersistStream* persistence = nullptr;
    KtHost::CHostDocument* document = new KtHost::CHostDocument;
    bool connected = false;

    explicit Instance(KtHost::CPlugInLoader& loader)
    {
        component = static_cast<IHXInitialise*>(loader.create(kIID_IHXInitialise));
        void* asked = nullptr;
        if (component && component->QueryInterface(kIID_IPersistStream, &asked) == 0)
            persistence = static_cast<IPersistStream*>(asked);
    }
    ~Instance()
    {
        release();
        document->Release();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    HRESULT connect()
    {
        ULONG flags = 0;
        const HRESULT result = callOnHostThread([&] {
            return component->HXConnect(document->unknown(), nullptr, kHXInitialiseDocument, 0,
                                        &flags);
        });
        connected = connected || result == 0;
        return result;
    }
    HRESULT disconnect()
    {
        connected = false;
        return callOnHostThread([this] { return component->HXDisconnect(); });
    }
    QByteArray save(HRESULT* result = nullptr)
    {
        auto* stream = new KtHost::CHostStream;
        const HRESULT saved = callOnHostThread([&] { return persistence->Save(stream, true); });
        const QByteArray bytes = toBytes(stream->bytes());
        stream->Release();
        if (result)
            *result = saved;
        return bytes;
    }
    HRESULT load(const QByteArray& chunk)
    {
        auto* stream = new KtHost::CHostStream(toVector(chunk));
        const HRESULT result = callOnHostThread([&] { return persistence->Load(stream); });
        stream->Release();
        return result;
    }
    // Disconnects when connected; the final release from a host thread. Answers what it left.
    ULONG release()
    {
        if (!component)
            return 0;
        if (connected)
            disconnect();
        if (persistence)
            persistence->Release();
        persistence = nullptr;
        IHXInitialise* last = component;
        component = nullptr;
        return callOnHostThread([last] { return last->Release(); });
    }
};

} // namespace

class TestHostSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void factoryMakesBothTypesAndNothingElse_data();
    void factoryMakesBothTypesAndNothingElse();
    void loaderNamesTheLibraryItCannotUse_data();
    void loaderNamesTheLibraryItCannotUse();
    void connectFromAHostThreadDisconnectAndConnectAgain();
    void saveGivesTheChunkThatASecondInstanceReproduces();
    void sizeMaxIs16MiBWithAZeroHighPart();
    void isDirtyAnswersCleanRightAfterASave();
    void loadBeforeConnectIsAppliedOnceConnected();
    void sessionKeepsTheProjectFromOneRunToTheNext_data();
    void sessionKeepsTheProjectFromOneRunToTheNext();
    void unreadableProjectLoadsNothingAndIsReported_data();
    void unreadableProjectLoadsNothingAndIsReported();
    void programOpensNoSessionOnAProjectItCannotUse_data();
    void programOpensNoSessionOnAProjectItCannotUse();
    void programReadsTheScriptByTheBytesOfItsName();
    void programSaysItsFolderWasRemoved();
    void programRefusesAScriptItCannotRead_data();
    void programRefusesAScriptItCannotRead();
    void programSaysWhyTheProjectCouldNotBeSaved();
    void programNamesTheProjectOnOneLine();
    void programNamesADisplayItCannotOpen_data();
    void programNamesADisplayItCannotOpen();
    void programStartsOnAnXServerWithNoOtherClient();
    void programKeepsTheWorkWhenItsXServerGoes_data();
    void programKeepsTheWorkWhenItsXServerGoes();
    void programEndsWithItsCauseWhenItsXServerGoesDuringTheStart_data();
    void programEndsWithItsCauseWhenItsXServerGoesDuringTheStart();
    void programStartsRightAfterAnotherOnABareXServer();
    void twoHostsStartedTogetherOnTwoNamesOfANewProject();
    void programEndsItsSessionAndKeepsTheWork_data();
    void programEndsItsSessionAndKeepsTheWork();
    void programClosesAModalDialogThatHoldsAScriptStep_data();
    void programClosesAModalDialogThatHoldsAScriptStep();
    void scriptStepFailsOnARefusedChangeAndPrintsAllItSent_data();
    void scriptStepFailsOnARefusedChangeAndPrintsAllItSent();
    void scriptPrintsTheMidiOfAModalDialogAsItComes();
    void scriptStepFindsOneTargetOrFailsWithinItsLimit_data();
    void scriptStepFindsOneTargetOrFailsWithinItsLimit();
    void sessionClosesADialogThatComesUpAfterTheScript();
    void hostThreadsCallWhileTheMainLoopRuns();
    void finalReleaseFromAHostThreadThenTheLibraryUnloadsCleanly();
    void plugInLoadedAgainBuildsItsWindowsWithoutAWarning();
    void sessionConnectsThePlugInToItsMidiBackend_data();
    void sessionConnectsThePlugInToItsMidiBackend();
    void sessionRecallsThroughThePlugIn_data();
    void sessionRecallsThroughThePlugIn();
    void sessionShowsThePropertyPage_data();
    void sessionShowsThePropertyPage();

private:
    // A fresh console's chunk; the chunk a console saves once it has loaded that one; and that
    // chunk with the edit buffer's voice name changed.
    QByteArray m_defaultChunk;
    QByteArray m_loadedChunk;
    QByteArray m_changedChunk;
    // A project of two windows (twoWindowProject()), made once.
    QByteArray twoWindowProject();
    QByteArray m_twoWindowProject;
};

void TestHostSession::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!shellLibraryMapped(), "this test must not link the plug-in's libraries");
    // The plug-in is the first in this process to register these types with Qt, as in a host
    // that has not used them: Qt's registry then keeps the plug-in's descriptions of them
    // (plugInLoadedAgainBuildsItsWindowsWithoutAWarning).
    for (const QMetaType& type : enumTypesOfQtsWidgetsSetByTheForm())
        QVERIFY2(!QMetaType::fromName(type.name()).isValid(), type.name());
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        QVERIFY(instance.persistence);
        QCOMPARE(instance.connect(), HRESULT(0));
        HRESULT result = -1;
        m_defaultChunk = instance.save(&result);
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(instance.load(m_defaultChunk), HRESULT(0));
        m_loadedChunk = instance.save(&result);
        QCOMPARE(result, HRESULT(0));
        // The edit buffer follows the library image: its voice name is the chunk's last.
        const qsizetype name = m_loadedChunk.lastIndexOf(QByteArray("Init Voice"));
        QVERIFY(name > 522624);
        m_changedChunk = m_loadedChunk;
        m_changedChunk[name] = 'Q';
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::factoryMakesBothTypesAndNothingElse_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("made");
    const auto bytes = [](const CFUUIDBytes& id) {
        return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
    };
    QTest::newRow("main component") << bytes(kIID_IHXInitialise) << true;
    QTest::newRow("property page") << bytes(kIID_IPropertyPage) << true;
    QTest::newRow("foreign type") << bytes(kForeignType) << false;
}

void TestHostSession::factoryMakesBothTypesAndNothingElse()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, made);
    CFUUIDBytes id;
    std::memcpy(&id, type.constData(), sizeof id);
    PlugIn plugIn;
    std::string error;
    IUnknown* object = plugIn.loader.create(id, &error);
    QCOMPARE(object != nullptr, made);
    if (object) {
        void* asked = nullptr;
        QCOMPARE(object->QueryInterface(id, &asked), HRESULT(0));
        QCOMPARE(asked, static_cast<void*>(object));
        QCOMPARE(object->Release(), ULONG(1));
        QCOMPARE(callOnHostThread([object] { return object->Release(); }), ULONG(0));
    } else {
        QVERIFY2(error.find(plugIn.loader.libraryPath()) != std::string::npos, error.c_str());
        QVERIFY2(error.find("makes no object of the type 12345678-9ABC-DEF0-1234-56789ABCDEF0")
                     != std::string::npos,
                 error.c_str());
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::loaderNamesTheLibraryItCannotUse_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no library") << QString() << "plug-in library not found";
    QTest::newRow("not a library") << "garbage" << "does not load or does not export MacLoaderFactory";
    QTest::newRow("library without the factory")
        << KT_NOT_A_PLUGIN << "does not load or does not export MacLoaderFactory";
}

void TestHostSession::loaderNamesTheLibraryItCannotUse()
{
    QFETCH(QString, library);
    QFETCH(QString, reason);
    QTemporaryDir bundle;
    const QString lib = bundle.filePath(QStringLiteral("Contents/lib"));
    QVERIFY(QDir().mkpath(lib));
    const QString target = lib + QLatin1Char('/') + QLatin1String(KtHost::kShellLibraryName);
    if (library == QLatin1String("garbage")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a shared library");
    } else if (!library.isEmpty()) {
        QVERIFY(QFile::copy(library, target));
    }
    KtHost::CPlugInLoader loader(bundle.path().toStdString());
    std::string error;
    QCOMPARE(loader.create(kIID_IHXInitialise, &error), nullptr);
    QVERIFY2(error.find(target.toStdString()) != std::string::npos, error.c_str());
    QVERIFY2(error.find(reason.toStdString()) != std::string::npos, error.c_str());
    QVERIFY(!loader.loaded());
    QVERIFY(loader.unload(kUnloadLimit));
}

void TestHostSession::connectFromAHostThreadDisconnectAndConnectAgain()
{
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        const int documentReferences = instance.document->references();
        QCOMPARE(instance.connect(), HRESULT(0));
        // While connected the host's connection point holds the plug-in's sink.
        QCOMPARE(instance.document->advisedSinks(), 1);
        QVERIFY(instance.document->references() > documentReferences);
        QCOMPARE(instance.disconnect(), HRESULT(0));
        QCOMPARE(instance.document->advisedSinks(), 0);
        QCOMPARE(instance.document->references(), documentReferences);
        QCOMPARE(instance.connect(), HRESULT(0));
        QCOMPARE(instance.document->advisedSinks(), 1);
        // The reconnected console saves as a fresh one does.
        QCOMPARE(instance.save(), m_defaultChunk);
        QCOMPARE(instance.disconnect(), HRESULT(0));
        QCOMPARE(instance.document->advisedSinks(), 0);
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::saveGivesTheChunkThatASecondInstanceReproduces()
{
    PlugIn plugIn;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("p.kt5proj")).toStdString();
    QByteArray chunk;
    {
        Instance first(plugIn.loader);
        QCOMPARE(first.connect(), HRESULT(0));
        HRESULT result = -1;
        const QByteArray fresh = first.save(&result);
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(fresh, m_defaultChunk);
        QCOMPARE(fresh.left(8), QByteArray("HXZT2000"));
        QCOMPARE(bigEndianAt(fresh, 8), quint32(fresh.size() - 12));

        QCOMPARE(first.load(m_changedChunk), HRESULT(0));
        chunk = first.save(&result);
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(chunk, m_changedChunk);
        QCOMPARE(bigEndianAt(chunk, 8), quint32(chunk.size() - 12));
        std::string error;
        QVERIFY2(KtHost::CProjectFile(path).save(toVector(chunk), &error), error.c_str());
    }
    {
        Instance second(plugIn.loader);
        QCOMPARE(second.connect(), HRESULT(0));
        QCOMPARE(second.save(), m_defaultChunk);
        std::string error;
        KtHost::CHostStream* stream = KtHost::CProjectFile(path).read(&error);
        QVERIFY2(stream, error.c_str());
        QCOMPARE(callOnHostThread([&] { return second.persistence->Load(stream); }), HRESULT(0));
        QCOMPARE(stream->position(), size_t(chunk.size()));
        stream->Release();
        QCOMPARE(second.save(), chunk);
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::sizeMaxIs16MiBWithAZeroHighPart()
{
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        ULARGE_INTEGER size;
        size.QuadPart = ~0ull;
        QCOMPARE(callOnHostThread([&] { return instance.persistence->GetSizeMax(&size); }),
                 HRESULT(0));
        QCOMPARE(size.LowPart, 16777216u);
        QCOMPARE(size.HighPart, 0u);
        QCOMPARE(instance.persistence->GetSizeMax(nullptr), kFailure);
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::isDirtyAnswersCleanRightAfterASave()
{
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        QCOMPARE(instance.connect(), HRESULT(0));
        HRESULT result = -1;
        instance.save(&result);
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(callOnHostThread([&] { return instance.persistence->IsDirty(); }), kFailure);
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::loadBeforeConnectIsAppliedOnceConnected()
{
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        auto* stream = new KtHost::CHostStream(toVector(m_changedChunk));
        QCOMPARE(callOnHostThread([&] { return instance.persistence->Load(stream); }), HRESULT(0));
        // The chunk was read and checked whole at once; the plug-in keeps the stream until its
        // console has loaded the chunk.
        QVERIFY(stream->references() > 1);
        QCOMPARE(stream->position(), size_t(m_changedChunk.size()));
        QCOMPARE(instance.connect(), HRESULT(0));
        QVERIFY(KtHost::runMainLoopUntil([stream] { return stream->references() == 1; },
                                         kUnloadLimit));
        const size_t read = stream->position();
        stream->Release();
        HRESULT result = -1;
        const QByteArray saved = instance.save(&result);
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(read, size_t(m_changedChunk.size()));
        QCOMPARE(saved, m_changedChunk);
    }
    QVERIFY(plugIn.unload());
}

// A session on a new project saves it where its name says; each session after loads what the
// one before saved and saves it again. The name is used as the bytes given, also when they are
// no UTF-8 (which a QString would turn into another name): nothing else appears in the folder.
void TestHostSession::sessionKeepsTheProjectFromOneRunToTheNext_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("a name in UTF-8") << QByteArray("session \xc3\xa9t\xc3\xa9.kt5proj");
    QTest::newRow("a name with bytes that are no UTF-8") << QByteArray("session\xff\xfe.kt5proj");
}

void TestHostSession::sessionKeepsTheProjectFromOneRunToTheNext()
{
    QFETCH(QByteArray, name);
    TInstalledBundle installation;
    QTemporaryDir dir;
    const std::string path = QFile::encodeName(dir.path()).toStdString() + '/' + name.toStdString();
    const auto bytesOf = [&path] {
        std::ifstream in(path, std::ios::binary);
        return in ? QByteArray::fromStdString(
                        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
                  : QByteArray("<missing>");
    };
    const auto folderNames = [&dir] {
        QList<QByteArray> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path().toStdString()))
            names << QByteArray::fromStdString(entry.path().filename().string());
        return names;
    };
    for (int run = 0; run < 3; ++run) {
        // The first session starts empty; before the second, the project holds an edit.
        if (run == 1)
            QVERIFY(KtHost::CProjectFile(path).save(toVector(m_changedChunk), nullptr));
        QStringList lines;
        KtHost::CHostSession::Options options;
        options.bundleFolder = kBundle;
        options.projectPath = path;
        options.settle = std::chrono::milliseconds(0);
        bool succeeded = false;
        {
            KtHost::CHostSession session(options, [&](const std::string& line) {
                lines << QString::fromStdString(line);
            });
            succeeded = session.run();
        }
        QVERIFY2(succeeded, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.contains(kUnloaded));
        const QString loaded = run == 0
            ? QStringLiteral("project: %1 does not exist yet; the session starts empty")
                  .arg(QString::fromStdString(path))
            : QStringLiteral("project loaded: %1 bytes read").arg(m_changedChunk.size());
        QVERIFY2(lines.contains(loaded), qPrintable(lines.join(QLatin1Char('\n'))));
        // Whether the session changed the project, said plainly.
        const QString changed = run == 0
            ? QStringLiteral("project: new, made by this session")
            : QStringLiteral("project: unchanged by this session (the same bytes as it held)");
        QVERIFY2(lines.contains(changed), qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(lines.last(), QStringLiteral("session: OK"));
        QCOMPARE(bytesOf(), run == 0 ? m_defaultChunk : m_changedChunk);
        QCOMPARE(folderNames(), QList<QByteArray>{name});
    }
}

void TestHostSession::unreadableProjectLoadsNothingAndIsReported_data()
{
    QTest::addColumn<QByteArray>("file");
    // Whether the plug-in refuses the chunk when the host loads it; else it takes the chunk and
    // only the host sees that the file holds more than that.
    QTest::addColumn<bool>("refusedAtLoad");
    QTest::addColumn<QString>("reason");
    const QString refused = QStringLiteral("the plug-in refuses it");
    QTest::newRow("truncated in the body")
        << m_changedChunk.left(m_changedChunk.size() - 100) << true << refused;
    for (const TDamagedProject& project : damagedProjects(m_changedChunk))
        QTest::newRow(project.name) << project.chunk << true << refused;
    QTest::newRow("a byte after the chunk")
        << m_changedChunk + 'x' << false
        << QStringLiteral("it read %1 of %2 bytes and stopped (a chunk it does not read)")
               .arg(m_changedChunk.size())
               .arg(m_changedChunk.size() + 1);
}

void TestHostSession::unreadableProjectLoadsNothingAndIsReported()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, refusedAtLoad);
    QFETCH(QString, reason);
    TInstalledBundle installation;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.kt5proj"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    QStringList lines;
    KtHost::CHostSession::Options options;
    options.bundleFolder = kBundle;
    options.projectPath = path.toStdString();
    options.settle = std::chrono::milliseconds(0);
    KtHost::CHostSession session(options, [&](const std::string& line) {
        lines << QString::fromStdString(line);
    });
    QVERIFY(session.start());
    // Found before the connection, said with what to do about it.
    QVERIFY(!session.loadProject());
    QVERIFY(session.failed());
    const std::string error = session.firstError();
    QVERIFY2(error.find(path.toStdString()) != std::string::npos, error.c_str());
    QVERIFY2(error.find(reason.toStdString()) != std::string::npos, error.c_str());
    QCOMPARE(lines.last(), QStringLiteral("project: no session is opened on %1; the file is left "
                                          "as it was: move it aside or give another --project")
                               .arg(path));

    // The file that could not be loaded is not replaced by a save.
    QVERIFY(!session.saveProject());
    QVERIFY(lines.last().startsWith(QStringLiteral("project not saved: ")));
    {
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), file);
    }

    if (refusedAtLoad) {
        // Nothing of a refused chunk was applied: connected, the component saves a fresh
        // console's chunk.
        QVERIFY(session.connect());
        auto* stream = new KtHost::CHostStream;
        const HRESULT result =
            callOnHostThread([&] { return session.persistence()->Save(stream, true); });
        const QByteArray saved = toBytes(stream->bytes());
        stream->Release();
        QCOMPARE(result, HRESULT(0));
        QCOMPARE(saved, m_defaultChunk);
    }
    QVERIFY(!session.finish());
    QCOMPARE(session.firstError(), error);
    QVERIFY(lines.contains(kUnloaded));
}

namespace {

// Every file and folder under `root` with its bytes, and every link with its target (never read
// through: it may lead to a file whose read waits), for comparing a folder before and after.
QStringList folderContents(const QString& root)
{
    QStringList contents;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = QDir(root).relativeFilePath(path);
        QFile file(path);
        if (it.fileInfo().isSymLink())
            entry += QStringLiteral(" -> ") + it.fileInfo().symLinkTarget();
        else if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            entry += QStringLiteral(": ") + QString::fromLatin1(file.readAll().toHex().left(64))
                + QStringLiteral(" ") + QString::number(file.size());
        contents << entry;
    }
    contents.sort();
    return contents;
}

} // namespace

// The host program as a person runs it on a project it cannot use: one it cannot read, one the
// plug-in refuses, one it could not save again, a new one in a folder it cannot write. It says
// why, names the file and what to do, opens no session (no connection, no window) and exits with
// 1; every file and folder is left as it was.
//
// Read-only and unreadable files and folders stop a user but not root: when the test runs as
// root, the host of those rows runs as the user "nobody" (setpriv), so that the modes hold. The
// other file-system rows fail for root too: a folder in place of the file, a missing folder, a
// folder that is a file.
void TestHostSession::programOpensNoSessionOnAProjectItCannotUse_data()
{
    QTest::addColumn<QByteArray>("file");     // the project file's bytes
    // "file": the project file; "folder": a folder in its place; "missing folder", "under a file":
    // a new project in a folder that does not exist, or is a file; "read-only file", "unreadable
    // file" (neither readable nor writable), "unreadable writable file", "read-only folder" (a new
    // project in it), "file in a read-only folder" (a writable file): modes that only a user is
    // held by.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error");       // what the host says, {path} the project's path
    QTest::addColumn<QString>("whatToDo");
    const QString refused = QStringLiteral(
        "IPersistStream::Load from a host thread, before HXConnect: 0x80000008, {path}, %1 bytes: "
        "the plug-in refuses it");
    const QString moveAside =
        QStringLiteral("the file is left as it was: move it aside or give another --project");
    const QString otherFolder = QStringLiteral("give a --project in a folder that can be written");
    const QString unreadable = QStringLiteral("error: cannot read the project file {path}: ");
    const QString unwritable = QStringLiteral("error: cannot save the project file {path}: ");
    for (const TDamagedProject& project : damagedProjects(m_changedChunk))
        QTest::newRow(project.name) << project.chunk << "file"
                                    << refused.arg(project.chunk.size())
                                    << moveAside;
    QTest::newRow("a byte after the chunk")
        << m_changedChunk + 'x' << "file"
        << QStringLiteral("error: the plug-in could not load the project {path}: it read %1 of %2 "
                          "bytes")
               .arg(m_changedChunk.size())
               .arg(m_changedChunk.size() + 1)
        << moveAside;
    QTest::newRow("a folder in place of the file") << QByteArray() << "folder" << unreadable << moveAside;
    // A name that ends in "/" names the folder itself: no save could replace it, and nothing in
    // it (a person's empty ".lock" among it) is taken for the project's lock.
    const QString folderNamed = QStringLiteral("error: the project's name {path} names a folder, not a file");
    const QString giveAFile = QStringLiteral("give a file's name as --project");
    QTest::newRow("a folder's name with a slash") << QByteArray() << "folder's name" << folderNamed
                                                  << giveAFile;
    QTest::newRow("the root folder") << QByteArray() << "root" << folderNamed << giveAFile;
    // Refused before anything is read: the FIFO's writer (which would send bytes no plug-in
    // takes) is not waited for, the device (its size says 0) never read, the link never replaced.
    QTest::newRow("a FIFO in place of the file")
        << QByteArray("not a project") << "fifo"
        << unreadable + "Is a named pipe (FIFO), not a regular file" << moveAside;
    QTest::newRow("an endless device in place of the file")
        << QByteArray() << "device" << unreadable + "Is a device, not a regular file" << moveAside;
    QTest::newRow("a link that leads to itself")
        << QByteArray() << "loop" << unreadable + "Too many levels of symbolic links" << moveAside;
    // Regular by its type and of size 0, but its read waits for the kernel's next line.
    QTest::newRow("a link to a file whose read would wait")
        << QByteArray() << "waits"
        << unreadable + "Its read would wait for content, as a device's does" << moveAside;
    // Named as such: no mode would make it writable.
    QTest::newRow("a file system mounted read-only")
        << m_changedChunk << "ro mount" << unwritable + "Read-only file system"
        << QStringLiteral("the file is left as it was: copy it off its read-only file system or "
                          "give another --project");
    QTest::newRow("new project in a missing folder")
        << QByteArray() << "missing folder" << unwritable + "No such file or directory" << otherFolder;
    QTest::newRow("new project under a file")
        << QByteArray() << "under a file" << unwritable + "Not a directory" << otherFolder;
    QTest::newRow("read-only file")
        << m_changedChunk << "read-only file" << unwritable
        << QStringLiteral("the file is left as it was: make it writable or give another --project");
    // The mode's word holds for root too, which could write the file.
    QTest::newRow("read-only file, root too")
        << m_changedChunk << "read-only file, root too"
        << unwritable + QStringLiteral("it is read-only (mode 0404)")
        << QStringLiteral("the file is left as it was: make it writable or give another --project");
    // Held by a running host: here this test, which names its own process.
    QTest::newRow("in use by another host")
        << m_changedChunk << "held"
        << QStringLiteral("error: the project file {path} is in use by another host: process {pid} "
                          "holds it ({path}.lock)")
        << QStringLiteral("end that host's session first or give another --project");
    // The running host's project is new: the link leads to no file yet.
    QTest::newRow("a new project in use by another host, named through a link")
        << QByteArray() << "held new through a link"
        << QStringLiteral("error: the project file {path} is in use by another host: process {pid} "
                          "holds it")
        << QStringLiteral("end that host's session first or give another --project");
    // A person's project named as this one's lock: no lock of the host's, never taken for one.
    QTest::newRow("a person's file at the name of the project's lock")
        << m_changedChunk << "a person's file at the lock's name"
        << QStringLiteral("error: cannot make the project's lock file {path}.lock: a file at its name"
                          " is no lock of this host's (it holds %1 bytes, not a process id); it is"
                          " left as it was")
               .arg(m_changedChunk.size())
        << QStringLiteral("the project is left as it was: see to its lock file or give another"
                          " --project");
    // A link is said as a link, with where it leads: never followed, never replaced.
    QTest::newRow("a link at the name of the project's lock")
        << m_changedChunk << "a link at the lock's name"
        << QStringLiteral("error: cannot make the project's lock file {path}.lock: a symbolic link"
                          " to elsewhere is at its name, no lock of this host's; it is left as it"
                          " was")
        << QStringLiteral("the project is left as it was: see to its lock file or give another"
                          " --project");
    QTest::newRow("unreadable file")
        << m_changedChunk << "unreadable file" << unreadable + "Permission denied"
        << QStringLiteral("the file is left as it was: make it readable and writable or give"
                          " another --project");
    QTest::newRow("unreadable writable file")
        << m_changedChunk << "unreadable writable file" << unreadable + "Permission denied"
        << QStringLiteral("the file is left as it was: make it readable or give another --project");
    QTest::newRow("new project in a read-only folder")
        << QByteArray() << "read-only folder" << unwritable + "Permission denied" << otherFolder;
    QTest::newRow("writable file in a read-only folder")
        << m_changedChunk << "file in a read-only folder" << unwritable + "Permission denied"
        << QStringLiteral("the file is left as it was: make its folder writable or give another"
                          " --project");
}

void TestHostSession::programOpensNoSessionOnAProjectItCannotUse()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, place);
    QFETCH(QString, error);
    QFETCH(QString, whatToDo);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("user.kt5proj"));
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile out(name);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    std::optional<TFifoWithWriter> fifo;
    if (place == QLatin1String("folder") || place == QLatin1String("folder's name")) {
        QVERIFY(QDir().mkpath(path));
        QVERIFY(write(path + QStringLiteral("/inside"), "kept"));
        QVERIFY(write(path + QStringLiteral("/.lock"), QByteArray()));
        if (place == QLatin1String("folder's name"))
            path += QLatin1Char('/');
    } else if (place == QLatin1String("root")) {
        path = QStringLiteral("/");
    } else if (place == QLatin1String("fifo")) {
        QVERIFY(fifo.emplace(path, file).made());
    } else if (place == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (place == QLatin1String("loop")) {
        QVERIFY(QFile::link(path, path));
    } else if (place == QLatin1String("a person's file at the lock's name")) {
        QVERIFY(write(path, file));
        QVERIFY(write(path + QStringLiteral(".lock"), file));
    } else if (place == QLatin1String("a link at the lock's name")) {
        QVERIFY(write(path, file));
        QVERIFY(write(dir.filePath(QStringLiteral("elsewhere")), "kept"));
        QVERIFY(::symlink("elsewhere", QFile::encodeName(path + QStringLiteral(".lock")).constData())
                == 0);
    } else if (place == QLatin1String("held new through a link")) {
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.kt5proj"))));
    } else if (place == QLatin1String("waits")) {
        if (fileWhoseReadWaits().isEmpty())
            QSKIP("no /proc/kmsg that this user may read");
        QVERIFY(QFile::link(fileWhoseReadWaits(), path));
    } else if (place == QLatin1String("missing folder")) {
        path = dir.filePath(QStringLiteral("missing/user.kt5proj"));
    } else if (place == QLatin1String("under a file")) {
        QVERIFY(write(dir.filePath(QStringLiteral("plain")), "kept"));
        path = dir.filePath(QStringLiteral("plain/user.kt5proj"));
    } else if (place.endsWith(QLatin1String("read-only folder"))) {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("shut"))));
        path = dir.filePath(QStringLiteral("shut/user.kt5proj"));
        if (!file.isEmpty())
            QVERIFY(write(path, file));
    } else {
        QVERIFY(write(path, file));
    }
    KtHost::CProjectLock holder(path.toStdString());
    if (place.startsWith(QLatin1String("held")))
        QCOMPARE(holder.acquire(nullptr), KtHost::CProjectLock::Result::Held);
    if (place == QLatin1String("held new through a link"))
        path = dir.filePath(QStringLiteral("link.kt5proj"));
    const QStringList before = folderContents(dir.path());
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadOther;
    const QString shut = dir.filePath(QStringLiteral("shut"));
    if (place.startsWith(QLatin1String("read-only file")))
        QVERIFY(QFile::setPermissions(path, readOnly));
    else if (place == QLatin1String("unreadable file"))
        QVERIFY(QFile::setPermissions(path, {}));
    else if (place == QLatin1String("unreadable writable file"))
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    else if (place.endsWith(QLatin1String("read-only folder")))
        QVERIFY(QFile::setPermissions(shut, readOnly | QFile::ExeOwner | QFile::ExeOther));
    const bool modes = place.contains(QLatin1String("read-only"))
        || place.startsWith(QLatin1String("unreadable"));

    QStringList runAs;
    if (modes && ::geteuid() == 0 && !place.endsWith(QLatin1String("root too"))) {
        constexpr uid_t kNobody = 65534;
        // The user owns the folder and everything in it, as a user's own project would be.
        QStringList owned{dir.path()};
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            owned << it.next();
        for (const QString& entry : owned)
            QVERIFY(::chown(QFile::encodeName(entry).constData(), kNobody, kNobody) == 0);
        runAs = {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                 QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    }
    // A host that read the device would end at this bound, not take the machine's memory.
    if (place == QLatin1String("device"))
        runAs = childMemoryBound(8192);
    // The project's folder mounted read-only in a mount namespace of the host's own.
    if (place == QLatin1String("ro mount")) {
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("-rm"), QStringLiteral("true")})
            != 0)
            QSKIP("no mount namespace of a user's own here (unshare -rm)");
        runAs = {QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"),
                 QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" "
                                "\"$1\" && shift && exec \"$@\""),
                 QStringLiteral("sh"), dir.path()};
    }
    // The test bundle: the build's shell and definition set with the test add-ons only, so that no
    // first-use dialog waits for a person.
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), path},
        runAs);
    if (!run.started && !runAs.isEmpty())
        QSKIP("running as root, and setpriv cannot run the host as another user");
    const QString& output = run.output;
    QVERIFY2(run.exitCode == 1, qPrintable(output));
    QVERIFY2(output.contains(QString(error)
                                 .replace(QStringLiteral("{path}"), path)
                                 .replace(QStringLiteral("{pid}"), QString::number(::getpid()))),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nproject: no session is opened on %1; %2\n")
                                 .arg(path, whatToDo)),
             qPrintable(output));
    // No session: the plug-in was never connected, no page shown, nothing saved.
    QVERIFY2(!output.contains(QStringLiteral("HXConnect from a host thread")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("IPropertyPage")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("project saved")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nunload: the plug-in library is unloaded\n")),
             qPrintable(output));
    QVERIFY2(output.trimmed().section(QLatin1Char('\n'), -1).startsWith(
                 QStringLiteral("session: FAILED: ")),
             qPrintable(output));
    if (place.startsWith(QLatin1String("unreadable")))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(folderContents(dir.path()), before);
    // The temporary folder can be removed again.
    if (place.endsWith(QLatin1String("read-only folder")))
        QVERIFY(QFile::setPermissions(shut, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A host started in a folder that was removed on a project named relative to it says what
// happened and what to do, and opens no session.
void TestHostSession::programSaysItsFolderWasRemoved()
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(gone));
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), QStringLiteral("user.kt5proj")},
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("cd \"$KT_FOLDER\" && rmdir \"$KT_FOLDER\" && exec \"$0\" \"$@\"")},
        {QStringLiteral("KT_FOLDER=") + gone});
    QVERIFY2(run.exitCode == 1, qPrintable(run.output));
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("error: the folder the host was started in has been "
                                           "removed, so the project's name user.kt5proj leads to "
                                           "no folder")),
             qPrintable(run.output));
    QVERIFY2(lines.contains(QStringLiteral("project: no session is opened on user.kt5proj; start "
                                           "the host in a folder that exists, or give --project "
                                           "as a full path")),
             qPrintable(run.output));
}

// A script that is no file to read is refused at once with its cause: nothing waits on it (a
// FIFO's writer sends a script that would run), and no session opens.
void TestHostSession::programRefusesAScriptItCannotRead_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("a FIFO") << "fifo" << "Is a named pipe (FIFO), not a regular file";
    QTest::newRow("a link to a file whose read would wait")
        << "waits" << "Its read would wait for content, as a device's does";
}

void TestHostSession::programRefusesAScriptItCannotRead()
{
    QFETCH(QString, place);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("user.script"));
    std::optional<TFifoWithWriter> fifo;
    if (place == QLatin1String("fifo")) {
        QVERIFY(fifo.emplace(script, "wait 1\nquit\n").made());
    } else if (place == QLatin1String("waits")) {
        if (fileWhoseReadWaits().isEmpty())
            QSKIP("no /proc/kmsg that this user may read");
        QVERIFY(QFile::link(fileWhoseReadWaits(), script));
    }
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), dir.filePath(QStringLiteral("user.kt5proj")),
              QStringLiteral("--script"), script});
    QVERIFY2(run.exitCode == 2, qPrintable(run.output));
    QVERIFY2(run.output.split(QLatin1Char('\n'))
                 .contains(QStringLiteral("script %1: cannot be read: %2").arg(script, cause)),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("plug-in library")), qPrintable(run.output));
}

// A script's name is the bytes given, also where they are not UTF-8: the file read is the one
// they name, not the one with U+FFFD in their place (which Qt's text of the name would give).
void TestHostSession::programReadsTheScriptByTheBytesOfItsName()
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    for (const auto& [leaf, text] : {std::pair{"user\xff.script", "wait 1\nquit\n"},
                                     std::pair{"user\xef\xbf\xbd.script", "wait 2\nquit\n"}}) {
        std::ofstream out(folder + '/' + leaf, std::ios::binary);
        QVERIFY(out << text);
    }
    // A QProcess passes its arguments as UTF-8: the shell gives the name's own bytes.
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), dir.filePath(QStringLiteral("user.kt5proj"))},
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("exec \"$0\" \"$@\" --script \"$(printf '%s/user\\377.script' \"$KT_FOLDER\")\""),},
        {QStringLiteral("KT_FOLDER=") + dir.path()});
    // Names Qt cannot give back: the temporary folder could not remove them.
    for (const char* leaf : {"user\xff.script", "user\xef\xbf\xbd.script"})
        std::filesystem::remove(folder + '/' + leaf);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("script line 1: waited 1 ms")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("waited 2 ms")), qPrintable(run.output));
}

// The host program as a person runs it on a disk that fills up during the session: the project
// cannot be saved at its end. The host says why, as the system does, and leaves the file as it
// was. The disk that takes only part of the project is a limit on the size of the files the
// host may write (the shell ignores the signal the limit would otherwise end it with).
void TestHostSession::programSaysWhyTheProjectCouldNotBeSaved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.kt5proj"));
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(m_changedChunk), m_changedChunk.size());
    }
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), path},
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("trap '' XFSZ; exec prlimit --fsize=100000 \"$@\""), QStringLiteral("sh")});
    const QString& output = run.output;
    QVERIFY2(run.exitCode == 1, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\nerror: cannot save the project file %1: File too "
                                            "large; the file is left as it was\n")
                                 .arg(path)),
             qPrintable(output));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), m_changedChunk);
    const QStringList beside =
        QDir(dir.path()).entryList({QStringLiteral("user.kt5proj*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(beside, QStringList{QStringLiteral("user.kt5proj")});
}

// A project named with a newline (here followed by what could pass for a line of the host's
// own) is named on one line, in double quotes, the newline written as \n: no line of the host's
// output is split by it.
void TestHostSession::programNamesTheProjectOnOneLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user\nproject: forged.kt5proj"));
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QString shown = QStringLiteral("\"%1/user\\nproject: forged.kt5proj\"").arg(dir.path());
    const QStringList lines = run.output.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("project: %1 does not exist yet; the session starts empty")
                                .arg(shown)),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("\nproject saved: %1, ").arg(shown)),
             qPrintable(run.output));
    for (const QString& line : lines)
        QVERIFY2(!line.startsWith(QLatin1String("project: forged")), qPrintable(run.output));
    QVERIFY(QFileInfo(path).isFile());
}

// The host program started for a display where no X server answers: it says which display it
// cannot open and ends with 1 before the plug-in's Qt starts, where Qt's platform plug-in would
// abort the process (status 134) with advice to reinstall. Without a socket there it gives up at
// once. A socket that is there but refuses (a bare server resetting after its last client left,
// or one that was killed) is tried again until the limit the test sets: a server that comes up
// there meanwhile shows the page.
void TestHostSession::programNamesADisplayItCannotOpen_data()
{
    QTest::addColumn<QString>("socket"); // "none", "refusing" or "server comes"
    QTest::newRow("no socket") << "none";
    QTest::newRow("a socket that refuses throughout") << "refusing";
    QTest::newRow("a socket that refuses until a server comes up there") << "server comes";
}

void TestHostSession::programNamesADisplayItCannotOpen()
{
    QFETCH(QString, socket);
    QTemporaryDir dir;
    RefusingDisplay refusing;
    QString display;
    if (socket == QLatin1String("none")) {
        int number = 4990;
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
               || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            ++number;
        display = QStringLiteral(":%1").arg(number);
    } else {
        QVERIFY(refusing.make());
        display = refusing.display();
    }
    const bool serverComes = socket == QLatin1String("server comes");
    // The limit is only a safety net where the server comes.
    const QString limit = serverComes ? QStringLiteral("600000") : QStringLiteral("100");
    RunningHost host;
    QVERIFY(host.start(dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR)},
                       onDisplay(display) << QStringLiteral("KT_DISPLAY_RETRY_MS=") + limit));
    const QString retrying = QStringLiteral("display %1: its X server refuses the connection (it may"
                                            " be resetting); trying again for up to %2 ms")
                                 .arg(display, limit);
    OwnXServer server;
    if (serverComes) {
        QVERIFY2(host.waitForLine(retrying), qPrintable(host.output));
        if (!server.start({QStringLiteral("-noreset")}, refusing.number))
            QSKIP("no Xvfb to run here");
        const bool shown = host.waitForLine(kPageShown);
        if (shown)
            ::kill(pid_t(host.process.processId()), SIGTERM);
        const int status = host.finish();
        QVERIFY2(shown && status == 0, qPrintable(host.output + host.errors));
        QVERIFY2(host.output.endsWith(QStringLiteral("\nsession: OK\n")), qPrintable(host.output));
        return;
    }
    const int status = host.finish();
    const QString all = host.output + host.errors;
    QVERIFY2(status == 1, qPrintable(all));
    const QString cause = socket == QLatin1String("none")
        ? QStringLiteral("no X server answers there")
        : QStringLiteral("its X server refuses connections \\(tried for [0-9]+ ms\\)");
    QVERIFY2(host.output.contains(QRegularExpression(
                 QStringLiteral("\nsession: FAILED: cannot open display %1: %2 \\(start an X server "
                                "there, or run without DISPLAY\\)\n")
                     .arg(display, cause))),
             qPrintable(all));
    QCOMPARE(host.output.contains(retrying), socket != QLatin1String("none"));
    QVERIFY2(!host.output.contains(QStringLiteral("HXConnect")), qPrintable(all));
}

// A bare X server resets when its last client leaves, and a Qt that connects during the reset
// aborts the host. This server ends there instead (-terminate), so a start that leaves it
// without a client for a moment, however short, finds no server left when the plug-in's Qt
// connects.
void TestHostSession::programStartsOnAnXServerWithNoOtherClient()
{
    QTemporaryDir dir;
    OwnXServer server;
    if (!server.start({QStringLiteral("-terminate")}))
        QSKIP("no Xvfb to run here");
    RunningHost host;
    QVERIFY(host.start(dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR)},
                       onDisplay(server.display)));
    // The page shown in the host's window: Qt connected and drew into it.
    const bool shown = host.waitForLine(kPageShown);
    const bool serverRuns = server.running();
    if (shown)
        ::kill(pid_t(host.process.processId()), SIGTERM);
    const int status = host.finish();
    QVERIFY2(shown && serverRuns, qPrintable(host.output + host.errors));
    QVERIFY2(status == 0, qPrintable(host.output + host.errors));
    QVERIFY2(host.output.contains(QStringLiteral("\nsession: OK\n")), qPrintable(host.output));
}

void TestHostSession::programKeepsTheWorkWhenItsXServerGoes_data()
{
    QTest::addColumn<bool>("folderRemoved"); // the project's folder removed during the session
    QTest::addColumn<bool>("scripted");      // a script's step waits meanwhile
    QTest::newRow("a new project") << false << false;
    QTest::newRow("a new project whose folder was removed") << true << false;
    QTest::newRow("a new project, during a script's step") << false << true;
}

// The X server crashes (or a remote display drops) while the page is shown: the session's work
// goes to the project, or where that cannot be written to a recovery file, as at an interrupt,
// and the lock goes with the host.
void TestHostSession::programKeepsTheWorkWhenItsXServerGoes()
{
    QFETCH(bool, folderRemoved);
    QFETCH(bool, scripted);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("songs"));
    const QString path = folder + QStringLiteral("/user.kt5proj");
    QVERIFY(QDir().mkpath(folder));
    QStringList arguments{QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
                          QStringLiteral("--project"), path};
    if (scripted) {
        const QString script = dir.filePath(QStringLiteral("hold.script"));
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("wait 1\nwait 600000\n") > 0);
        arguments << QStringLiteral("--script") << script;
    }
    OwnXServer server;
    if (!server.start({QStringLiteral("-noreset")}))
        QSKIP("no Xvfb to run here");
    RunningHost host;
    QVERIFY(host.start(dir, arguments, onDisplay(server.display)));
    QVERIFY2(host.waitForLine(scripted ? QStringLiteral("script line 1: waited 1 ms") : kPageShown),
             qPrintable(host.output));
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".lock")));
    if (folderRemoved)
        QVERIFY(QDir(folder).removeRecursively());
    server.process.kill();
    QVERIFY(server.process.waitForFinished(20000));
    const int status = host.finish();
    const QString all = host.output + QStringLiteral("\n--- standard error\n") + host.errors;
    QVERIFY2(status == 1, qPrintable(all));
    QVERIFY2(host.output.contains(QStringLiteral("\nsession: FAILED: the X server of display %1 "
                                                 "has gone; the session ends as at an interrupt\n")
                                      .arg(server.display)),
             qPrintable(all));
    QVERIFY2(!QFileInfo::exists(path + QStringLiteral(".lock")), qPrintable(all));
    if (!folderRemoved) {
        QFile saved(path);
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(all));
        QVERIFY2(host.output.contains(QStringLiteral("\nproject saved: %1, %2 bytes\n")
                                          .arg(path)
                                          .arg(saved.size())),
                 qPrintable(all));
        QVERIFY(saved.size() > 0);
        return;
    }
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^project: %1 could not be written; the session's work is "
                                          "in ([^ ]+) ")
                               .arg(QRegularExpression::escape(path)),
                           QRegularExpression::MultilineOption)
            .match(host.errors + host.output);
    QVERIFY2(said.hasMatch(), qPrintable(all));
    QVERIFY2(QFileInfo(said.captured(1)).size() > 0, qPrintable(all));
}

// A project of two windows, the test add-on's editor that opens by default and its tool window
// (placed by hand), saved by a host under an X server; empty when there is no Xvfb.
QByteArray TestHostSession::twoWindowProject()
{
    if (!m_twoWindowProject.isEmpty())
        return m_twoWindowProject;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.kt5proj"));
    const QString script = dir.filePath(QStringLiteral("open.script"));
    {
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly)
            || out.write("open {5e0f3a61-2c4b-4d8e-9f17-a3c2b1d0e4a1} 2 at 300 200 within 20000\n"
                         "quit\n")
                <= 0)
            return {};
    }
    OwnXServer server;
    if (!server.start({QStringLiteral("-noreset")}))
        return {};
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
              QStringLiteral("--project"), path, QStringLiteral("--script"), script},
        {}, onDisplay(server.display));
    QFile saved(path);
    if (run.exitCode != 0 || !saved.open(QIODevice::ReadOnly))
        qWarning("%s", qPrintable(run.output));
    else
        m_twoWindowProject = saved.readAll();
    return m_twoWindowProject;
}

// Whether a start on the project (offscreen) opens the test add-on's two windows.
static bool opensBothWindows(const QTemporaryDir& dir, const QString& path)
{
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR), QStringLiteral("--project"),
              path},
        {}, {QStringLiteral("KT_TEST_ADDON_TRACE=1")});
    const bool both = run.exitCode == 0 && run.output.contains(QStringLiteral("test add-on: create 1\n"))
        && run.output.contains(QStringLiteral("test add-on: create 2\n"));
    if (!both)
        qWarning("%s", qPrintable(run.output));
    return both;
}

void TestHostSession::programEndsWithItsCauseWhenItsXServerGoesDuringTheStart_data()
{
    QTest::addColumn<QString>("step");
    // Printed before the host's first connection to the display: one that finds no server
    // there says so.
    QTest::addColumn<bool>("beforeConnecting");
    const char* const steps[] = {
        "plug-in library: ", "QueryInterface(IHXInitialise): ", "QueryInterface(IPersistStream): ",
        "MIDI: ", "IPersistStream::Load from a host thread, before HXConnect: ",
        "HXConnect from a host thread: ", "QueryInterface(IHXEventFilter): ", "project loaded: ",
        "QueryInterface(IPropertyPage): ", "IPropertyPage::SetObjects from a host thread: ",
        "IPropertyPage::GetPageInfo: ", "window: ", "IPropertyPage::Activate from a host thread: ",
        "IPropertyPage::Show(1) from a host thread: ", "running until the window is closed"};
    // A row is named after its step, without the colon and blank that end most.
    const auto row = [](const char* step, bool beforeConnecting) {
        const QString line = QString::fromLatin1(step);
        const QString name = QString(line).remove(QRegularExpression(QStringLiteral(":? $")));
        QTest::newRow(qPrintable(QStringLiteral("after ") + name)) << line << beforeConnecting;
    };
    row("kt5_7_host: bundle ", true);
    for (const char* step : steps)
        row(step, std::strcmp(step, steps[0]) == 0);
}

// The X server crashes after each step that a start prints, on a project of two windows: the
// host ends with status 1 and the cause, never by a signal (a crash of Qt's start, its fatal
// message); the project is as it was loaded, byte for byte, or saved with its windows (before
// the plug-in has read it, the file is not written; after, the windows the project held are
// saved, not those the page has not reopened yet); its lock is gone and the next start opens
// both windows.
void TestHostSession::programEndsWithItsCauseWhenItsXServerGoesDuringTheStart()
{
    QFETCH(QString, step);
    QFETCH(bool, beforeConnecting);
    const QByteArray project = twoWindowProject();
    if (project.isEmpty())
        QSKIP("no Xvfb to run here, or the project of two windows could not be made");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.kt5proj"));
    const auto bytesOf = [&path] {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    };
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(project) == project.size());
    }
    OwnXServer server;
    QVERIFY(server.start({QStringLiteral("-noreset")}));
    RunningHost host;
    // A server gone before the host's first connection leaves its socket, which refuses: the
    // host tries it again for a moment only.
    QVERIFY(host.start(dir,
                       {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
                        QStringLiteral("--project"), path},
                       onDisplay(server.display) << QStringLiteral("KT_DISPLAY_RETRY_MS=100")));
    QVERIFY2(host.waitForLineStartingWith(step), qPrintable(host.output));
    server.crash();
    const int status = host.finish();
    const QString all = host.output + QStringLiteral("\n--- standard error\n") + host.errors;
    QVERIFY2(status == 1, qPrintable(all));
    const bool gone = host.output.contains(
        QStringLiteral("\nsession: FAILED: the X server of display %1 has gone; the session ends as"
                       " at an interrupt\n")
            .arg(server.display));
    const bool notOpened = host.output.contains(
        QStringLiteral("\nsession: FAILED: cannot open display %1: ").arg(server.display));
    QVERIFY2(gone || (beforeConnecting && notOpened), qPrintable(all));
    // Saved or not, the windows are the project's: which of them is active is X's matter.
    QVERIFY2(bytesOf() == project || host.output.contains(QStringLiteral("\nproject saved: ")),
             qPrintable(all));
    QVERIFY2(!QFileInfo::exists(path + QStringLiteral(".lock")), qPrintable(all));
    QVERIFY(opensBothWindows(dir, path));
}

// Starts one after another on a bare X server (no -noreset): each host's end leaves the server
// without a client, so it resets, and the next host, started at once, may find it refusing
// meanwhile; the host tries again, and every start shows its page and ends cleanly.
void TestHostSession::programStartsRightAfterAnotherOnABareXServer()
{
    OwnXServer server;
    if (!server.start({}))
        QSKIP("no Xvfb to run here");
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("quit.script"));
    {
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("resize 996 716 within 20000\nquit\n") > 0);
    }
    for (int start = 0; start < 5; ++start) {
        const ProgramRun run = runHostProgram(
            dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR), QStringLiteral("--script"),
                  script},
            {}, onDisplay(server.display));
        QVERIFY2(run.exitCode == 0 && run.output.contains(kPageShown + QLatin1Char('\n'))
                     && run.output.endsWith(QStringLiteral("\nsession: OK\n")),
                 qPrintable(QStringLiteral("start %1:\n").arg(start + 1) + run.output));
    }
    QVERIFY(server.running());
}

// Two host programs started at one moment on a new project, one by its name, one by a symbolic
// link to it (which leads to no file yet): one of them holds it, the other is refused, whichever
// came first; the one that ran saves the project where the link leads too.
void TestHostSession::twoHostsStartedTogetherOnTwoNamesOfANewProject()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.kt5proj"));
    const QString link = dir.filePath(QStringLiteral("link.kt5proj"));
    const QString script = dir.filePath(QStringLiteral("hold.script"));
    QVERIFY(QFile::link(path, link));
    {
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("wait 1\nwait 600000\n") > 0);
    }
    RunningHost hosts[2];
    const QString names[2] = {path, link};
    for (int i = 0; i < 2; ++i)
        QVERIFY(hosts[i].start(dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
                                     QStringLiteral("--project"), names[i],
                                     QStringLiteral("--script"), script}));
    const QString ran = QStringLiteral("script line 1: waited 1 ms");
    const int running = hosts[0].waitForLine(ran) ? 0 : 1;
    RunningHost& refused = hosts[1 - running];
    QCOMPARE(refused.finish(), 1);
    QVERIFY2(refused.output.contains(QStringLiteral("is in use by another host: process %1 holds it")
                                         .arg(hosts[running].process.processId())),
             qPrintable(refused.output));
    QVERIFY2(hosts[running].waitForLine(ran), qPrintable(hosts[running].output));
    QCOMPARE(::kill(pid_t(hosts[running].process.processId()), SIGTERM), 0);
    QVERIFY2(hosts[running].finish() == 0, qPrintable(hosts[running].output));
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
}

// The host program's session ended by each signal that ends it (SIGHUP: the terminal it was
// started from closed): the project saved, status 0, its lock file gone; one left by a host that
// crashed is taken over. The save goes into the file the session loaded, through the folder its
// name led to at the start: a link retargeted to another host's project, or a folder moved aside
// (a copy put in its place), changes nothing of that, and the host says where a moved folder is
// now. A project that cannot be written at the end (its folder removed, the file made read-only,
// which root must not write over either, or its name made a link to another file, which is
// never written) goes to a recovery file in the user's data folder, whose full path the host
// says on its standard error; the status is 1, and what is left of the old file is as it was.
// Every later start names the recovery file, newer than the project or not.
void TestHostSession::programEndsItsSessionAndKeepsTheWork_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("before");   // "ended": a lock file of a host that ended
    QTest::addColumn<QString>("during");   // what happens to the project while the host runs
    // "here", "moved" (in the folder moved), else a recovery file and this cause, {folder} the
    // project's folder.
    QTest::addColumn<QString>("saved");
    QTest::newRow("SIGINT") << int(SIGINT) << "" << "" << "here";
    QTest::newRow("SIGTERM") << int(SIGTERM) << "" << "" << "here";
    QTest::newRow("SIGHUP") << int(SIGHUP) << "" << "" << "here";
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << "" << "" << "here";
    QTest::newRow("a crashed host's lock file at the start") << int(SIGTERM) << "ended" << ""
                                                             << "here";
    QTest::newRow("the name's link retargeted to another project during the session")
        << int(SIGTERM) << "" << "retargeted" << "here";
    QTest::newRow("the folder removed during the session") << int(SIGTERM) << "" << "removed"
                                                           << "its folder {folder} was removed"
                                                              " during the session";
    QTest::newRow("the folder renamed during the session") << int(SIGHUP) << "" << "renamed"
                                                           << "moved";
    QTest::newRow("the folder moved aside and a copy put in its place during the session")
        << int(SIGTERM) << "" << "swapped" << "moved";
    QTest::newRow("the file made read-only during the session")
        << int(SIGTERM) << "" << "read-only" << "it is read-only (mode 0444)";
    QTest::newRow("the name made a link to another file during the session")
        << int(SIGTERM) << "" << "linked"
        << "its name now leads to another file than the one this session loaded (it was replaced"
           " during the session)";
    // A voice of the library opened, whose send to the instrument (slowed to 300 ms a message)
    // shows its window in a loop that takes no input: the session's end stops that send and sends
    // the opened voice whole, once, so that the instrument never keeps part of it; the new
    // project is saved.
    QTest::newRow("SIGTERM during a voice's send") << int(SIGTERM) << "" << "voice send" << "here";
}

void TestHostSession::programEndsItsSessionAndKeepsTheWork()
{
    QFETCH(int, signal);
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("songs"));
    const QString file = folder + QStringLiteral("/user.kt5proj");
    const QString link = dir.filePath(QStringLiteral("link.kt5proj"));
    // The name the host is given: the file, or a link to it.
    const QString path = during == QLatin1String("retargeted") ? link : file;
    const QString script = dir.filePath(QStringLiteral("hold.script"));
    QVERIFY(QDir().mkpath(folder));
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile out(name);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    // The voice's send needs the library and the instrument's ports, which a new project's
    // session chooses by itself.
    const bool voiceSend = during == QLatin1String("voice send");
    if (!voiceSend)
        QVERIFY(write(file, m_changedChunk));
    QVERIFY(write(script, voiceSend ? "open library 1 within 20000\nset voiceList 2 within 600000\n"
                                    : "wait 1\nwait 600000\n"));
    QVERIFY(QFile::link(file, link));
    if (before == QLatin1String("ended")) {
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        QVERIFY(ended.waitForStarted(20000) && ended.waitForFinished(20000));
        QVERIFY(write(file + QStringLiteral(".lock"), QByteArray::number(ended.processId()) + '\n'));
    }
    const auto inodeOf = [](const QString& name) {
        struct stat status {};
        return ::lstat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const ino_t inodeBefore = inodeOf(file);
    RunningHost host;
    if (voiceSend) {
        QVERIFY(host.start(dir,
                           {QStringLiteral("--bundle"), QString::fromStdString(kBundle),
                            QStringLiteral("--project"), path, QStringLiteral("--script"), script,
                            QStringLiteral("--midi"), QStringLiteral("sim")},
                           {QStringLiteral("KT_SIM_MESSAGE_MS=300")}));
        // The send's first message has reached the instrument.
        QVERIFY2(host.waitForLine(QStringLiteral("script line 2: set: while a modal dialog of the "
                                                 "plug-in is up:")),
                 qPrintable(host.output));
    } else {
        QVERIFY(host.start(dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
                                 QStringLiteral("--project"), path, QStringLiteral("--script"),
                                 script}));
        QVERIFY2(host.waitForLine(QStringLiteral("script line 1: waited 1 ms")),
                 qPrintable(host.output));
    }
    // The running host holds the project.
    {
        QFile lock(file + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), QByteArray::number(host.process.processId()) + '\n');
    }
    // What the session must not write: another host's project, a copy, a person's file.
    const QString other = dir.filePath(QStringLiteral("other/user.kt5proj"));
    const QByteArray otherBytes("another project, not this session's");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    QVERIFY(write(other, otherBytes));
    // Written a minute ago: a recovery the end writes is newer than it also where the end comes
    // within the file system's clock tick.
    const auto writtenEarlier = [](const QString& name) {
        const timespec earlier[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), earlier, 0) == 0;
    };
    QVERIFY(writtenEarlier(other));
    const QString renamed = dir.filePath(QStringLiteral("renamed"));
    if (during == QLatin1String("removed")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (during == QLatin1String("renamed")) {
        QVERIFY(QDir().rename(folder, renamed));
    } else if (during == QLatin1String("swapped")) {
        QVERIFY(QDir().rename(folder, renamed));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(write(file, otherBytes) && writtenEarlier(file));
    } else if (during == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (during == QLatin1String("retargeted")) {
        QVERIFY(QFile::remove(link) && QFile::link(other, link));
    } else if (during == QLatin1String("linked")) {
        QVERIFY(QFile::remove(file) && QFile::link(other, file));
    }
    QCOMPARE(::kill(pid_t(host.process.processId()), signal), 0);
    const int exitCode = host.finish();
    const QString all = host.output + QStringLiteral("\n--- standard error\n") + host.errors;
    QVERIFY2(host.output.contains(QStringLiteral("\nscript: stopped\n")),
             qPrintable(all));
    QVERIFY2(!QFileInfo::exists(file + QStringLiteral(".lock")), qPrintable(all));
    const auto bytesOf = [](const QString& name) {
        QFile in(name);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    };
    const auto entriesOf = [](const QString& name) {
        return QDir(name).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                    | QDir::NoDotAndDotDot);
    };
    if (during != QLatin1String("linked"))
        QCOMPARE(bytesOf(other), otherBytes);
    if (voiceSend) {
        QVERIFY2(exitCode == 0, qPrintable(all));
        QVERIFY2(host.output.contains(QStringLiteral("\nscript line 2: set: stopped by an interrupt\n")),
                 qPrintable(all));
        QVERIFY2(host.output.contains(QStringLiteral("\nthe session is ending: the plug-in was told "
                                                     "that the application quits\n")),
                 qPrintable(all));
        // The send that ran stopped, and the voice went whole once, after the end was asked.
        const QString ending = host.output.section(
            QStringLiteral("\nthe session is ending: the plug-in was told that the application "
                           "quits\n"),
            1);
        const QString before = host.output.left(host.output.size() - ending.size());
        const QString whole = QStringLiteral("instrument: a voice stored whole in its edit buffer");
        QVERIFY2(!before.contains(whole) && ending.count(whole) == 1, qPrintable(all));
        QVERIFY2(ending.contains(QRegularExpression(
                     QStringLiteral("\ninstrument: at the end its edit buffer holds \"[^\"]*\", "
                                    "whole; "))),
                 qPrintable(all));
        QVERIFY2(host.output.contains(QRegularExpression(
                     QStringLiteral("\nproject saved: %1, [0-9]+ bytes\n")
                         .arg(QRegularExpression::escape(path)))),
                 qPrintable(all));
        QVERIFY2(host.output.endsWith(QStringLiteral("\nsession: OK\n")), qPrintable(all));
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("user.kt5proj")});
        return;
    }
    if (saved == QLatin1String("here") || saved == QLatin1String("moved")) {
        // Written anew, in the folder of the start, which holds nothing else.
        const QString left = saved == QLatin1String("moved") ? renamed : folder;
        // Where the file is: a link given as the name and retargeted since leads elsewhere.
        const QString place = saved == QLatin1String("moved")
            ? QStringLiteral("%1/user.kt5proj (its folder was moved from %2 during the session)")
                  .arg(renamed, folder)
            : during == QLatin1String("retargeted")
            ? QStringLiteral("%1 (the name %2 now leads elsewhere)").arg(file, path)
            : path;
        QVERIFY2(exitCode == 0, qPrintable(all));
        QVERIFY2(host.output.contains(QStringLiteral("\nproject saved: %1, %2 bytes\n")
                                          .arg(place)
                                          .arg(m_changedChunk.size())),
                 qPrintable(all));
        QVERIFY2(host.output.endsWith(QStringLiteral("\nsession: OK\n")), qPrintable(all));
        QCOMPARE(bytesOf(left + QStringLiteral("/user.kt5proj")), m_changedChunk);
        QVERIFY(inodeOf(left + QStringLiteral("/user.kt5proj")) != inodeBefore);
        QCOMPARE(entriesOf(left), QStringList{QStringLiteral("user.kt5proj")});
        if (during == QLatin1String("swapped"))
            QCOMPARE(bytesOf(file), otherBytes);
        return;
    }
    QVERIFY2(exitCode == 1, qPrintable(all));
    QVERIFY2(host.output.contains(QStringLiteral("\nerror: cannot save the project file %1: %2\n")
                                      .arg(path, QString(saved).replace(QStringLiteral("{folder}"),
                                                                        folder))),
             qPrintable(all));
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^project: %1 could not be written; the session's work is "
                                          "in (%2[^ ]+) \\(give it as --project to go on with "
                                          "it\\)$")
                               .arg(QRegularExpression::escape(path),
                                    QRegularExpression::escape(dir.filePath(
                                        QStringLiteral("data/kt5_7_host/recovery/user-")))),
                           QRegularExpression::MultilineOption)
            .match(host.errors);
    QVERIFY2(said.hasMatch(), qPrintable(all));
    QCOMPARE(bytesOf(said.captured(1)), m_changedChunk);
    QVERIFY2(host.output.contains(QStringLiteral("\nproject saved to a recovery file: %1, %2 bytes\n")
                                      .arg(said.captured(1))
                                      .arg(m_changedChunk.size())),
             qPrintable(all));
    // Every later start on the project names the recovery file and how to go on with it, or
    // remove it, whether or not it can open a session there; also once the project is newer.
    const auto nextStartSays = [&](const QString& age) {
        const ProgramRun next = runHostProgram(
            dir, {QStringLiteral("--bundle"), QStringLiteral(KT_TEST_BUNDLE_DIR),
                  QStringLiteral("--project"), path});
        QVERIFY2(next.output.contains(
                     QStringLiteral("\nproject: %1 is a recovery file of %2, %3: the work of a session"
                                    " that could not write it; to go on with it, end this session"
                                    " and copy it over %2, or give it as --project; once it is not"
                                    " needed, remove it\n")
                         .arg(said.captured(1), path, age)),
                 qPrintable(projectLinesOf(next)));
    };
    // The read-only project holds the bytes the session saved; never is the only copy of the
    // work called older, also once a new empty project was made at the name since.
    const QString same = QStringLiteral("with the same bytes as it");
    const QString savedSince = QStringLiteral("which was saved after it with other bytes (compare"
                                              " them before you copy one over the other)");
    nextStartSays(during == QLatin1String("read-only") ? same : QStringLiteral("newer than it"));
    if (during == QLatin1String("removed")) {
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(write(file, "a new project's bytes"));
    }
    const timespec later[2] = {{::time(nullptr) + 60, 0}, {::time(nullptr) + 60, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0) == 0);
    nextStartSays(during == QLatin1String("read-only") ? same : savedSince);
    if (during == QLatin1String("read-only")) {
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("user.kt5proj")});
        QCOMPARE(bytesOf(file), m_changedChunk);
    }
    if (during == QLatin1String("linked")) {
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("user.kt5proj")});
        QCOMPARE(QFileInfo(file).symLinkTarget(), other);
        QCOMPARE(bytesOf(other), otherBytes);
    }
}

// Without an X server, a modal dialog that a script step opens is closed once the step's limit
// has passed (through the script agent, as a window manager would); the step fails with its
// message and the session saves the project and ends cleanly. With a limit of 1 ms the step
// fails whether its input was taken (its dialog is closed at once) or still queued, which the
// machine's load decides: the input is then taken as the session ends, and a dialog it opens
// goes with the page or is closed by the agent's closer, kept until then; the session ends and
// saves either way.
void TestHostSession::programClosesAModalDialogThatHoldsAScriptStep_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("error");   // the failed step's line, a pattern
    // "waiting file": the host runs in a folder that holds a link to a file whose read waits
    // (/proc/kmsg; a FIFO where that may not be read), which the Open dialog lists. "settings":
    // the editor's settings file and Qt's own (which the file dialog reads and writes) are FIFOs,
    // which are left alone, each said once: neither the start nor the dialog waits on them.
    // "settings locks": FIFOs at the names of the lock files QSettings makes beside those files
    // as it writes them, left alone in the same way.
    QTest::addColumn<QString>("odd");
    const QString held = QStringLiteral("^script line 2: error: a modal dialog of the plug-in held "
                                        "the step past its limit of 2000 ms and was closed$");
    QTest::newRow("the store dialog opened") << "open dialogs 37 within 2000" << held << "";
    QTest::newRow("the voice list opened") << "open dialogs 17 within 2000" << held << "";
    QTest::newRow("the store dialog from the tool bar")
        << "click StoreButton within 2000" << held << "";
    QTest::newRow("the store dialog from an input at its limit")
        << "wait 1000\nclick StoreButton within 1"
        << "^script line 3: error: (a modal dialog of the plug-in held the step past its limit of "
           "1 ms and was closed|the editor did not take the input within 1 ms)$"
        << "";
    // Listed by names and kinds alone: nothing waits on the file's content, and the dialog
    // closes when the session ends.
    QTest::newRow("the Open dialog on a folder with a link to a file whose read would wait")
        << "click OpenButton within 2000" << held << "waiting file";
    QTest::newRow("the Open dialog with settings files that are FIFOs")
        << "click OpenButton within 2000" << held << "settings";
    QTest::newRow("the Open dialog with FIFOs at the settings files' lock names")
        << "click OpenButton within 2000" << held << "settings locks";
}

void TestHostSession::programClosesAModalDialogThatHoldsAScriptStep()
{
    QFETCH(QString, steps);
    QFETCH(QString, error);
    QFETCH(QString, odd);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("modal.script"));
    const QString project = dir.filePath(QStringLiteral("user.kt5proj"));
    {
        QFile out(script);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("open voiceedit within 20000\n" + steps.toLatin1() + "\nquit\n");
    }
    if (odd == QLatin1String("waiting file")) {
        QString waits = fileWhoseReadWaits();
        if (waits.isEmpty()) {
            waits = dir.filePath(QStringLiteral("fifo"));
            QVERIFY(::mkfifo(QFile::encodeName(waits).constData(), 0644) == 0);
        }
        QVERIFY(QFile::link(waits, dir.filePath(QStringLiteral("waits"))));
    }
    // As hostEnvironment() places them.
    const QStringList settingsFiles = {
        dir.filePath(QStringLiteral("config/kpeditor.quarn.com/KT5_7_PTE Quarn Editor.conf")),
        dir.filePath(QStringLiteral("config/QtProject.conf"))};
    const QString fifoAt = odd == QLatin1String("settings locks") ? QStringLiteral(".lock")
                                                                  : QString();
    if (odd.startsWith(QLatin1String("settings"))) {
        for (const QString& file : settingsFiles) {
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(::mkfifo(QFile::encodeName(file + fifoAt).constData(), 0644) == 0);
        }
    }
    // The dialogs start in the host's folder (no library file is open).
    const ProgramRun run = runHostProgram(
        dir, {QStringLiteral("--bundle"), QString::fromStdString(kBundle),
              QStringLiteral("--project"), project, QStringLiteral("--script"), script},
        {}, {}, dir.path());
    const QString& output = run.output;
    const QStringList lines = output.split(QLatin1Char('\n'));
    QVERIFY2(run.exitCode == 1, qPrintable(output));
    const QStringList failed = lines.filter(QRegularExpression(error));
    QVERIFY2(!failed.isEmpty(), qPrintable(output));
    // A step that a dialog held had that dialog closed.
    if (failed.first().contains(QLatin1String("held the step")))
        QVERIFY2(lines.contains(QStringLiteral("a modal dialog of the plug-in held the host: 1 "
                                               "modal window(s) of the plug-in asked to close, as "
                                               "a window manager does")),
                 qPrintable(output));
    QVERIFY2(lines.contains(QStringLiteral("script: FAILED")), qPrintable(output));
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^project saved: %1, [0-9]+ bytes$")
                                                  .arg(QRegularExpression::escape(project))))
                  .isEmpty(),
             qPrintable(output));
    QVERIFY2(lines.contains(QStringLiteral("unload: the plug-in library is unloaded")),
             qPrintable(output));
    if (odd.startsWith(QLatin1String("settings"))) {
        for (const QString& file : settingsFiles) {
            const QString cause = fifoAt.isEmpty()
                ? QStringLiteral("Is a named pipe (FIFO), not a regular file")
                : QStringLiteral("its lock file %1.lock is a named pipe (FIFO), not a regular file")
                      .arg(file);
            QCOMPARE(lines.filter(QStringLiteral("settings: %1 is left alone and not read: %2.")
                                      .arg(file, cause))
                         .size(),
                     1);
            QVERIFY(QFileInfo(file + fifoAt).exists() && !QFileInfo(file + fifoAt).isFile());
        }
    }
}

// A script's input whose parameter change the instrument refuses fails its step with the
// instrument's line (the fake instrument refuses every SysEx), and every message the host sent
// while the script ran is printed, those after the failed step as well.
void TestHostSession::scriptStepFailsOnARefusedChangeAndPrintsAllItSent_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("a knob turned") << "turn AmpVolumeNormal -3 within 8000";
    QTest::newRow("a value set") << "set cTextSliderArpTempoNormal 100 within 8000";
    QTest::newRow("a switch clicked") << "click PortaSwitchNormal within 8000";
}

void TestHostSession::scriptStepFailsOnARefusedChangeAndPrintsAllItSent()
{
    QFETCH(QString, step);
    const ScriptedSession run = runScriptedSession(
        "open voiceedit within 20000\n" + step.toStdString() + "\nquit\n",
        "instrument: parameter change refused");
    const QString all = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(!run.succeeded, qPrintable(all));
    // The step's first message is refused: a first session's change goes after the edit
    // buffer's dump (F0 43 0n), which the instrument refuses first.
    QVERIFY2(!run.lines.filter(QRegularExpression(QStringLiteral(
                 "^script line 2: error: instrument: parameter change refused: F0 43 [01][0-9A-F] "
                 "[0-9A-F ]+ F7$"))).isEmpty(),
             qPrintable(all));
    QVERIFY2(run.lines.contains(QStringLiteral("script: FAILED")), qPrintable(all));
    QVERIFY2(run.sentBefore >= 0 && *run.sent > run.sentBefore, qPrintable(all));
    QCOMPARE(run.lines.filter(QRegularExpression(QStringLiteral("^  MIDI out: "))).size(),
             *run.sent - run.sentBefore);
    QCOMPARE(run.lines.last(), QStringLiteral("session: FAILED: the script failed"));
}

// The MIDI of a bulk transfer that a step's modal dialog runs (the receiving dialog, whose
// request the fake instrument leaves unanswered, so that it waits until the step's limit closes
// it) is printed as it goes out, from inside the dialog's modal loop, below a line of the step
// that says so; before, only once the dialog had closed.
void TestHostSession::scriptPrintsTheMidiOfAModalDialogAsItComes()
{
    const ScriptedSession run =
        runScriptedSession("open voiceedit within 20000\nopen dialogs 4 within 4000\nquit\n", {});
    const QString all = run.lines.join(QLatin1Char('\n'));
    const qsizetype held = run.lines.indexOf(
        QStringLiteral("script line 2: open: while a modal dialog of the plug-in is up:"));
    QVERIFY2(held >= 0 && run.printedInAModalLoop.at(held), qPrintable(all));
    // The dialog's request for the edit buffer (an exact match of the whole line).
    const qsizetype request =
        run.lines.indexOf(QRegularExpression(QStringLiteral("  MIDI out: F0 43 20 7F 00 12 .*")));
    QVERIFY2(request > held && run.printedInAModalLoop.at(request), qPrintable(all));
    // Each message the host sent is printed once.
    QCOMPARE(run.lines.filter(QRegularExpression(QStringLiteral("^  MIDI out: "))).size(),
             *run.sent - run.sentBefore);
}

// A step's target is one widget: of two element windows, the control of the one last opened (the
// workspace's active window) is turned; with the voice edit window opened after both, neither
// decides and the step fails within its limit naming both; a name nothing has fails within the
// limit too. The fake instrument stores every change.
void TestHostSession::scriptStepFindsOneTargetOrFailsWithinItsLimit_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("result");   // the last step's line, a pattern
    const QString elements = "open element 1 within 20000\nopen element 2 within 20000\n";
    QTest::newRow("the active window's of two")
        << elements + "turn filterDial 1 within 8000"
        << "^script line 3: turn: CDial filterDial: value [0-9]+ -> [0-9]+$";
    QTest::newRow("two windows, neither active")
        << elements + "open voiceedit within 20000\nturn filterDial 1 within 1500"
        << "^script line 4: error: 2 visible widgets are named filterDial, none in the active "
           "dialog or window: CDial filterDial in .+ and CDial filterDial in .+ \\(waited 1500 "
           "ms for one\\)$";
    QTest::newRow("nothing of the name")
        << "open voiceedit within 20000\nclick NoSuchButton within 1500"
        << "^script line 2: error: nothing visible to click named NoSuchButton within 1500 ms$";
}

void TestHostSession::scriptStepFindsOneTargetOrFailsWithinItsLimit()
{
    QFETCH(QString, steps);
    QFETCH(QString, result);
    const ScriptedSession run = runScriptedSession(steps.toStdString() + "\nquit\n",
                                                   "instrument: parameter change stored");
    const QString all = run.lines.join(QLatin1Char('\n'));
    QVERIFY2(!run.lines.filter(QRegularExpression(result)).isEmpty(), qPrintable(all));
}

// A modal dialog that comes up after the script has ended (here the store dialog, opened through
// the agent from the plug-in's event processing, as an input still queued when a step failed
// would open it) and holds the host past a wait's limit is closed through the script's agent
// without an X server: the agent and its closer stay until the session ends.
void TestHostSession::sessionClosesADialogThatComesUpAfterTheScript()
{
    struct Opening {
        const KtHost::ScriptAgent* agent = nullptr;
        bool returned = false;
        std::string report;
    } opening;
    const ScriptedSession run =
        runScriptedSession("open voiceedit within 20000\nquit\n", {}, [&opening] {
            // The script's own agent, still loaded.
            void* library = dlopen(KT_SCRIPT_AGENT, RTLD_NOW | RTLD_NOLOAD);
            QVERIFY(library);
            const auto entry = reinterpret_cast<KtHost::ScriptAgentEntry>(
                dlsym(library, KtHost::kScriptAgentEntryName));
            opening.agent = entry ? entry() : nullptr;
            dlclose(library);
            QVERIFY(opening.agent);
            opening.agent->deliver(
                [](void* data) {
                    auto& opening = *static_cast<Opening*>(data);
                    opening.agent->open(DialogsModule::kGuidText, DialogsModule::kStoreDialogEditor,
                                        0, 0, false, 0, 0, &opening.report);
                    opening.returned = true;
                },
                &opening);
            KtHost::runMainLoopUntil([&opening] { return opening.returned; },
                                     std::chrono::milliseconds(1000));
        });
    const QString all = run.lines.join(QLatin1Char('\n'));
    // The dialog, a run-once editor, ran its modal loop until it was closed.
    QVERIFY2(opening.returned, qPrintable(all));
    QVERIFY2(run.succeeded, qPrintable(all));
    const qsizetype closed = run.lines.indexOf(QStringLiteral(
        "a modal dialog of the plug-in held the host: 1 modal window(s) of the plug-in asked to "
        "close, as a window manager does"));
    QVERIFY2(closed > run.lines.indexOf(QStringLiteral("script: done")), qPrintable(all));
    QCOMPARE(run.lines.last(), QStringLiteral("session: OK"));
}

void TestHostSession::hostThreadsCallWhileTheMainLoopRuns()
{
    PlugIn plugIn;
    {
        Instance instance(plugIn.loader);
        QCOMPARE(instance.connect(), HRESULT(0));
        QCOMPARE(instance.load(m_loadedChunk), HRESULT(0));
        // Two host threads at once, one saving, one loading (which refreshes the document on
        // the GUI thread), while the main thread runs the loop.
        std::atomic<int> failures{0};
        std::atomic<int> running{2};
        std::thread saver([&] {
            for (int i = 0; i < 10; ++i) {
                auto* stream = new KtHost::CHostStream;
                if (instance.persistence->Save(stream, false) != 0
                    || toBytes(stream->bytes()) != m_loadedChunk)
                    ++failures;
                stream->Release();
            }
            --running;
        });
        std::thread loader([&] {
            for (int i = 0; i < 10; ++i) {
                auto* stream = new KtHost::CHostStream(toVector(m_loadedChunk));
                if (instance.persistence->Load(stream) != 0
                    || stream->position() != size_t(m_loadedChunk.size()))
                    ++failures;
                stream->Release();
            }
            --running;
        });
        QVERIFY(KtHost::runMainLoopUntil([&] { return running.load() == 0; },
                                         std::chrono::milliseconds(60000)));
        saver.join();
        loader.join();
        QCOMPARE(failures.load(), 0);
    }
    QVERIFY(plugIn.unload());
}

void TestHostSession::finalReleaseFromAHostThreadThenTheLibraryUnloadsCleanly()
{
    const int threadsBefore = threadCount();
    // Twice: a host loads the library again after unloading it.
    for (int round = 0; round < 2; ++round) {
        PlugIn plugIn;
        Instance instance(plugIn.loader);
        QVERIFY(plugIn.loader.loaded());
        QCOMPARE(instance.connect(), HRESULT(0));
        QCOMPARE(instance.save(), m_defaultChunk);
        QCOMPARE(instance.disconnect(), HRESULT(0));
        QCOMPARE(instance.release(), ULONG(0));
        QVERIFY(plugIn.unload());
        QVERIFY(!plugIn.loader.loaded());
        // Unloaded, but still mapped: Qt may hold pointers into it.
        QVERIFY(shellLibraryMapped());
        QCOMPARE(threadCount(), threadsBefore);
    }
}

// Types of the host's own, registered between two loads of the plug-in as a host that goes on
// using Qt does.
struct HostValueA {
    int value = 0;
};
struct HostValueB {
    int value = 0;
};
struct HostValueC {
    int value = 0;
};

// A host that unloads the plug-in and loads it again in one process, three times, using Qt
// (registering types of its own) in between: every load opens the voice edit window, whose form
// sets enum properties of Qt's widgets (Qt::FocusPolicy among them) from the add-on's values,
// and neither the form nor Qt warns. Qt's type registry keeps the description of a type from
// the library that used it first, and Qt's widgets keep the id; no type the plug-in's libraries
// described may be forgotten and its id given to another. After each unload the host looks up
// the ids Qt's widgets hold for those enum types: the description under each is read (it lies
// in the plug-in's library, which must still be mapped) and names that type, not the host's.
void TestHostSession::plugInLoadedAgainBuildsItsWindowsWithoutAWarning()
{
    // Every warning fails but the offscreen platform's own note on a window with a fixed size
    // (the voice edit window), which says nothing of the plug-in.
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!This plugin does not support propagateSizeHints\\(\\)$)")));
    const std::function<int()> hostTypes[] = {
        [] { return qRegisterMetaType<HostValueA>(); },
        [] { return qRegisterMetaType<HostValueB>(); },
        [] { return qRegisterMetaType<HostValueC>(); },
    };
    for (const auto& hostType : hostTypes) {
        const ScriptedSession run = runScriptedSession("open voiceedit within 20000\nquit\n", {});
        const QString all = run.lines.join(QLatin1Char('\n'));
        QVERIFY2(run.succeeded, qPrintable(all));
        QVERIFY2(run.lines.contains(QStringLiteral("script line 1: open: the voice edit window is shown")),
                 qPrintable(all));
        QVERIFY2(run.lines.contains(kUnloaded), qPrintable(all));
        const int hostId = hostType();
        QVERIFY(hostId >= QMetaType::User);
        // Asked only now, once the plug-in has gone: Qt's widgets took their ids from the
        // plug-in's registration. A value of the host's type must not pass for one of Qt's.
        for (const QMetaType& type : enumTypesOfQtsWidgetsSetByTheForm()) {
            QCOMPARE(QByteArray(QMetaType(type.id()).name()), QByteArray(type.name()));
            QVERIFY2(hostId != type.id(), type.name());
        }
    }
}

// The session with MIDI: the chosen backend opened (ALSA falls back to the simulator where the
// machine has no sequencer), the host's output given to HXConnect, the plug-in's event filter
// asked for and released again before HXDisconnect, the simulator's library unloaded.
void TestHostSession::sessionConnectsThePlugInToItsMidiBackend_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("said");
    const QString folder = QString::fromStdString(kBundle) + QStringLiteral("/Contents/KPEDITOR/KT5_7");
    const QString simulator = QStringLiteral("MIDI: simulated instrument (definition set %1)").arg(folder);
    QTest::newRow("sim") << QStringLiteral("sim") << QStringList{simulator};
    if (!QFile::exists(QStringLiteral("/dev/snd/seq")))
        QTest::newRow("alsa without a sequencer")
            << QStringLiteral("alsa:20:0")
            << QStringList{QStringLiteral("MIDI: ALSA: no sequencer on this machine (/dev/snd/seq is missing)"),
                           QStringLiteral("MIDI: the simulated instrument is used instead"), simulator};
}

void TestHostSession::sessionConnectsThePlugInToItsMidiBackend()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, said);
    TInstalledBundle installation;
    KtHost::CHostSession::Options options;
    options.bundleFolder = kBundle;
    options.settle = std::chrono::milliseconds(0);
    options.midi = choice.toStdString();
    options.simulatorModule = KT_SIMULATOR_MODULE;
    options.definitionFolder = kBundle + "/Contents/KPEDITOR/KT5_7";
    QStringList lines;
    bool succeeded = false;
    {
        KtHost::CHostSession session(options, [&](const std::string& line) {
            lines << QString::fromStdString(line);
        });
        succeeded = session.run();
    }
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(succeeded, qPrintable(all));
    QVERIFY(lines.contains(kUnloaded));
    QCOMPARE(lines.mid(lines.indexOf(said.first()), said.size()), said);
    QVERIFY2(lines.contains(QStringLiteral("QueryInterface(IHXEventFilter): 0x00000000")), qPrintable(all));
    // The counts depend on what the plug-in sends; the report is there.
    QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral(
                 "^MIDI: \\d+ messages sent, \\d+ refused; \\d+ received, \\d+ taken by the plug-in, \\d+ dropped$"))).isEmpty(),
             qPrintable(all));
    QCOMPARE(lines.last(), QStringLiteral("session: OK"));
}

// The page as the host shows it: made through the factory, handed the component, activated and
// shown from host threads, then deactivated and released before the project is saved. Without
// an X server (these tests run offscreen) the page makes a window of its own.
void TestHostSession::sessionShowsThePropertyPage_data()
{
    QTest::addColumn<bool>("showPage");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("shown") << true
        << QStringList{"QueryInterface(IPropertyPage): 0x00000000",
                       "IPropertyPage::SetObjects from a host thread: 0x00000000",
                       "IPropertyPage::GetPageInfo: 0x00000000, \"KT5/KT7 (Voice)\", 996 x 716",
                       "window: none (the plug-in does not draw on an X server); the page makes a"
                       " window of its own",
                       "IPropertyPage::Activate from a host thread: 0x00000000",
                       "IPropertyPage::Show(1) from a host thread: 0x00000000",
                       "the session is ending: the plug-in was told that the application quits",
                       "IPropertyPage::Deactivate from a host thread: 0x00000000"};
    QTest::newRow("not shown") << false << QStringList();
}

void TestHostSession::sessionShowsThePropertyPage()
{
    QFETCH(bool, showPage);
    QFETCH(QStringList, said);
    TInstalledBundle installation;
    QTemporaryDir dir;
    KtHost::CHostSession::Options options;
    options.bundleFolder = kBundle;
    options.projectPath = dir.filePath(QStringLiteral("page.kt5proj")).toStdString();
    options.settle = std::chrono::milliseconds(0);
    options.showPage = showPage;
    QStringList lines;
    bool succeeded = false;
    {
        KtHost::CHostSession session(options, [&](const std::string& line) {
            lines << QString::fromStdString(line);
        });
        succeeded = session.run();
        QVERIFY(!session.page());
        QVERIFY(!session.window());
    }
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY2(succeeded, qPrintable(all));
    QVERIFY(lines.contains(kUnloaded));
    if (showPage) {
        QCOMPARE(lines.mid(lines.indexOf(said.first()), said.size()), said);
        // The page goes before the project is saved and the plug-in disconnected.
        const int released = lines.indexOf(QRegularExpression(
            QStringLiteral("^final Release of the property page from a host thread: .*")));
        QVERIFY2(released > lines.indexOf(said.last()), qPrintable(all));
        QVERIFY2(released < lines.indexOf(QRegularExpression(QStringLiteral("^project saved: .*"))),
                 qPrintable(all));
    } else {
        QVERIFY2(lines.filter(QStringLiteral("IPropertyPage")).isEmpty(), qPrintable(all));
    }
    QCOMPARE(lines.last(), QStringLiteral("session: OK"));
}

// Total recall as the host runs it: no project, so the session names the backend's only ports
// to the plug-in; the features come from the plug-in, HXRecall from a host thread, the host's
// progress handler prints the progress and the result. The recall's waits run at a tenth.
void TestHostSession::sessionRecallsThroughThePlugIn_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QStringList>("said");
    // The MIDI the host carried: every reply of the instrument taken by the plug-in.
    QTest::addColumn<QString>("traffic");
    QTest::newRow("the simulated instrument sends its banks")
        << false << QStringLiteral("input KT5/KT7 simulator out, output KT5/KT7 simulator in")
        << QStringList{QStringLiteral("recall: 100 of 100, Completed download of All"),
                       QStringLiteral("IHXServices::HXRecall(download, All) from a host thread: 0x00000000"),
                       QStringLiteral("recall result: 0x00000000")}
        << QStringLiteral("^MIDI: 291 messages sent, 0 refused; 8535 received, 8535 taken by the "
                          "plug-in, 0 dropped$");
    QTest::newRow("a silent instrument")
        << true << QStringLiteral("input In A, output Out A")
        << QStringList{QStringLiteral("recall completed: 0x000005B4"),
                       QStringLiteral("IHXServices::HXRecall(download, All) from a host thread: 0x00000000"),
                       QStringLiteral("recall result: 0x000005B4 (failed)")}
        << QStringLiteral("^MIDI: [1-9]\\d* messages sent, 0 refused; 0 received, 0 taken by the "
                          "plug-in, 0 dropped$");
}

void TestHostSession::sessionRecallsThroughThePlugIn()
{
    QFETCH(bool, silent);
    QFETCH(QString, ports);
    QFETCH(QStringList, said);
    QFETCH(QString, traffic);
    TInstalledBundle installation;
    qputenv("KT_RECALL_TIME_SCALE", "0.1");
    KtHost::CHostSession::Options options;
    options.bundleFolder = kBundle;
    options.settle = std::chrono::milliseconds(0);
    options.midi = "sim";
    options.simulatorModule = KT_SIMULATOR_MODULE;
    options.definitionFolder = kBundle + "/Contents/KPEDITOR/KT5_7";
    options.recall = "download:All";
    if (silent) {
        options.openBackend = [] {
            auto backend = std::make_unique<FakeBackend>();
            backend->removeInput(12);
            backend->removeOutput(22);
            return std::unique_ptr<KtHost::CPortBackend>(std::move(backend));
        };
    }
    QStringList lines;
    bool succeeded = false;
    std::optional<HRESULT> result;
    {
        KtHost::CHostSession session(options, [&](const std::string& line) {
            lines << QString::fromStdString(line);
        });
        succeeded = session.run();
        result = session.recallResult();
    }
    qunsetenv("KT_RECALL_TIME_SCALE");
    const QString all = lines.join(QLatin1Char('\n'));
    QVERIFY(lines.contains(kUnloaded));
    QVERIFY2(lines.contains(QStringLiteral(
                 "IPersistStream::Load of the port choice from a host thread, before HXConnect: "
                 "0x00000000, ")
                 + ports),
             qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("ports chosen: the plug-in read the 280 bytes naming them")),
             qPrintable(all));
    QVERIFY2(lines.contains(QStringLiteral("IHXServices::HXRecallFeatureSet: 0x00000000, All, "
                                           "Current, Normal User 1, Normal User 2, Drum User")),
             qPrintable(all));
    const qsizetype completed = lines.indexOf(said.first());
    QVERIFY2(completed > 0, qPrintable(all));
    QCOMPARE(lines.mid(completed, said.size()), said);
    QVERIFY2(!lines.filter(QRegularExpression(traffic)).isEmpty(), qPrintable(all));
    QVERIFY(result.has_value());
    QCOMPARE(*result, silent ? HRESULT(1460) : HRESULT(0));
    QCOMPARE(succeeded, !silent);
    QCOMPARE(lines.last(), silent ? QStringLiteral("session: FAILED: recall result: 0x000005B4 (failed)")
                                  : QStringLiteral("session: OK"));
}

QTEST_APPLESS_MAIN(TestHostSession)
#include "tst_hostsession.moc"
