#pragma once
// The console's write as the benchmarks measure it: one parameter written with two values in
// turn, so that every write changes it (and sends its message and alerts its observers).

#include "imemapi.h"

#include <benchmark/benchmark.h>

inline constexpr int kWriteValueA = 0x41, kWriteValueB = 0x42;

inline int otherWriteValue(int value) { return value == kWriteValueA ? kWriteValueB : kWriteValueA; }

inline void writeAlternately(benchmark::State& state, IMemAPI* api, short element, short param,
                             short channel)
{
    int value = kWriteValueA;
    for (auto _ : state) {
        benchmark::DoNotOptimize(api->MAPI_setIndParam(element, param, channel, value, ~0u,
                                                       IMemAPI::ePostMarkSendDirty));
        value = otherWriteValue(value);
    }
}
