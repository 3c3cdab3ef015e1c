// One conversion of each imported format into this editor's image through the registry, as the
// library file runs it: the image itself, the multi-part editor's file, and the three formats
// that go through an intermediate image first.

#include "quarnfileconverter.h"
#include "vxbtovxaconverter.h"
#include "vxctovxaconverter.h"
#include "vxdtovxaconverter.h"

#include "benchmarkrun.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A file of the format's size: its reference block, then values below 128 that vary from byte
// to byte, so that every table step finds work.
std::vector<unsigned char> syntheticFile(int size, const CQuarnFileConverter::HeaderBlock& header)
{
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 7 + i / 131) & 0x7F);
    std::memcpy(data.data(), header.data(), header.size());
    return data;
}

void convert(benchmark::State& state, int size, const CQuarnFileConverter::HeaderBlock& header)
{
    CQuarnFileConverter::initialise();
    std::vector<unsigned char> source = syntheticFile(size, header);
    std::vector<unsigned char> target(CQuarnFileConverter::kImageSize);
    for (auto _ : state) {
        CQuarnFileConverter* converter = nullptr;
        const bool ok = CQuarnFileConverter::ConvertFile(source.data(), size, target.data(),
                                                         int(target.size()), converter);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
        if (!ok)
            state.SkipWithError("file not recognised");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_ConvertImage(benchmark::State& state)
{
    convert(state, CQuarnFileConverter::kImageSize, CQuarnFileConverter::editorHeaderBlock("R2506"));
}
void BM_ConvertMultiPartFile(benchmark::State& state)
{
    convert(state, 524750, CQuarnFileConverter::editorHeaderBlock("R2506"));
}
void BM_ConvertFirstEditorFile(benchmark::State& state)
{
    convert(state, CVXDToVXAConverter::kFileSize, CQuarnFileConverter::editorHeaderBlock("R2418"));
}
void BM_ConvertRackModuleFile(benchmark::State& state)
{
    convert(state, CVXCToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2473"));
}
void BM_ConvertLaterRackModuleFile(benchmark::State& state)
{
    convert(state, CVXBToVXAConverter::kFileSize, CQuarnFileConverter::moduleHeaderBlock("R2551"));
}

} // namespace

BENCHMARK(BM_ConvertImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertMultiPartFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertFirstEditorFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertRackModuleFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertLaterRackModuleFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarksMain(argc, argv);
}
