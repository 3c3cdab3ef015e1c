// Total recall against the simulated instrument: the features the definition set gives, downloads
// and uploads with their progress and end for the host's handler, the identity check, the
// receive time-out and receive errors, "All", a mask that finds nothing, cancelling, missing
// ports; and a stress run of host threads, the MIDI input thread and the GUI thread together
// (run it under ThreadSanitizer too). The recall's time-outs run shorter.

#include "appserver.h"
#include "bulk.h"
#include "consolerig.h"
#include "hostinterfaces.h"
#include "memapilocker.h"
#include "pluginboardblk.h"
#include "prmctrl.h"
#include "recallfeature.h"
#include "recalllogic.h"
#include "siminstrument.h"
#include "synthmemory.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Time-outs at a tenth: the instrument's answers come well within them. Tests of the time-outs
// themselves run them at a hundredth.
constexpr double kTimeScale = 0.1;
constexpr double kShortTimeScale = 0.01;
// Generous bound for a recall to end; nothing is asserted about how long it takes.
constexpr int kEndMs = 60000;

constexpr unsigned kCurrent = 1, kNormalUser1 = 2, kNormalUser2 = 4, kDrumUser = 8;

// Runs the GUI thread's event loop until `done` holds or `ms` passed; true when it holds. A real
// event loop, so that the recall's timers run back to back as in the host.
template <typename Condition>
bool runUntil(Condition done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (done())
        return true;
    poll.start(2);
    deadline.start(ms);
    loop.exec();
    return done();
}

// The host's progress handler: records every call, from whatever thread it comes.
class FakeProgressHandler : public IHXClientProgressHandler {
public:
    struct Progress {
        ULONG current;
        QString text;
        bool operator==(const Progress&) const = default;
    };

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return KtResult::NoInterface;
    }
    ULONG AddRef() override { return ULONG(++references); }
    ULONG Release() override { return ULONG(--references); }
    HRESULT HXProgress(ULONG, ULONG current, ULONG total, const char16_t* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_totals.append(total);
        m_progress.append({current, QString::fromUtf16(text)});
        return KtResult::Ok;
    }
    HRESULT HXCompleted(ULONG, HRESULT result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results.append(result);
        return KtResult::Ok;
    }

    QList<Progress> progress() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progress;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Progress& p : progress())
            out << p.text;
        return out;
    }
    QList<HRESULT> results() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    QList<ULONG> totals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_totals;
    }

    std::atomic<int> references{1};

private:
    mutable std::mutex m_mutex;
    QList<Progress> m_progress;
    QList<HRESULT> m_results;
    QList<ULONG> m_totals;
};

// The MIDI input thread: the instrument's replies go to the console from here.
class MidiInputThread {
public:
    explicit MidiInputThread(IMemAPI* console) : m_console(console), m_thread([this] { run(); }) {}
    ~MidiInputThread() { stop(); }

    void deliver(const QByteArray& message)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(message);
        }
        m_wake.notify_one();
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        for (;;) {
            QByteArray message;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
                if (m_stopping)
                    return;
                message = m_queue.front();
                m_queue.pop_front();
            }
            // The port hands SysEx on without its leading F0.
            m_console->MAPI_readMIDIFromPort(0, message.constData() + 1,
                                             int(message.size()) - 1, true, false);
        }
    }

    IMemAPI* m_console;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

// What the document object was told at the end of a recall, from whatever thread.
class CompletionRecorder : public QObject {
    Q_OBJECT
public:
    struct End {
        bool upload, other, current;
        bool operator==(const End&) const = default;
    };
    QList<End> ends() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ends;
    }
public Q_SLOTS:
    void record(bool upload, bool other, bool current)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ends.append({upload, other, current});
    }

private:
    mutable std::mutex m_mutex;
    QList<End> m_ends;
};

// A console on the installed definition set, its port pair wired to the simulated instrument
// whose replies come back on a MIDI input thread.
struct RecallRig {
    ConsoleRig rig;
    SimInstrument sim;
    SimPort port{sim};
    std::unique_ptr<MidiInputThread> input;
    CompletionRecorder ends;

