// The User LFO window's template fill on the build's bundle, offscreen unless a platform is
// chosen.
//
// Fill: the template selector of a shown, bound window picks "Saw Up" and "Saw Down" in turn
// over the sixteen steps a voice starts with; each pick writes all sixteen levels (each write re-reads every point of
// the graph and asks for its repaint), and the repaint follows inside the timing. Beside it, in
// the same run, sixteen plain console writes of the same sixteen parameters.

#include "benchconsole.h"
#include "commonlfoieditorextensions.h"
#include "offscreenbenchmain.h"
#include "paramwriteloop.h"
#include "popup.h"
#include "userlfo.h"
#include "userlfoaddresses.h"
#include "simplenotifier.h"
#include "userlfograph.h"

#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSteps = 16;
constexpr int kSawUp = 4, kSawDown = 5;

// The address of the step's level in the console.
struct StepParam {
    short element = -1, param = -1, channel = -1;
};

StepParam stepParam(IMemAPI* api, int step)
{
    QTimer owner; // any receiver with a harmless slot
    auto* notifier = new CSimpleNotifier(&owner, nullptr);
    CSimpleNotifier::Create(*api, &owner, NS_UserLFOAddresses::step(step), 0, "1stop()",
                            notifier);
    return {notifier->element, notifier->param, notifier->channel};
}

void TemplateFillSixteenSteps(benchmark::State& state)
{
    BenchConsole console;
    if (!console.ready(state))
        return;
    CommonLFOIEditorExtensions<userLFO> window(nullptr, nullptr, nullptr, {}, nullptr);
    window.EX_postInitialize(console.api);
    window.show();
    QCoreApplication::processEvents();
    if (int(window.m_UserLFOGraph->points().size()) != kSteps) {
        state.SkipWithError("the graph has not sixteen steps");
        return;
    }
    window.templateComboBox->setSelection(kSawDown);
    QCoreApplication::processEvents();
    bool up = true;
    const int before = console.port.count;
    for (auto _ : state) {
        window.templateComboBox->setSelection(up ? kSawUp : kSawDown);
        QCoreApplication::processEvents();
        up = !up;
    }
    if (console.port.count - before != kSteps * int(state.iterations()))
        state.SkipWithError("a fill did not send sixteen messages");
    state.counters["messages"] = kSteps;
}
BENCHMARK(TemplateFillSixteenSteps);

// The reference: the console's writes of the sixteen levels alone.
void ConsoleSixteenWrites(benchmark::State& state)
{
    BenchConsole console;
    if (!console.ready(state))
        return;
    StepParam steps[kSteps];
    for (int step = 1; step <= kSteps; ++step)
        steps[step - 1] = stepParam(console.api, step);
    int value = kWriteValueA;
    for (auto _ : state) {
        for (const StepParam& p : steps)
            benchmark::DoNotOptimize(console.api->MAPI_setIndParam(
                p.element, p.param, p.channel, value, ~0u, IMemAPI::ePostMarkSendDirty));
        value = otherWriteValue(value);
    }
    if (console.port.count != kSteps * int(state.iterations()))
        state.SkipWithError("a write did not send its message");
    state.counters["messages"] = kSteps;
}
BENCHMARK(ConsoleSixteenWrites);

} // namespace

int main(int argc, char** argv)
{
    return RunOffscreenBundleBenchmarks(argc, argv);
}
