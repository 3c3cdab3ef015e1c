// A user edit as the console writes it: SetData with link and MIDI on, over the controller
// fixture. The written value drives an initialisation link whose item sets and sends a second
// parameter, so one iteration builds and sends two parameter-change messages.

#include "benchmarkrun.h"
#include "installedmodel.h"
#include "lastmessageport.h"
#include "prmctrl.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

void ParameterWriteWithLink(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    Installation installation;
    CPrmCtrl controller(nullptr);
    if (!controller.CreatePrmCtrl(0)) {
        state.SkipWithError("the controller fixture did not build");
        return;
    }
    LastMessagePort port;
    controller.SetMIDI(&port, 0);
    unsigned char address[3] = {0x00, 0x00, 0x00}; // drives the link
    unsigned char value[1] = {0x41};                // mapped by the link
    for (auto _ : state) {
        bool linked = false;
        benchmark::DoNotOptimize(controller.SetData(0, address, value, linked, 1, 1, false, 0));
        benchmark::DoNotOptimize(port.bytes.data());
    }
    if (port.count != 2 * int(state.iterations()))
        state.SkipWithError("a write did not send its two messages");
}
BENCHMARK(ParameterWriteWithLink);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarksMain(argc, argv);
}