    explicit RecallRig(const std::function<void(const TInstalledBundle&)>& editSet = {})
        : rig(ConsoleRig::Set::Installed, editSet)
    {
        if (!sim.Load(rig.bundle.folder))
            qFatal("the simulated instrument cannot read the set: %s", qPrintable(sim.Error()));
        input = std::make_unique<MidiInputThread>(rig.api());
        sim.SetOutput([this](const QByteArray& reply) { input->deliver(reply); });
        rig.prefs.values[516] = 0; // send as fast as the timers go
        rig.console->MAPI_associate(&port, &rig.prefs, 0, nullptr);
        logic()->setTimeScale(kTimeScale);
        // Receive progress is reported at every request, not every 500 ms: a download that
        // goes on re-arms the receive time-out however slowly the machine runs.
        auto now = std::make_shared<std::atomic<qint64>>(0);
        memory().bankController()->Bulk()->SetClock([now] { return now->fetch_add(1000) + 1000; });
        QObject::connect(logic(), SIGNAL(recallComplete(bool, bool, bool)), &ends,
                         SLOT(record(bool, bool, bool)), Qt::DirectConnection);
    }
    ~RecallRig()
    {
        rig.console->MAPI_cancelRecall();
        input->stop();
        rig.console->MAPI_associate(&rig.port, &rig.prefs, 0, nullptr);
    }

    RecallLogic* logic() const { return rig.console->recallLogic(); }
    IMemAPI* api() const { return rig.api(); }
    CSynthMemory& memory() const { return *rig.console->synthMemory(); }
    QList<QByteArray> sent()
    {
        TMemAPILocker lock(rig.api());
        return port.messages;
    }
    // Starts a recall on the GUI thread (it returns at once) and processes events until it ends.
    long recallHere(bool upload, unsigned mask, FakeProgressHandler* handler)
    {
        const long result = api()->MAPI_totalRecall(nullptr, upload, mask, handler, nullptr);
        if (!runUntil([this] { return !logic()->isRunning(); }, kEndMs))
            qWarning("the recall did not end");
        return result;
    }
    // Starts a recall on a host thread, which waits for its end while the GUI thread runs.
    long recallFromHostThread(bool upload, unsigned mask, FakeProgressHandler* handler,
                              long* error)
    {
        std::atomic<bool> finished{false};
        long result = 0;
        std::thread host([&] {
            result = api()->MAPI_totalRecall(nullptr, upload, mask, handler, error);
            finished = true;
        });
        if (!runUntil([&] { return finished.load(); }, kEndMs)) {
            qWarning("the host thread was not released; cancelling");
            api()->MAPI_cancelRecall();
        }
        host.join();
        return result;
    }
    QByteArray consoleVoice(int category, int voice) const
    {
        TMemAPILocker lock(rig.api());
        int size = 0;
        const unsigned char* bytes = memory().controller()->GetVoiceMem(short(category),
                                                                        short(voice), &size);
        return bytes ? QByteArray(reinterpret_cast<const char*>(bytes), size) : QByteArray();
    }
    void setConsoleVoice(int category, int voice, const QByteArray& data) const
    {
        TMemAPILocker lock(rig.api());
        int size = 0;
        unsigned char* bytes = memory().controller()->GetVoiceMem(short(category), short(voice),
                                                                  &size);
        QVERIFY(bytes && size == data.size());
        std::copy(data.cbegin(), data.cend(), bytes);
    }
};

QByteArray pattern(qsizetype size, int seed)
{
    QByteArray data(size, 0);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed) & 0x7F);
    return data;
}

} // namespace

class TestRecallLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CAppServer::Instance(); }

    // ---- what the definition set gives recall
    void featureSetOffersAllAndTheTable();
    void tableFeaturesFindTheirSendAndRequestLists_data();
    void tableFeaturesFindTheirSendAndRequestLists();
    void definitionFramesMultipleBulkSends();

    // ---- downloads and uploads
    void downloadBringsTheInstrumentsStateIn_data();
    void downloadBringsTheInstrumentsStateIn();
    void uploadChecksIdentityThenSends_data();
    void uploadChecksIdentityThenSends();
    void allStandsForEveryTableFeature();

    // ---- failures
    void failedDownloadEndsWithCodeForTheHost_data();
    void failedDownloadEndsWithCodeForTheHost();
    void maskThatFindsNothingReportsFailure();
    void uploadOfAVoiceCutShortReportsFailure();
    void missingPortsAreReported();
    void cancellingReleasesTheHostThread();
    void cancelBeforeAnythingStartedTellsTheDocumentNothing();
    void cancelsFromAHostThreadPostOnlyForWhatRuns_data();
    void cancelsFromAHostThreadPostOnlyForWhatRuns();

    // ---- threads
    void stressRecallsCancelsAndRepliesTogether();
};

