// A whole normal user bank (bank list 0) from the simulated instrument into the console's bulk
// engine, two ways in the same run:
// - the plug-in's whole input path: each reply enters the host's event queue as the port backend
//   hands it on, the host's delivery thread gives it to the shell's event filter, the shell's
//   MIDI input thread to the port pair and the console, and the console to its bulk engine;
// - the same replies handed to the same bulk engine directly.
// The instrument answers each request, so every voice's replies enter once the engine has asked
// for that voice, as on a cable: the path's hand-over latency counts once per voice. The replies
// are made beforehand by one walk against the instrument; the timed requests go nowhere.
//
// The last lines printed give the added cost per bank and that cost as a share of the bank's
// time on a MIDI cable (31,250 baud, 10 bits a byte).

#include "benchmarkrun.h"
#include "bulk.h"
#include "hostmidi.h"
#include "memapilocker.h"
#include "prmctrl.h"
#include "quarnimemapi.h"
#include "shellrig.h"
#include "siminstrument.h"
#include "synthmemory.h"
#include "tinputoutput.h"

#include "appserver.h"
#include "guidconversion.h"

#include <QApplication>
#include <QByteArray>
#include <QList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kBankList = 0;
constexpr int32_t kPortIndex = 1;
const QUuid kInputId{QStringLiteral("{5a5a5a5a-0000-4000-8000-000000000001}")};
const QUuid kOutputId{QStringLiteral("{5a5a5a5a-0000-4000-8000-000000000002}")};

// One port each way. While the replies are made, what the console sends goes to the
// instrument; afterwards it is only counted (each request asks for the next voice).
class InstrumentBackend final : public KtHost::CPortBackend {
public:
    SimInstrument* instrument = nullptr;
    std::atomic<int> sends{0};

    std::string name() const override { return "bench"; }
    std::vector<KtHost::PortDescription> ports(KtHost::PortDirection direction) const override
    {
        const bool input = direction == KtHost::PortDirection::Input;
        return {{kPortIndex, QUuid2Guid(input ? kInputId : kOutputId), input ? "In" : "Out"}};
    }
    bool openPort(KtHost::PortDirection, int32_t) override { return true; }
    void closePort(KtHost::PortDirection, int32_t) override {}
    bool send(int32_t, const uint8_t* bytes, size_t length) override
    {
        if (instrument)
            instrument->Write(QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length)));
        sends.fetch_add(1, std::memory_order_release);
        return true;
    }
    void setReceiver(Receiver) override {}
};

struct Bench {
    ShellRig shell;
    InstrumentBackend* backend = new InstrumentBackend;
    KtHost::CHostMidi* midi = new KtHost::CHostMidi(std::unique_ptr<KtHost::CPortBackend>(backend));
    QuarnIMemAPI* console = nullptr;
    QList<QList<QByteArray>> voices;   // the replies of each voice, in the order they arrive
    size_t messages = 0;
    int status = 0;
    size_t bytes = 0;
    QString error;

