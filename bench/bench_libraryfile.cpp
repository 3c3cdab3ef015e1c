// The library file over the installation's definition set in the build's bundle: the image
// built from the voice memory, the whole file saved, opened for import, and loaded back into
// the voice memory.

#include "bundlebenchmain.h"
#include "corefoundation.h"
#include "libraryfile.h"
#include "prmctrl.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The model and a saved library file, made once.
struct Library {
    CPrmCtrl ctrl {nullptr};
    QTemporaryDir dir;
    // Members initialise in declaration order, and the path needs the directory while the flag
    // below needs both the model and the path, so keep this order. QTemporaryDir deletes the
    // folder and the file in it when the library is destroyed.
    QString path = dir.filePath(QStringLiteral("bench.vxa"));
    // The && skips the save when the model did not build; each benchmark tests this flag before
    // using the model's data.
    bool ready = ctrl.CreatePrmCtrl(0) && CLibraryFile(&ctrl, path).LibrarySaveAs();
};

Library& library()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the model's
    // set-up stays out of the figures.
    static Library instance;
    return instance;
}

void BuildImage(benchmark::State& state)
{
    Library& lib = library();
    CLibraryFile file(&lib.ctrl, QString());
    // Allocated once, outside the loop; each iteration overwrites the same buffer.
    std::vector<unsigned char> image(file.GetFileSize());
    for (auto _ : state) {
        if (!lib.ready || !file.LibrarySave(image.data(), 0)) {
            state.SkipWithError("no image");
            return;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}
BENCHMARK(BuildImage)->Unit(benchmark::kMillisecond);

void SaveFile(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        // Constructing and destroying the CLibraryFile is timed with the save. Each pass writes to
        // the path that the import and load benchmarks read.
        if (!lib.ready || !CLibraryFile(&lib.ctrl, lib.path).LibrarySaveAs()) {
            state.SkipWithError("not saved");
            return;
        }
    }
}
BENCHMARK(SaveFile)->Unit(benchmark::kMillisecond);

void OpenForImport(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        CLibraryFile file(&lib.ctrl, lib.path);
        if (!lib.ready || !file.OpenLibraryFile2()) {
            state.SkipWithError("not opened");
            return;
        }
    }
}
BENCHMARK(OpenForImport)->Unit(benchmark::kMillisecond);

void LoadIntoVoiceMemory(benchmark::State& state)
{
    Library& lib = library();
    for (auto _ : state) {
        // Loads into the same shared model the file was saved from.
        if (!lib.ready || !CLibraryFile(&lib.ctrl, lib.path).LibraryLoad()) {
            state.SkipWithError("not loaded");
            return;
        }
    }
}
BENCHMARK(LoadIntoVoiceMemory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}
