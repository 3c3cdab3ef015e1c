// One value-and-send operation of the control-surface manager beside the controller's write
// alone, in the same run, on the build's bundle. ChangeValueAndSendMsg reads the parameter
// (bytes, links, conversion, display text), steps it within its range, stores it through the
// controller (its parameter change at port 0), reads it back and sends the value's display
// message to the surface (port 1); SetData stores the same MIDI-form byte and sends the same
// parameter change. Their ratio is the manager's cost on top of the model.

#include "bundlebenchmain.h"
#include "lastmessageport.h"
#include "prmctrl.h"
#include "remotectrlmng.h"

namespace {

// 40 70 02, one byte shown in decimal; the steps alternate so that every write changes it.
constexpr unsigned char kAddress[3] = {0x40, 0x70, 0x02};
constexpr int kValueA = 0x41, kValueB = 0x42;

struct Surface {
    LastMessagePort instrument;
    LastMessagePort surface;
    CPrmCtrl controller {nullptr};
    CRemoteCtrlMng manager;
    bool ready = false;

    Surface()
    {
        if (!controller.CreatePrmCtrl(0))
            return;
        controller.SetMIDI(&instrument, 0);
        controller.SetMIDI(&surface, 1);
        manager.InitSet(&controller, 1, QStringLiteral(KT_REMOTE_FIXTURES));
        ready = manager.IsEnabled();
        unsigned char address[3] = {kAddress[0], kAddress[1], kAddress[2]};
        unsigned char value[1] = {kValueA};
        bool linked = false;
        ready = ready && controller.SetData(0, address, value, linked, 0, 0, false, 0);
        instrument.count = 0;
        surface.count = 0;
    }
};

void RemoteChangeValueAndSend(benchmark::State& state)
{
    Surface s;
    if (!s.ready) {
        state.SkipWithError("the model or the surface template did not load");
        return;
    }
    unsigned char address[3] = {kAddress[0], kAddress[1], kAddress[2]};
    int step = 1;
    for (auto _ : state) {
        _RCPARAM_INFO info;
        info.midiType = 0;
        info.address = address;
        info.value = step;
        benchmark::DoNotOptimize(s.manager.ChangeValueAndSendMsg(&info, 0, 1, -1, -1));
        step = -step;
    }
    if (s.instrument.count != int(state.iterations())
        || s.surface.count != int(state.iterations()))
        state.SkipWithError("a step did not send its parameter change or its display message");
}
BENCHMARK(RemoteChangeValueAndSend);

void ControllerSetData(benchmark::State& state)
{
    Surface s;
    if (!s.ready) {
        state.SkipWithError("the model or the surface template did not load");
        return;
    }
    unsigned char address[3] = {kAddress[0], kAddress[1], kAddress[2]};
    unsigned char value[1] = {kValueB};
    for (auto _ : state) {
        bool linked = false;
        benchmark::DoNotOptimize(s.controller.SetData(0, address, value, linked, 1, 1, true, 0));
        value[0] = static_cast<unsigned char>(value[0] == kValueA ? kValueB : kValueA);
    }
    if (s.instrument.count != int(state.iterations()))
        state.SkipWithError("a write did not send its message");
}
BENCHMARK(ControllerSetData);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}
