// The voice edit window on the build's bundle, offscreen unless a platform is chosen.
//
// Open: the window built from its form, bound to a console (EX_postInitialize), shown and
// painted once. Beside it, in the same run, an empty QWidget of the window's size shown and
// painted. Closing (deleting) either is outside the timing.
//
// Refresh: one open window; the console's refresh of every observer, as it runs at the end of a
// bank receive (each bound control reads its parameter again and requests its repaint). Beside
// it one QWidget::update on as many shown widgets, at the bound controls' places. Both paint
// what they requested between iterations, outside the timing.

#include "benchconsole.h"
#include "memproxy.h"
#include "offscreenbenchmain.h"
#include "voiceeditextensions.h"
#include "voiceeditimages.h"
#include "voiceeditrows.h"
#include "windowbench.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// What the shell gives the window: the add-on's pictures lent to the default registry, and a
// console.
struct WindowRig {
    CVoiceEditImages pictures;
    BenchConsole console;
    WindowRig() { NS_Utilities::CImageRegistry::defaultRegistry()->addRegistry(&pictures); }
    std::unique_ptr<VoiceEditIEditorExtensions> open() const
    {
        auto window = std::make_unique<VoiceEditIEditorExtensions>(nullptr, nullptr);
        window->EX_postInitialize(console.api);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

void OpenVoiceEditWindow(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    const std::size_t bound = TimeOpening(state, [&] { return rig.open(); });
    if (bound == 0)
        state.SkipWithError("no control was bound");
    state.counters["bound"] = double(bound);
}
BENCHMARK(OpenVoiceEditWindow)->Unit(benchmark::kMillisecond);

// The reference of the opening: an empty widget of the window's size, shown and painted.
void OpenEmptyWidget(benchmark::State& state)
{
    TimeOpening(state, [] {
        auto widget = std::make_unique<QWidget>();
        widget->setFixedSize(NS_VoiceEditForm::kWindowSize);
        widget->show();
        QCoreApplication::processEvents();
        return widget;
    });
}
BENCHMARK(OpenEmptyWidget)->Unit(benchmark::kMillisecond);

void RefreshAfterBank(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    const std::unique_ptr<VoiceEditIEditorExtensions> window = rig.open();
    const size_t bound = boundControls(*window).size();
    if (bound == 0) {
        state.SkipWithError("no control was bound");
        return;
    }
    for (auto _ : state) {
        rig.console.api->notifyAllObservers();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bound"] = double(bound);
}
BENCHMARK(RefreshAfterBank)->Unit(benchmark::kMicrosecond);

// The reference of the refresh: one update call on each of as many shown widgets, at the places
// of the bound controls of an open window.
void UpdateAsManyWidgets(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    const std::vector<QRect> places = placesOf(boundControls(*rig.open()));
    UpdateWidgetsAt(state, places, NS_VoiceEditForm::kWindowSize, Painting::Untimed);
}
BENCHMARK(UpdateAsManyWidgets)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
