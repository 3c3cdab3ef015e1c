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
#include "boundcontrols.h"
#include "memproxy.h"
#include "offscreenbenchmain.h"
#include "voiceeditextensions.h"
#include "voiceeditimages.h"
#include "voiceeditrows.h"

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
    bool ready(benchmark::State& state) const
    {
        if (!console.api)
            state.SkipWithError("no console");
        return console.api != nullptr;
    }
};

std::unique_ptr<VoiceEditIEditorExtensions> openWindow(IMemAPI* api)
{
    auto window = std::make_unique<VoiceEditIEditorExtensions>(nullptr, nullptr);
    window->EX_postInitialize(api);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

void OpenVoiceEditWindow(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.ready(state))
        return;
    size_t bound = 0;
    for (auto _ : state) {
        std::unique_ptr<VoiceEditIEditorExtensions> window = openWindow(rig.console.api);
        state.PauseTiming();
        bound = boundControls(*window).size();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (bound == 0)
        state.SkipWithError("no control was bound");
    state.counters["bound"] = double(bound);
}
BENCHMARK(OpenVoiceEditWindow)->Unit(benchmark::kMillisecond);

// The reference of the opening: an empty widget of the window's size, shown and painted.
void OpenEmptyWidget(benchmark::State& state)
{
    for (auto _ : state) {
        auto widget = std::make_unique<QWidget>();
        widget->setFixedSize(NS_VoiceEditForm::kWindowSize);
        widget->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        widget.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenEmptyWidget)->Unit(benchmark::kMillisecond);

void RefreshAfterBank(benchmark::State& state)
{
    WindowRig rig;
    if (!rig.ready(state))
        return;
    const std::unique_ptr<VoiceEditIEditorExtensions> window = openWindow(rig.console.api);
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
    if (!rig.ready(state))
        return;
    QWidget window;
    window.setFixedSize(NS_VoiceEditForm::kWindowSize);
    std::vector<QWidget*> widgets;
    {
        const std::unique_ptr<VoiceEditIEditorExtensions> voiceEdit = openWindow(rig.console.api);
        for (QWidget* control : boundControls(*voiceEdit)) {
            auto* widget = new QWidget(&window);
            widget->setGeometry(control->geometry());
            widgets.push_back(widget);
        }
    }
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (QWidget* widget : widgets)
            widget->update();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["widgets"] = double(widgets.size());
}
BENCHMARK(UpdateAsManyWidgets)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
