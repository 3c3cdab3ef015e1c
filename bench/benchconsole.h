#pragma once
// A console made through its factory on the build's bundle, its messages going to a port that
// keeps the last one. api is null when the factory made no console.

#include "lastmessageport.h"
#include "paramwriteloop.h"
#include "quarnimemapi.h"
#include "resultcodes.h"

#include <benchmark/benchmark.h>

struct BenchConsole {
    IUnknown* factory = MemAPI_Factory();
    QuarnIMemAPI* api = nullptr;
    LastMessagePort port;

    BenchConsole()
    {
        void* object = nullptr;
        if (factory->QueryInterface(kIID_IMemAPI, &object) == KtResult::Ok)
            api = static_cast<QuarnIMemAPI*>(static_cast<IMemAPI*>(object));
        if (api)
            api->MAPI_associate(&port, nullptr, 0, nullptr);
    }
    ~BenchConsole()
    {
        if (api)
            api->Release();
        factory->Release();
    }
    BenchConsole(const BenchConsole&) = delete;
    BenchConsole& operator=(const BenchConsole&) = delete;

    // False, with the benchmark skipped, when there is no console to measure.
    bool ready(benchmark::State& state) const
    {
        if (!api)
            state.SkipWithError("no console");
        return api != nullptr;
    }
};

// The reference a control's write is set beside: the console's write of the same parameter
// alone, each write checked to have sent its message.
inline void ConsoleWriteReference(benchmark::State& state, short element, short param,
                                  short channel)
{
    BenchConsole console;
    if (!console.ready(state))
        return;
    writeAlternately(state, console.api, element, param, channel);
    if (console.port.count != int(state.iterations()))
        state.SkipWithError("a write did not send its message");
}