// ---------------------------------------------------------------------------------------------
// What the definition set gives recall

void TestRecallLogic::featureSetOffersAllAndTheTable()
{
    ConsoleRig rig;
    unsigned long first = 0, third = 7, preferred = 0;
    unsigned short* names = nullptr;
    bool flag = true;
    QCOMPARE(rig.api()->MAPI_recallFeatureSet(&first, &names, &third, &flag, &preferred), 0);
    QVERIFY(names);
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(names)),
             QStringLiteral("All;Current;Normal User 1;Normal User 2;Drum User"));
    std::free(names);
    QCOMPARE(first, 0xFFFFFFFFul);
    QCOMPARE(third, 0ul);
    QCOMPARE(flag, false);
    QCOMPARE(preferred, 1ul);
    QCOMPARE(rig.api()->MAPI_recallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

void TestRecallLogic::tableFeaturesFindTheirSendAndRequestLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bank");
    QTest::newRow("Normal User 1") << "Normal User 1" << 0;
    QTest::newRow("Normal User 2") << "Normal User 2" << 1;
    QTest::newRow("Drum User") << "Drum User" << 2;
}

void TestRecallLogic::tableFeaturesFindTheirSendAndRequestLists()
{
    QFETCH(QString, name);
    QFETCH(int, bank);
    ConsoleRig rig;
    QVERIFY(rig.console->recallLogic()->find_feature("Current"));
    auto* feature = dynamic_cast<recall_voice_bank*>(
        rig.console->recallLogic()->find_feature(name.toLatin1().constData()));
    QVERIFY(feature);
    QCOMPARE(feature->bank(), bank);
    QString send, request;
    QVERIFY(rig.console->synthMemory()->GetVoiceBulkSendName(bank, send));
    QVERIFY(rig.console->synthMemory()->GetVoiceBulkReceiveName(bank, request));
    QCOMPARE(send, name);
    QCOMPARE(request, name);
}

// The instrument keeps a multiple-bulk send apart from single banks by its storage frame.
void TestRecallLogic::definitionFramesMultipleBulkSends()
{
    ConsoleRig rig;
    SimInstrument sim;
    QVERIFY2(sim.Load(rig.bundle.folder), qPrintable(sim.Error()));
    const QList<SimMemoryMap::Storage>& frames = sim.Map().StorageFrames();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().category, 0);
    QCOMPARE(frames.first().header, QByteArray::fromHex("0E7F00"));
    QCOMPARE(frames.first().footer, QByteArray::fromHex("0F7F00"));
}

// ---------------------------------------------------------------------------------------------
// Downloads and uploads

void TestRecallLogic::downloadBringsTheInstrumentsStateIn_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QString>("completion");
    QTest::addColumn<bool>("other");
    QTest::addColumn<bool>("current");
    QTest::newRow("edit buffer") << kCurrent << "Completed download of Current" << false << true;
    QTest::newRow("first bank") << kNormalUser1 << "Completed download of Normal User 1" << true
                                << false;
    QTest::newRow("edit buffer and bank")
        << (kCurrent | kNormalUser1) << "Completed download of Current, Normal User 1" << true
        << true;
}

