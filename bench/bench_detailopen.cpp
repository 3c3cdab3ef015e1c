// Opening one detail window (the portamento dialog: built, bound, shown and painted) while other
// detail windows of the build are open, beside opening it while none is. Each opening applies the
// console's compare mode again, which refreshes every open detail window, so the time grows with
// the number of open windows.
//
// OpenDetailWindow/N: N other detail windows open (all of them for the largest N). The last lines
// printed are the ratios of each time to the time with none open.

#include "benchconsole.h"
#include "detaildialogsaddon.h"
#include "fakeclientservices.h"
#include "offscreenbenchmain.h"

#include <QApplication>
#include <QFont>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kMeasuredEditor = 12;

// The ids whose form this build has, the measured one left out.
std::vector<int> otherEditors()
{
    std::vector<int> ids;
    for (const TDetailEditor& editor : DetailDialogsAddOn::editors())
        if (editor.create && editor.id != kMeasuredEditor)
            ids.push_back(editor.id);
    return ids;
}

struct DetailWindows {
    BenchConsole console;
    FakeClientServices services;
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    std::vector<std::unique_ptr<QWidget>> open;

    DetailWindows()
    {
        if (console.api)
            console.api->MAPI_associate(&console.port, nullptr, 0, &services);
        addOn->GP_initialize(console.api, &services);
    }
    ~DetailWindows()
    {
        open.clear();
        addOn->Release();
    }

    // As the shell opens an editor: made, in the shell's font, bound, shown.
    std::unique_ptr<QWidget> make(int id) const
    {
        std::unique_ptr<QWidget> window(addOn->GP_create(id, nullptr));
        if (!window)
            return window;
        window->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
        if (IEditorExtensions* extensions = addOn->GP_extension(window.get(), nullptr))
            extensions->EX_postInitialize(console.api);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

std::map<int64_t, double> g_openMs;

void OpenDetailWindow(benchmark::State& state)
{
    DetailWindows windows;
    if (!windows.console.api) {
        state.SkipWithError("no console");
        return;
    }
    const std::vector<int> others = otherEditors();
    const size_t count = std::min(size_t(state.range(0)), others.size());
    for (size_t i = 0; i < count; ++i)
        windows.open.push_back(windows.make(others[i]));
    std::chrono::duration<double, std::milli> opening{0};
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> window = windows.make(kMeasuredEditor);
        opening += std::chrono::steady_clock::now() - started;
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    g_openMs[int64_t(count)] = opening.count() / double(state.iterations());
    state.counters["open"] = double(count);
}
BENCHMARK(OpenDetailWindow)->Arg(0)->Arg(5)->Arg(34)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const int result = RunOffscreenBundleBenchmarks(argc, argv);
    const auto none = g_openMs.find(0);
    if (none != g_openMs.end() && none->second > 0)
        for (const auto& [open, ms] : g_openMs)
            std::printf("open with %lld others / with none: %.3f ms / %.3f ms = %.2f\n",
                        static_cast<long long>(open), ms, none->second, ms / none->second);
    return result;
}