    Bench()
    {
        shell.host->setMidi(midi);
        ULONG flags = 0;
        if (shell.component->HXConnect(shell.host->unknown(), midi->output(),
                                       kHXInitialiseDocument, 0, &flags)
            != KtResult::Ok) {
            error = QStringLiteral("the plug-in did not connect");
            return;
        }
        console = dynamic_cast<QuarnIMemAPI*>(shell.component->console());
        if (!console || !console->synthMemory()) {
            error = QStringLiteral("the plug-in has no console");
            return;
        }
        shell.selectPorts(kInputId, kOutputId);
        void* filter = nullptr;
        if (shell.component->QueryInterface(kIID_IHXEventFilter, &filter) != KtResult::Ok) {
            error = QStringLiteral("the plug-in has no event filter");
            return;
        }
        midi->setEventFilter(static_cast<IHXEventFilter*>(filter));
        static_cast<IHXEventFilter*>(filter)->Release();
        prepare();
    }
    ~Bench()
    {
        midi->setEventFilter(nullptr);
        if (shell.component->host())
            shell.component->HXDisconnect();
        shell.host->setMidi(nullptr);
        midi->shutdown();
        midi->Release();
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    CBulk& bulk() const { return *console->synthMemory()->controller()->Bulk(); }
    bool idle() const
    {
        TMemAPILocker lock(console);
        return bulk().GetState() == CBulk::kIdle;
    }
    void request() const
    {
        TMemAPILocker lock(console);
        bulk().BulkReq(kBankList, -1);
    }
    void feed(const QByteArray& message) const
    {
        bulk().MidiRecieve(reinterpret_cast<const unsigned char*>(message.constData()),
                           int(message.size()));
    }

    // One walk against the instrument, its replies fed directly, grouped by the request they
    // answer.
    void prepare()
    {
        SimInstrument sim;
        if (!sim.Load(shell.bundle.folder)) {
            error = sim.Error();
            return;
        }
        backend->instrument = &sim;
        request();
        for (QList<QByteArray> out = sim.TakeOutput(); !out.isEmpty(); out = sim.TakeOutput()) {
            voices.append(out);
            TMemAPILocker lock(console);
            for (const QByteArray& message : out) {
                ++messages;
                bytes += size_t(message.size());
                feed(message);
            }
        }
        backend->instrument = nullptr;
        if (!idle())
            error = QStringLiteral("the walk did not end");
        else if (voices.size() != sim.Map().Banks().at(kBankList).voices)
            error = QStringLiteral("unexpected number of voices");
        QCoreApplication::processEvents();
    }
};

Bench* g_bench = nullptr;
double g_directMs = 0;
double g_pathMs = 0;

template <typename Run>
void PerBank(benchmark::State& state, double& perBankMs, Run run)
{
    if (!g_bench->error.isEmpty()) {
        state.SkipWithError(qPrintable(g_bench->error));
        return;
    }
    bool ended = true;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ended = run() && ended;
        // What the engine reported to the GUI thread.
        QCoreApplication::processEvents();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    perBankMs = elapsed.count() / double(state.iterations());
    if (!ended)
        state.SkipWithError("a bank did not end");
    state.counters["messages"] = double(g_bench->messages);
    state.counters["bytes"] = double(g_bench->bytes);
}

void BankIntoBulkEngineDirectly(benchmark::State& state)
{
    PerBank(state, g_directMs, [] {
        Bench& bench = *g_bench;
        bench.request();
        {
            TMemAPILocker lock(bench.console);
            for (const QList<QByteArray>& voice : std::as_const(bench.voices))
                for (const QByteArray& message : voice)
                    bench.feed(message);
        }
        return bench.idle();
    });
}
BENCHMARK(BankIntoBulkEngineDirectly)->Unit(benchmark::kMillisecond);

void BankThroughHostQueueAndShell(benchmark::State& state)
{
    PerBank(state, g_pathMs, [] {
        Bench& bench = *g_bench;
        const int first = bench.backend->sends.load(std::memory_order_acquire);
        bench.request();
        for (qsizetype v = 0; v < bench.voices.size(); ++v) {
            // The instrument answers once it has been asked for this voice.
            while (bench.backend->sends.load(std::memory_order_acquire) < first + int(v) + 1)
                std::this_thread::yield();
            for (const QByteArray& message : bench.voices[v])
                bench.midi->receive(kPortIndex,
                                    reinterpret_cast<const uint8_t*>(message.constData()),
                                    size_t(message.size()));
        }
        // The last voice's replies have reached the engine once it is idle again.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!bench.idle()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::yield();
        }
        return true;
    });
    const KtHost::CHostMidi::Statistics counts = g_bench->midi->statistics();
    state.counters["deliveries"] = double(counts.deliveries);
    if (counts.dropped != 0 || counts.notTaken != 0)
        state.SkipWithError("messages were dropped");
}
BENCHMARK(BankThroughHostQueueAndShell)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CAppServer::Instance();
    TInputOutput::setPortRefreshPause(std::chrono::milliseconds(0));
    benchmark::Initialize(&argc, argv);
    size_t messages = 0;
    int status = 0;
    size_t bytes = 0;
    {
        Bench bench;
        g_bench = &bench;
        status = RunBenchmarksFailingOnError();
        g_bench = nullptr;
        messages = bench.messages;
        bytes = bench.bytes;
    }
    benchmark::Shutdown();
    if (g_directMs > 0 && g_pathMs > 0 && bytes > 0) {
        const double wireMs = double(bytes) * 10.0 / 31250.0 * 1000.0;
        const double addedMs = g_pathMs - g_directMs;
        std::printf("bank reply: %zu messages, %zu bytes, %.1f ms on a MIDI cable\n", messages,
                    bytes, wireMs);
        std::printf("host queue, event filter and MIDI input thread / direct: %.3f ms / %.3f ms "
                    "per bank; added %.3f ms = %.4f %% of the wire time\n",
                    g_pathMs, g_directMs, addedMs, 100.0 * addedMs / wireMs);
    }
    return status;
}