void TestRecallLogic::downloadBringsTheInstrumentsStateIn()
{
    QFETCH(unsigned, mask);
    QFETCH(QString, completion);
    QFETCH(bool, other);
    QFETCH(bool, current);
    RecallRig r;
    // The instrument's last voice of the first bank and its edit buffer's voice name differ
    // from the console's.
    const QByteArray voice = pattern(r.sim.VoiceData(0, 127).size(), 3);
    QVERIFY(r.sim.SetVoiceData(0, 127, voice));
    QByteArray name = r.sim.EditBlock(0, QByteArray::fromHex("407000"));
    QVERIFY(!name.isEmpty());
    name[0] = 'Z';
    QVERIFY(r.sim.SetEditBlock(0, QByteArray::fromHex("407000"), name));

    QObject* document = r.api()->MAPI_qself();
    QSignalSpy libraryModified(document, SIGNAL(voiceLibraryModified()));
    QSignalSpy editBufferLoaded(document, SIGNAL(editBufferLoaded(short, short)));
    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(false, mask, &handler), 0);

    QVERIFY(!r.logic()->isRunning());
    // The document object learned what came in.
    QVERIFY(runUntil([&] { return libraryModified.size() + editBufferLoaded.size() > 0; },
                     kEndMs));
    QCOMPARE(libraryModified.isEmpty(), !other);
    QCOMPARE(editBufferLoaded.isEmpty(), !current);
    QCOMPARE(handler.progress().last().current, 100u);
    QCOMPARE(handler.progress().last().text, completion);
    QVERIFY(handler.results().isEmpty());
    QVERIFY(handler.totals().count(100) == handler.totals().size());
    QCOMPARE(r.ends.ends(), (QList<CompletionRecorder::End>{{false, other, current}}));
    QCOMPARE(handler.references.load(), 1);
    QCOMPARE(r.logic()->lastResult(), 0);
    if (current)
        QCOMPARE(r.api()->MAPI_getIndParam(0x40, 0, 0x70, false, nullptr), int('Z'));
    if (other) {
        QCOMPARE(r.consoleVoice(0, 127), voice);
        QVERIFY(handler.texts().contains(QStringLiteral("Downloading Normal User 1")));
    }
}

void TestRecallLogic::uploadChecksIdentityThenSends_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<int>("identity"); // 0 answers, 1 silent, 2 another instrument family
    QTest::addColumn<QString>("completion");
    QTest::addColumn<int>("frames");
    QTest::newRow("edit buffer")
        << kCurrent << 0 << "Completed upload of Current" << 0;
    QTest::newRow("two banks in one frame")
        << (kNormalUser1 | kNormalUser2) << 0
        << "Completed upload of Normal User 1, Normal User 2" << 1;
    // Without an answer of this instrument the upload goes ahead at a slower pace.
    QTest::newRow("edit buffer, silent instrument")
        << kCurrent << 1 << "Completed upload of Current" << 0;
    QTest::newRow("edit buffer, another family")
        << kCurrent << 2 << "Completed upload of Current" << 0;
}

void TestRecallLogic::uploadChecksIdentityThenSends()
{
    QFETCH(unsigned, mask);
    QFETCH(int, identity);
    QFETCH(QString, completion);
    QFETCH(int, frames);
    RecallRig r;
    if (identity == 1)
        r.sim.SetFault(SimInstrument::Fault::Silence);
    else if (identity == 2)
        r.sim.SetFamilyCode(0x35);
    const QByteArray first = pattern(r.consoleVoice(0, 5).size(), 11);
    const QByteArray second = pattern(r.consoleVoice(1, 9).size(), 12);
    r.setConsoleVoice(0, 5, first);
    r.setConsoleVoice(1, 9, second);
    {
        TMemAPILocker lock(r.api());
        r.api()->MAPI_setIndParam(0x40, 0, 0x70, 'Q', 0, IMemAPI::ePostNothing);
        r.port.messages.clear(); // the edit went out as a parameter change
    }

    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(true, mask, &handler), 0);

    QCOMPARE(handler.progress().last().current, 100u);
    QCOMPARE(handler.progress().last().text, completion);
    QVERIFY(handler.results().isEmpty());
    QCOMPARE(r.ends.ends(), (QList<CompletionRecorder::End>{{true, false, false}}));
    // The identity request for device 0 goes out first.
    const QList<QByteArray> sent = r.sent();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), QByteArray::fromHex("f07e000601f7"));
    QCOMPARE(r.sim.ClosedStorageFrames(), frames);
    QCOMPARE(r.sim.OpenStorage(), -1);
    if (mask & kCurrent)
        QCOMPARE(r.sim.EditBlock(0, QByteArray::fromHex("407000")).at(0), 'Q');
    if (mask & kNormalUser1) {
        QCOMPARE(r.sim.VoiceData(0, 5), first);
        QCOMPARE(r.sim.VoiceData(1, 9), second);
        QVERIFY(handler.texts().contains(QStringLiteral("Uploading Normal User 1")));
    }
    for (const SimInstrument::Traffic& entry : r.sim.TrafficRecord()) {
        if (entry.direction == SimInstrument::Direction::In)
            QVERIFY2(entry.accepted, entry.bytes.toHex().constData());
    }
}

