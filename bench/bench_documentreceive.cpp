// Receiving a whole normal user bank (request list 0: 128 voices, each a header, 21 blocks and a
// footer) through the console's document object, beside the same receive through the bulk
// engine alone, in the same run and on the same console. The simulated instrument's replies are
// made once, outside the timing; the timed loops hand the prepared replies over (the requests the
// console sends go nowhere then).
//
// DocumentRequestUserVoiceBulk: requestUserVoiceBulk(bank) on the document object, every reply
// through MAPI_readMIDIFromPort as the host delivers it (SysEx without F0), so the time holds the
// memory-API lock, the retry timer, the relays of the engine's reports and the end of the receive
// (preferences, dirty flags, voiceLibraryModified, the stop, the observers' refresh).
// EngineBulkReq: CBulk::BulkReq and CBulk::MidiRecieve on the same console's engine.
// The last line printed is the ratio of the two times per bank.

#include "bulk.h"
#include "bundlebenchmain.h"
#include "lastmessageport.h"
#include "prmctrl.h"
#include "simulatedbank.h"
#include "synthmemory.h"

#include <chrono>
#include <cstdio>

namespace {

const QString kDefinitionFolder = QStringLiteral(KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7");
constexpr int kBank = 0;
struct Console {
    IUnknown* factory = MemAPI_Factory();
    QuarnIMemAPI* api = nullptr;
    LastMessagePort port; // the timed requests go nowhere
    BenchPrefs prefs;
    QList<QByteArray> replies; // every message of the bank, F0 first, in the order it arrives
    int completions = 0;       // voiceLibraryModified

    ~Console()
    {
        if (api)
            api->Release();
        factory->Release();
    }
    QuarnIMemAPIQObject* document() const { return api->qself(); }
    CBulk* bulk() const { return api->synthMemory()->controller()->Bulk(); }

    void deliverAll() const
    {
        for (const QByteArray& reply : replies)
            api->MAPI_readMIDIFromPort(0, reply.constData() + 1, int(reply.size()) - 1, true,
                                       false);
    }

    // Builds the console and records the instrument's replies to one receive of the bank.
    QString prepare()
    {
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) == KtResult::Ok)
            api = static_cast<QuarnIMemAPI*>(static_cast<IMemAPI*>(object));
        if (!api || !api->synthMemory()->bankController())
            return QStringLiteral("the console did not build its model");
        QObject::connect(document(), &QuarnIMemAPIQObject::voiceLibraryModified, document(),
                         [this] { ++completions; });
        const QString error =
            receiveSimulatedUserBank(api, kDefinitionFolder, kBank, &port, &prefs, &replies);
        if (!error.isEmpty())
            return error;
        SimMemoryMap map;
        if (!map.Load(kDefinitionFolder))
            return map.Error();
        const int voices = map.Banks().at(kBank).voices;
        if (replies.size() != voices * (map.BankLayout(kBank).blocks.size() + 2))
            return QStringLiteral("unexpected number of replies");
        return {};
    }
};

// Milliseconds per bank of each benchmark's last run, for the closing ratio.
double g_documentMs = 0;
double g_engineMs = 0;

// Receives the bank once an iteration with `receive`, which answers whether the receive ended.
template <typename Receive>
void ReceiveBank(benchmark::State& state, double& perBankMs, Receive receive)
{
    Console console;
    const QString error = console.prepare();
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    bool ended = true;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
        ended = receive(console) && ended;
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - started;
    perBankMs = elapsed.count() / double(state.iterations());
    state.counters["messages"] = double(console.replies.size());
    if (!ended)
        state.SkipWithError("a timed receive did not end");
}

void DocumentRequestUserVoiceBulk(benchmark::State& state)
{
    ReceiveBank(state, g_documentMs, [](Console& console) {
        const int before = console.completions;
        console.document()->requestUserVoiceBulk(kBank);
        console.deliverAll();
        return console.completions == before + 1;
    });
}
BENCHMARK(DocumentRequestUserVoiceBulk)->Unit(benchmark::kMillisecond);

void EngineBulkReq(benchmark::State& state)
{
    ReceiveBank(state, g_engineMs, [](Console& console) {
        CBulk& bulk = *console.bulk();
        bulk.BulkReq(kBank, BenchPrefs::kTransmitInterval);
        for (const QByteArray& reply : console.replies)
            bulk.MidiRecieve(reinterpret_cast<const unsigned char*>(reply.constData()),
                             static_cast<int>(reply.size()));
        return bulk.GetState() == CBulk::kIdle;
    });
}
BENCHMARK(EngineBulkReq)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunBundleBenchmarks(argc, argv);
    if (g_documentMs > 0 && g_engineMs > 0)
        std::printf("document / engine: %.3f ms / %.3f ms per bank = %.2f\n", g_documentMs,
                    g_engineMs, g_documentMs / g_engineMs);
    return result;
}
