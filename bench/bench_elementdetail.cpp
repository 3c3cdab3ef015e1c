// The element detail dialog (editor 1) on the build's bundle, offscreen unless a platform is
// chosen.
//
// Open: the window as the add-on builds it (362 widgets), bound to a console (EX_postInitialize:
// the element's channel, the watches, the set-up with its two refreshes), shown and painted once.
// Beside it, in the same run, an empty QDialog of the window's size shown and painted. Deleting
// either is outside the timing.
//
// Refresh: one open window; the refresh that follows an edit-buffer load (names, value lists,
// values and visibility of every row), painted. Beside it one QWidget::update on as many shown
// widgets as the window has bound controls, at their places, painted.

#include "benchconsole.h"
#include "detaildialogsaddon.h"
#include "detaildialogsextensions.h"
#include "eldetail.h"
#include "memproxy.h"
#include "offscreenbenchmain.h"
#include "windowbench.h"

#include <QApplication>
#include <QDialog>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using ElementWindow = DetailDialogsIEditorExtensions<ELDetail>;
const QSize kSize(500, 350);

// What the shell gives the window: the add-on (its pictures) and a console.
struct WindowRig {
    BenchConsole console;
    DetailDialogsAddOn* addOn = new DetailDialogsAddOn;
    WindowRig() { addOn->GP_initialize(console.api, nullptr); }
    ~WindowRig() { addOn->Release(); }
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;
    std::unique_ptr<ElementWindow> open() const
    {
        std::unique_ptr<ElementWindow> window(
            dynamic_cast<ElementWindow*>(addOn->GP_create(1, nullptr)));
        if (!window)
            return window;
        window->EX_postInitialize(console.api);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }
};

void OpenElementDetail(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    state.counters["bound"] = double(TimeOpening(state, [&] { return rig.open(); }));
}
BENCHMARK(OpenElementDetail)->Unit(benchmark::kMillisecond);

void OpenEmptyDialog(benchmark::State& state)
{
    TimeOpening(state, [] {
        auto dialog = std::make_unique<QDialog>();
        dialog->setFixedSize(kSize);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    });
}
BENCHMARK(OpenEmptyDialog)->Unit(benchmark::kMillisecond);

void RefreshElementDetailAfterLoad(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    const std::unique_ptr<ElementWindow> window = rig.open();
    if (!window) {
        state.SkipWithError("editor 1 made no window");
        return;
    }
    for (auto _ : state) {
        window->populationHelper()->slotOnEditBufferLoaded(-1, -1);
        QCoreApplication::processEvents();
    }
    state.counters["bound"] = double(boundControls(*window).size());
}
BENCHMARK(RefreshElementDetailAfterLoad)->Unit(benchmark::kMicrosecond);

void UpdateAsManyWidgets(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.console.ready(state))
        return;
    std::vector<QRect> places;
    if (const std::unique_ptr<ElementWindow> detail = rig.open()) {
        places = placesOf(boundControls(*detail));
    } else {
        state.SkipWithError("editor 1 made no window");
        return;
    }
    UpdateWidgetsAt(state, places, kSize, Painting::Timed);
}
BENCHMARK(UpdateAsManyWidgets)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