// "All" (mask 0) runs every feature of the table: the edit buffer, then the three banks in one
// multiple-bulk send.
void TestRecallLogic::allStandsForEveryTableFeature()
{
    RecallRig r;
    const QByteArray drum = pattern(r.consoleVoice(2, 31).size(), 5);
    r.setConsoleVoice(2, 31, drum);
    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(true, 0, &handler), 0);

    QCOMPARE(handler.progress().last(), (FakeProgressHandler::Progress{100, "Completed upload of All"}));
    const QStringList texts = handler.texts();
    QVERIFY(texts.contains(QStringLiteral("Uploading Current")));
    QVERIFY(texts.contains(QStringLiteral("Uploading Normal User 1")));
    QCOMPARE(r.sim.ClosedStorageFrames(), 1);
    QCOMPARE(r.sim.VoiceData(2, 31), drum);
    QCOMPARE(r.ends.ends(), (QList<CompletionRecorder::End>{{true, false, false}}));

    // The download of everything brings the banks back.
    FakeProgressHandler down;
    QCOMPARE(r.recallHere(false, 0, &down), 0);
    QCOMPARE(down.progress().last(), (FakeProgressHandler::Progress{100, "Completed download of All"}));
    QCOMPARE(r.consoleVoice(2, 31), drum);
    QCOMPARE(r.ends.ends().last(), (CompletionRecorder::End{false, true, true}));
}

// ---------------------------------------------------------------------------------------------
// Failures

void TestRecallLogic::failedDownloadEndsWithCodeForTheHost_data()
{
    QTest::addColumn<int>("fault"); // -1: another device, else a SimInstrument::Fault
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("current");
    QTest::newRow("silent, edit buffer") << int(SimInstrument::Fault::Silence) << kCurrent
                                         << "Receiving timed out!" << 1460 << true;
    QTest::newRow("silent, bank") << int(SimInstrument::Fault::Silence) << kDrumUser
                                  << "Receiving timed out!" << 1460 << false;
    QTest::newRow("another device") << -1 << kNormalUser2 << "Receiving timed out!" << 1460
                                    << false;
    QTest::newRow("checksum") << int(SimInstrument::Fault::WrongChecksum) << kNormalUser1
                              << "Bulk Data Checksum Error!" << int(0x80000008u) << false;
    QTest::newRow("byte count") << int(SimInstrument::Fault::WrongByteCount) << kNormalUser1
                                << "Bulk Data Byte Count Error!" << int(0x80000008u) << false;
}

// The host thread that asked is released with the code; the document learns what was started.
void TestRecallLogic::failedDownloadEndsWithCodeForTheHost()
{
    QFETCH(int, fault);
    QFETCH(unsigned, mask);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(bool, current);
    RecallRig r;
    r.logic()->setTimeScale(kShortTimeScale);
    if (fault < 0)
        r.sim.SetDeviceNumber(3);
    else
        r.sim.SetFault(SimInstrument::Fault(fault));

    FakeProgressHandler handler;
    long error = 0;
    QCOMPARE(r.recallFromHostThread(false, mask, &handler, &error), 0);

    QCOMPARE(error, long(code));
    QCOMPARE(handler.results(), QList<HRESULT>{code});
    QCOMPARE(handler.progress().last(), (FakeProgressHandler::Progress{0, text}));
    QVERIFY(!handler.texts().contains(QStringLiteral("Completed download of Current")));
    QCOMPARE(r.ends.ends(), (QList<CompletionRecorder::End>{{false, !current, current}}));
    QVERIFY(!r.logic()->isRunning());
    QCOMPARE(handler.references.load(), 1);
}

// A board voice in the edit buffer whose board's block is smaller than the instrument's native
// block (as an earlier definition set had it: 33 of 64 bytes): its upload stops at that block,
// which the instrument would refuse, and the host is told of the failure, not of a completed
// upload.
void TestRecallLogic::uploadOfAVoiceCutShortReportsFailure()
{
    RecallRig r([](const TInstalledBundle& bundle) { bundle.shrinkB1NativeBlock(); });
    {
        TMemAPILocker lock(r.api());
        CPrmCtrl& controller = *r.memory().controller();
        QVERIFY(r.memory().CopyVoiceToEditBuffer(3, 0));
        for (int b = 0; b < controller.GetPlugInBoardNum(); ++b) {
            if (controller.GetPlugInBoardData(b)->name == QLatin1String("XPB300-B1"))
                controller.SelectPlugInBoard(b, false);
        }
        QVERIFY(controller.GetSelectedPlugInBoardNo() >= 0);
    }
    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(true, kCurrent, &handler), 0);
    QCOMPARE(handler.results(), QList<HRESULT>{KtResult::Failure});
    QCOMPARE(handler.progress().last(), (FakeProgressHandler::Progress{0, "Bulk Data Send Error!"}));
    QVERIFY(!handler.texts().contains(QStringLiteral("Completed upload of Current")));
    QVERIFY(!r.logic()->isRunning());
}

