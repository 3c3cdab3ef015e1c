// The host's start, from nothing loaded to a connected console: the shell library loaded through
// the plug-in factory, the main component made, HXConnect from a host thread (which builds the
// console's model). Beside it, in the same run, the model built alone, as bench_modelbuild does;
// both with the definition files parsed afresh. Then one project save and one load of the full
// library through IPersistStream on a connected component.
//
// No Qt application of the benchmark's own: the plug-in makes its application (offscreen unless a
// platform is chosen) and is pumped by the host's main loop, as in the host program. The console library is linked for the model
// alone, so the shell's load shares it (its parse cache is cleared between the rounds).

#include "bundlebenchmain.h"
#include "corefoundation.h"
#include "hostdocument.h"
#include "hoststream.h"
#include "hostthreadcall.h"
#include "inifilejobcache.h"
#include "pluginloader.h"
#include "prmctrl.h"
#include "utilities.h"

#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr auto kUnloadLimit = std::chrono::milliseconds(10000);

// A main component through the factory, connected from a host thread.
struct Connected {
    IHXInitialise* component = nullptr;
    KtHost::CHostDocument* document = new KtHost::CHostDocument;
    HRESULT result = -1;

    explicit Connected(KtHost::CPlugInLoader& loader)
        : component(static_cast<IHXInitialise*>(loader.create(kIID_IHXInitialise)))
    {
        if (!component)
            return;
        ULONG flags = 0;
        result = KtHost::callOnHostThread([&] {
            return component->HXConnect(document->unknown(), nullptr, kHXInitialiseDocument, 0,
                                        &flags);
        });
    }
    ~Connected()
    {
        if (component) {
            if (result == 0)
                KtHost::callOnHostThread([this] { return component->HXDisconnect(); });
            KtHost::callOnHostThread([this] { return component->Release(); });
        }
        document->Release();
    }
    Connected(const Connected&) = delete;
    Connected& operator=(const Connected&) = delete;
};

void HostStartToConnectedConsole(benchmark::State& state)
{
    KtHost::CPlugInLoader loader(KT_BUNDLE_DIR);
    for (auto _ : state) {
        auto connected = std::make_unique<Connected>(loader);
        state.PauseTiming();
        const bool ok = connected->result == 0;
        connected.reset();
        const bool unloaded = loader.unload(kUnloadLimit);
        CIniFileJobCache::ClearCache();
        state.ResumeTiming();
        if (!ok || !unloaded) {
            state.SkipWithError("the plug-in did not connect or did not unload");
            break;
        }
    }
}
BENCHMARK(HostStartToConnectedConsole)->Unit(benchmark::kMillisecond);

void BuildModelAlone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CIniFileJobCache::ClearCache();
        auto controller = std::make_unique<CPrmCtrl>(nullptr);
        state.ResumeTiming();
        const bool built = controller->CreatePrmCtrl(0);
        state.PauseTiming();
        controller.reset();
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("the definition set did not build");
            break;
        }
    }
}
BENCHMARK(BuildModelAlone)->Unit(benchmark::kMillisecond);

// Saves the connected component's project once; the bytes are handed back.
std::vector<uint8_t> saveOnce(IPersistStream* persistence, HRESULT& result)
{
    auto* stream = new KtHost::CHostStream;
    result = persistence->Save(stream, true);
    std::vector<uint8_t> bytes = stream->bytes();
    stream->Release();
    return bytes;
}

// Save and Load run on the calling thread, the plug-in's GUI thread here: the figures are the
// chunk's own, without a thread change.
void ProjectSaveAndLoad(benchmark::State& state, bool load)
{
    KtHost::CPlugInLoader loader(KT_BUNDLE_DIR);
    {
        Connected connected(loader);
        void* asked = nullptr;
        if (connected.result != 0
            || connected.component->QueryInterface(kIID_IPersistStream, &asked) != 0) {
            state.SkipWithError("the plug-in did not connect");
            return;
        }
        auto* persistence = static_cast<IPersistStream*>(asked);
        HRESULT result = 0;
        const std::vector<uint8_t> chunk = saveOnce(persistence, result);
        for (auto _ : state) {
            if (load) {
                state.PauseTiming();
                auto* stream = new KtHost::CHostStream(chunk);
                state.ResumeTiming();
                result = persistence->Load(stream);
                state.PauseTiming();
                stream->Release();
                state.ResumeTiming();
            } else {
                benchmark::DoNotOptimize(saveOnce(persistence, result));
            }
            if (result != 0) {
                state.SkipWithError("the project did not save or load");
                break;
            }
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
        state.counters["chunk_bytes"] = double(chunk.size());
        persistence->Release();
    }
    loader.unload(kUnloadLimit);
}
BENCHMARK_CAPTURE(ProjectSaveAndLoad, Save, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectSaveAndLoad, Load, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    DrawOffscreenUnlessChosen();
    return RunBundleBenchmarksInHost(argc, argv);
}
