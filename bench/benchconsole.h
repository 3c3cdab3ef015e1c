#pragma once
// A console made through its factory on the build's bundle, its messages going to a port that
// keeps the last one. api is null when the factory made no console.

#include "lastmessageport.h"
#include "quarnimemapi.h"
#include "resultcodes.h"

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
};