// A definition set whose bank lists bear other names: nothing is sent, and the host is told of
// the failure instead of a completed recall.
void TestRecallLogic::maskThatFindsNothingReportsFailure()
{
    RecallRig r([](const TInstalledBundle& bundle) {
        bundle.replace(QStringLiteral("VEKT5_7.tpm"), "2=Drum User,1,2", "2=Drum Bank,1,2");
    });
    QVERIFY(r.logic()->find_feature("Drum Bank"));
    for (const bool upload : {false, true}) {
        FakeProgressHandler handler;
        long error = 0;
        QCOMPARE(r.api()->MAPI_totalRecall(nullptr, upload, kDrumUser, &handler, &error),
                 long(KtResult::Failure));
        QCOMPARE(error, long(KtResult::Failure));
        QCOMPARE(handler.results(), QList<HRESULT>{KtResult::Failure});
        QVERIFY(handler.progress().isEmpty());
        QVERIFY(!r.logic()->isRunning());
        QCOMPARE(handler.references.load(), 1);
    }
    runUntil([] { return false; }, 20); // posted events of the recall run
    QVERIFY(r.sent().isEmpty());
    QVERIFY(r.ends.ends().isEmpty());

    // The features that exist still recall.
    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(false, kCurrent, &handler), 0);
    QCOMPARE(handler.progress().last().text, QStringLiteral("Completed download of Current"));
}

void TestRecallLogic::missingPortsAreReported()
{
    ConsoleRig rig;
    rig.port.chosen[0] = rig.port.chosen[1] = QUuid(); // no ports set up
    FakeProgressHandler handler;
    long error = 0;
    QCOMPARE(rig.api()->MAPI_totalRecall(nullptr, true, 0, &handler, &error),
             long(KtResult::Failure));
    QCOMPARE(error, long(KtResult::Failure));
    QCOMPARE(handler.progress().size(), 1);
    QCOMPARE(handler.progress().first(),
             (FakeProgressHandler::Progress{0, "KT5/KT7 Editor ports are not setup!"}));
    QVERIFY(rig.port.messages.isEmpty());
    QVERIFY(!rig.console->recallLogic()->isRunning());
    QCOMPARE(rig.api()->MAPI_totalRecall(nullptr, true, 0, nullptr, nullptr),
             long(KtResult::Failure));
}

void TestRecallLogic::cancellingReleasesTheHostThread()
{
    RecallRig r;
    r.logic()->setTimeScale(100); // the receive time-out would take minutes
    r.sim.SetFault(SimInstrument::Fault::Silence);
    FakeProgressHandler handler;
    long error = 0;
    std::atomic<bool> finished{false};
    std::thread host([&] {
        r.api()->MAPI_totalRecall(nullptr, false, kNormalUser1, &handler, &error);
        finished = true;
    });
    QVERIFY(runUntil([&] { return r.logic()->isRunning(); }, kEndMs));
    QVERIFY(!finished);
    r.api()->MAPI_cancelRecall();
    QVERIFY(runUntil([&] { return finished.load(); }, kEndMs));
    host.join();
    QCOMPARE(error, long(KtResult::Cancelled));
    QCOMPARE(r.ends.ends(), (QList<CompletionRecorder::End>{{false, true, false}}));
    QCOMPARE(handler.references.load(), 1);
}

void TestRecallLogic::cancelBeforeAnythingStartedTellsTheDocumentNothing()
{
    RecallRig r;
    FakeProgressHandler handler;
    // An upload waits for the identity check, which the GUI thread starts later.
    QCOMPARE(r.api()->MAPI_totalRecall(nullptr, true, kCurrent, &handler, nullptr), 0);
    QVERIFY(r.logic()->isRunning());
    r.api()->MAPI_cancelRecall();
    QVERIFY(!r.logic()->isRunning());
    runUntil([] { return false; }, 20);
    QVERIFY(r.ends.ends().isEmpty());
    QVERIFY(r.sent().isEmpty());
    QVERIFY(handler.progress().isEmpty());
    QCOMPARE(handler.references.load(), 1);
}

