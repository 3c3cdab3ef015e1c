// One conversion of a first editor's file (284,544 bytes of 7-bit data behind its header):
// the first stage into the VXA image, and the whole import through the converter registry.

#include "vxdtovxaconverter.h"

#include "benchmarkrun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The file, with the registry set up first in the order the library file sets it up.
std::vector<unsigned char> vxdFile()
{
    CQuarnFileConverter::initialise();
    std::vector<unsigned char> file(CVXDToVXAConverter::kFileSize);
    uint32_t state = 12345;
    for (unsigned char& byte : file) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>((state >> 24) & 0x7F);
    }
    const auto& header = CVXDToVXAConverter::referenceBlock();
    std::copy(header.begin(), header.end(), file.begin());
    return file;
}

void FirstStage(benchmark::State& state)
{
    std::vector<unsigned char> source = vxdFile();
    std::vector<unsigned char> target(CQuarnFileConverter::kImageSize);
    CVXDToVXAConverter* converter = CVXDToVXAConverter::create();
    for (auto _ : state) {
        if (!converter->DataConv(source.data(), int(source.size()), target.data(), int(target.size()))) {
            state.SkipWithError("not converted");
            return;
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(FirstStage)->Unit(benchmark::kMillisecond);

void ThroughTheRegistry(benchmark::State& state)
{
    std::vector<unsigned char> source = vxdFile();
    std::vector<unsigned char> target(CQuarnFileConverter::kImageSize);
    for (auto _ : state) {
        CQuarnFileConverter* converter = nullptr;
        if (!CQuarnFileConverter::ConvertFile(source.data(), int(source.size()), target.data(),
                                              int(target.size()), converter)) {
            state.SkipWithError("not converted");
            return;
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(ThroughTheRegistry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksMain(argc, argv);
}
