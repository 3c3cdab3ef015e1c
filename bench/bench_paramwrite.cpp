// One user edit through the console beside the controller's write alone, in the same run, on the
// build's bundle. The console's MAPI_setIndParam takes the memory-API lock, reads the value,
// converts and stores it, sends the parameter change, reads it again, alerts the address's
// observer and wakes the task thread; the controller's SetData stores the same MIDI-form bytes
// and sends the same message. Their ratio is the console's cost on top of the model.

#include "bundlebenchmain.h"
#include "lastmessageport.h"
#include "memproxybasic.h"
#include "paramwriteloop.h"
#include "prmctrl.h"
#include "quarnimemapiqobject.h"
#include "quarnimemapi.h"
#include "resultcodes.h"
#include "synthmemory.h"

#include <QObject>

namespace {

// 40 07 02, one byte: the values written alternate so that every write changes the parameter.
constexpr short kElement = 0x40, kChannel = 0x07, kParam = 0x02;

class AlertCounter : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    int alerts = 0;
public Q_SLOTS:
    void process(const quint8*, int, quint32) override { ++alerts; }
};

struct Console {
    IUnknown* factory = MemAPI_Factory();
    QuarnIMemAPI* api = nullptr;
    LastMessagePort port;
    AlertCounter observer;

    Console()
    {
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) == KtResult::Ok)
            api = static_cast<QuarnIMemAPI*>(static_cast<IMemAPI*>(object));
        if (!api)
            return;
        // Writes go to a chosen output port, as a person's do.
        port.output = QUuid("{6c2a5c1e-2f29-4d0e-9d5e-0d1c2b3a4f51}");
        api->MAPI_associate(&port, nullptr, 0, nullptr);
        api->MAPI_registerObserver(&observer, ObserverKey(kElement, kParam, kChannel), nullptr);
        // A session's first change sends the edit buffer whole before it; the instrument is
        // given it now, so that each measured write sends its own message alone.
        if (QuarnIMemAPIQObject* document = api->qself())
            document->sendEditBufferBeforeChange();
        port.count = 0;
    }
    ~Console()
    {
        if (api)
            api->Release();
        factory->Release();
    }
};

void ConsoleSetIndParam(benchmark::State& state)
{
    Console console;
    if (!console.api || !console.api->synthMemory()->bankController()) {
        state.SkipWithError("the console did not build its model");
        return;
    }
    writeAlternately(state, console.api, kElement, kParam, kChannel);
    if (console.port.count != int(state.iterations())
        || console.observer.alerts != int(state.iterations()))
        state.SkipWithError("a write did not send its message or alert its observer");
}
BENCHMARK(ConsoleSetIndParam);

void ControllerSetData(benchmark::State& state)
{
    Console console;
    CPrmCtrl* controller = console.api ? console.api->synthMemory()->controller() : nullptr;
    if (!controller) {
        state.SkipWithError("the console did not build its model");
        return;
    }
    unsigned char address[3] = {kElement, kChannel, kParam};
    unsigned char value[1] = {kWriteValueA};
    for (auto _ : state) {
        bool linked = false;
        benchmark::DoNotOptimize(controller->SetData(0, address, value, linked, 1, 1, false, 0));
        value[0] = static_cast<unsigned char>(otherWriteValue(value[0]));
    }
    if (console.port.count != int(state.iterations()))
        state.SkipWithError("a write did not send its message");
}
BENCHMARK(ControllerSetData);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}

#include "bench_paramwrite.moc"
