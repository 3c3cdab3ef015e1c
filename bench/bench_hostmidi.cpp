// A whole bank reply of the simulated instrument (bank 0: every voice's header, blocks and
// footer) entering the host's MIDI side as the port backend hands it on, taken from the host's
// event queue on the delivery thread by an event filter that takes events the way the plug-in
// does and passes each message to a consumer; beside the same bytes fed to the consumer
// directly, in the same run. The plug-in's own input path (its ring and MIDI input thread) is
// not part of this: what is measured is the host's part, from the backend to the filter.
//
// The last lines printed give the added cost per bank and that cost as a share of the bank's
// time on a MIDI cable (31,250 baud, 10 bits a byte).

#include "benchmarkrun.h"
#include "hostmidi.h"
#include "hostmidifakes.h"
#include "midievents.h"
#include "siminstrument.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

const QString kDefinitionFolder = QStringLiteral(KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7");
constexpr int kBank = 0;
constexpr int32_t kPort = 1;

// The bank reply, made once by the simulated instrument.
struct BankReply {
    QList<QByteArray> messages;
    size_t bytes = 0;
    QString error;

    BankReply()
    {
        SimInstrument sim;
        if (!sim.Load(kDefinitionFolder)) {
            error = sim.Error();
            return;
        }
        const int voices = sim.Map().Banks().at(kBank).voices;
        for (int voice = 0; voice < voices; ++voice) {
            QByteArray request("\xF0\x43\x20\x7F\x00\x0E\x00\x00\xF7", 9);
            request[6] = char(kBank);
            request[7] = char(voice);
            sim.Write(request);
        }
        messages = sim.TakeOutput();
        for (const QByteArray& message : messages)
            bytes += size_t(message.size());
        if (messages.isEmpty())
            error = QStringLiteral("the instrument sent no reply");
    }
};

const BankReply& bankReply()
{
    static const BankReply reply;
    return reply;
}

// What takes the messages: a running sum over every byte after F0, so the bytes are read.
struct Consumer {
    uint64_t sum = 0;
    void take(const uint8_t* afterF0, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            sum += afterF0[i];
    }
};

// The plug-in's event filter, as far as the host sees it: first event, then next events while
// more follow; each message to the consumer, then its data freed.
class ConsumingFilter final : public IHXEventFilter {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return static_cast<HRESULT>(0x80000004u);
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT HXOnEvents(IHXEventQueue* queue, const tagHXQSTATUS&) override
    {
        const int taken = takeEventsAsThePlugInDoes(queue, [this](tagHXEVENT& event) {
            consumer.take(event.data.pointer, event.dataLength);
            KtHost::releaseEventData(event);
        });
        {
            std::lock_guard lock(mutex);
            consumed += taken;
        }
        changed.notify_all();
        return 0;
    }
    HRESULT HXGetSupportedTimeFormats(_HXTIME_FORMAT*, _HXTIME_FORMAT*, ULONG*) override { return 0; }
    HRESULT HXSetTimeFormat(_HXTIME_FORMAT) override { return 0; }

    void waitFor(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return consumed >= count; });
    }

    Consumer consumer;
    std::mutex mutex;
    std::condition_variable changed;
    int consumed = 0;
};

// A backend with nothing behind it: the benchmark hands the replies on itself.
class SilentBackend final : public KtHost::CPortBackend {
public:
    std::string name() const override { return "silent"; }
    std::vector<KtHost::PortDescription> ports(KtHost::PortDirection) const override { return {}; }
    bool openPort(KtHost::PortDirection, int32_t) override { return true; }
    void closePort(KtHost::PortDirection, int32_t) override {}
    bool send(int32_t, const uint8_t*, size_t) override { return true; }
    void setReceiver(Receiver) override {}
};

double g_directMs = 0;
double g_hostMs = 0;

template <typename Run>
void PerBank(benchmark::State& state, double& perBankMs, Run run)
{
    const BankReply& reply = bankReply();
    if (!reply.error.isEmpty()) {
        state.SkipWithError(qPrintable(reply.error));
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
        run(reply);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    perBankMs = elapsed.count() / double(state.iterations());
    state.counters["messages"] = double(reply.messages.size());
    state.counters["bytes"] = double(reply.bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply.bytes));
}

void BankFedDirectly(benchmark::State& state)
{
    Consumer consumer;
    PerBank(state, g_directMs, [&](const BankReply& reply) {
        for (const QByteArray& message : reply.messages)
            consumer.take(reinterpret_cast<const uint8_t*>(message.constData()) + 1,
                          size_t(message.size()) - 1);
    });
    benchmark::DoNotOptimize(consumer.sum);
}
BENCHMARK(BankFedDirectly)->Unit(benchmark::kMillisecond);

void BankThroughHostEventQueue(benchmark::State& state)
{
    auto* midi = new KtHost::CHostMidi(std::make_unique<SilentBackend>());
    ConsumingFilter filter;
    midi->setEventFilter(&filter);
    int expected = 0;
    PerBank(state, g_hostMs, [&](const BankReply& reply) {
        for (const QByteArray& message : reply.messages)
            midi->receive(kPort, reinterpret_cast<const uint8_t*>(message.constData()),
                          size_t(message.size()));
        expected += int(reply.messages.size());
        filter.waitFor(expected);
    });
    midi->setEventFilter(nullptr);
    const KtHost::CHostMidi::Statistics counts = midi->statistics();
    midi->shutdown();
    midi->Release();
    state.counters["deliveries"] = double(counts.deliveries);
    if (counts.dropped != 0)
        state.SkipWithError("messages were dropped");
    benchmark::DoNotOptimize(filter.consumer.sum);
}
BENCHMARK(BankThroughHostEventQueue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = RunBenchmarksFailingOnError();
    benchmark::Shutdown();
    const size_t bytes = bankReply().bytes;
    if (g_directMs > 0 && g_hostMs > 0 && bytes > 0) {
        const double wireMs = double(bytes) * 10.0 / 31250.0 * 1000.0;
        const double addedMs = g_hostMs - g_directMs;
        std::printf("bank reply: %zu messages, %zu bytes, %.1f ms on a MIDI cable\n",
                    size_t(bankReply().messages.size()), bytes, wireMs);
        std::printf("host event queue (backend to filter, host part only) / direct: %.3f ms / "
                    "%.3f ms per bank; added %.3f ms = %.4f %% of the wire time\n",
                    g_hostMs, g_directMs, addedMs, 100.0 * addedMs / wireMs);
    }
    return status;
}