// Counts the recall's own events as they are delivered, by type.
class RecallEventCounter : public QObject {
public:
    QMap<int, int> delivered;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const int type = event->type();
        if (type >= RecallLogic::TimerStartEventType
            && type <= RecallLogic::TotalRecallTimerStopEventType)
            ++delivered[type];
        return false;
    }
};

void TestRecallLogic::cancelsFromAHostThreadPostOnlyForWhatRuns_data()
{
    QTest::addColumn<QString>("before");
    // The events the cancels leave for the GUI thread: timer stops, and refreshes of the
    // recall's end.
    QTest::addColumn<int>("stops");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("no recall ever ran") << "nothing" << 0 << 0;
    QTest::newRow("after a whole recall") << "whole recall" << 0 << 0;
    // The upload's identity check has not started on the GUI thread: no timer runs yet, and the
    // one cancel that ends the recall refreshes once.
    QTest::newRow("an upload begun, no timer started yet") << "upload begun" << 0 << 1;
}

// A host may call cancel in a loop. Each call posts for the GUI thread only what a running
// recall needs, never a stop for a timer that does not run: the posted-event list does not grow
// with the calls.
void TestRecallLogic::cancelsFromAHostThreadPostOnlyForWhatRuns()
{
    QFETCH(QString, before);
    QFETCH(int, stops);
    QFETCH(int, refreshes);
    RecallRig r;
    FakeProgressHandler handler;
    if (before == QLatin1String("whole recall")) {
        QCOMPARE(r.recallHere(false, kCurrent, &handler), 0);
        // What the recall's own end posted is delivered before the count starts.
        QCoreApplication::sendPostedEvents(r.logic());
    }
    RecallEventCounter counter;
    r.logic()->installEventFilter(&counter);
    if (before == QLatin1String("upload begun"))
        QCOMPARE(r.api()->MAPI_totalRecall(nullptr, true, kCurrent, &handler, nullptr), 0);
    constexpr int kCancels = 100;
    std::thread host([&r] {
        for (int i = 0; i < kCancels; ++i)
            r.api()->MAPI_cancelRecall();
    });
    host.join();
    QVERIFY(!r.logic()->isRunning());
    QCoreApplication::sendPostedEvents(r.logic());
    QCOMPARE(counter.delivered.value(RecallLogic::TotalRecallTimerStopEventType), stops);
    QCOMPARE(counter.delivered.value(RecallLogic::GuiUpdateEventType), refreshes);
}

// ---------------------------------------------------------------------------------------------
// Threads

// Host threads start downloads and uploads and cancel them while the MIDI input thread delivers
// the instrument's replies and the GUI thread runs the timers. Every host thread is released.
void TestRecallLogic::stressRecallsCancelsAndRepliesTogether()
{
    RecallRig r;
    std::atomic<int> done{0};
    constexpr int kRounds = 6;
    std::vector<std::thread> hosts;
    for (int h = 0; h < 2; ++h) {
        hosts.emplace_back([&r, &done, h] {
            for (int round = 0; round < kRounds; ++round) {
                FakeProgressHandler handler;
                const bool upload = (round + h) % 2 == 1;
                r.api()->MAPI_totalRecall(nullptr, upload, kCurrent, &handler, nullptr);
                if (handler.references.load() != 1)
                    qFatal("a recall kept the handler");
            }
            ++done;
        });
    }
    hosts.emplace_back([&r, &done] {
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            r.api()->MAPI_cancelRecall();
        }
        ++done;
    });
    QVERIFY(runUntil([&] { return done.load() == 3; }, 5 * kEndMs));
    for (std::thread& host : hosts)
        host.join();
    QVERIFY(!r.logic()->isRunning());
    // The recall still works after all that.
    FakeProgressHandler handler;
    QCOMPARE(r.recallHere(false, kCurrent, &handler), 0);
    QCOMPARE(handler.progress().last().text, QStringLiteral("Completed download of Current"));
}

QTEST_MAIN(TestRecallLogic)
#include "tst_recalllogic.moc"
