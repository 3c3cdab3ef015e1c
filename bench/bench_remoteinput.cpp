// One fader message of the control surface, as the MIDI input thread hands it over, beside the
// controller's write of the same parameter alone, in the same run. The message E0 00 41 or
// E0 00 42 moves strip 0's fader (positions 520 and 528, values 41 and 42 of 3C 00 00); the
// manager writes the parameter through the controller (its parameter change at port 0) and shows
// the fader's value on the display (port 1). SetData stores the same byte and sends the same
// parameter change. Their ratio is the surface's cost on top of the model. The console's remote
// path adds what the console does with the changed address (dirty flag, controls, focus).

#include "bundlebenchmain.h"
#include "paramwriteloop.h"
#include "remotesurface.h"

namespace {

constexpr unsigned char kFaderAddress[3] = {0x3C, 0x00, 0x00};
// The fader's MSB is the parameter's value: positions 520 and 528 give 41 and 42.
constexpr unsigned char kMsbA = kWriteValueA;

// Sends strip 0's fader message with the MSB A and B in turn through `send`; every message
// must change the parameter and send its change, and the display must follow.
template <class Send>
void FaderMessages(benchmark::State& state, Send send)
{
    RemoteSurfaceBench s;
    if (!s.ready) {
        state.SkipWithError("the model or the surface template did not load");
        return;
    }
    unsigned char message[3] = {0xE0, 0x00, kMsbA};
    for (auto _ : state) {
        send(s, message);
        message[2] = static_cast<unsigned char>(otherWriteValue(message[2]));
    }
    if (s.console.port.count != int(state.iterations()) || s.surface.count < int(state.iterations()))
        state.SkipWithError("a fader message did not send its parameter change or its display");
}

// The manager alone, on the input thread's lock.
void RemoteFaderMessage(benchmark::State& state)
{
    FaderMessages(state, [](RemoteSurfaceBench& s, const unsigned char* message) {
        unsigned char* changed = nullptr;
        {
            TMemAPILocker lock(s.console.api);
            s.manager->SetReceiveMsg(message[0], message[1], message[2], true, &changed);
        }
        benchmark::DoNotOptimize(changed);
    });
}
BENCHMARK(RemoteFaderMessage);

// The console's remote path: the lock, the manager, and the changed address followed up.
void RemoteFaderThroughConsole(benchmark::State& state)
{
    CPrmCtrl::SetRemoteCtrlModeForTesting(true);
    FaderMessages(state, [](RemoteSurfaceBench& s, const unsigned char* message) {
        benchmark::DoNotOptimize(s.console.api->MAPI_readMIDIFromPort(1, message, 3, false, true));
    });
    CPrmCtrl::SetRemoteCtrlModeForTesting(false);
}
BENCHMARK(RemoteFaderThroughConsole);

void ControllerSetData(benchmark::State& state)
{
    RemoteSurfaceBench s;
    if (!s.ready) {
        state.SkipWithError("the model or the surface template did not load");
        return;
    }
    unsigned char address[3] = {kFaderAddress[0], kFaderAddress[1], kFaderAddress[2]};
    unsigned char value[1] = {kMsbA};
    for (auto _ : state) {
        bool linked = false;
        benchmark::DoNotOptimize(s.controller->SetData(0, address, value, linked, 1, 1, true, 0));
        value[0] = static_cast<unsigned char>(otherWriteValue(value[0]));
    }
    if (s.console.port.count != int(state.iterations()))
        state.SkipWithError("a write did not send its message");
}
BENCHMARK(ControllerSetData);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}
