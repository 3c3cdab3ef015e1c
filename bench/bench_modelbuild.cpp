// Building the whole model from the installation's definition set in the build's bundle: cold
// (every file parsed again), warm (the parses served from the cache), and, as the reference,
// reading the files the build reads and splitting them into lines.

#include "bundlebenchmain.h"
#include "corefoundation.h"
#include "inifilejobcache.h"
#include "prmctrl.h"
#include "utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kDefinitionFolder = QStringLiteral(KT_BUNDLE_DIR "/Contents/KPEDITOR/KT5_7/");

// The main definition file and the board folder (board files and their voice lists).
QStringList filesTheBuildReads()
{
    QStringList files{kDefinitionFolder + QStringLiteral("VEKT5_7.tpm")};
    const QDir boards(kDefinitionFolder + QStringLiteral("PlugIn"));
    for (const QString& name : boards.entryList(QDir::Files, QDir::Name))
        files << boards.filePath(name);
    return files;
}

// One build; the controller is destroyed outside the timing.
void buildOnce(benchmark::State& state, bool clearCache)
{
    state.PauseTiming();
    if (clearCache)
        CIniFileJobCache::ClearCache();
    auto controller = std::make_unique<CPrmCtrl>(nullptr);
    state.ResumeTiming();
    const bool built = controller->CreatePrmCtrl(0);
    state.PauseTiming();
    controller.reset();
    state.ResumeTiming();
    if (!built)
        state.SkipWithError("the definition set did not build");
}

void BuildModelCold(benchmark::State& state)
{
    for (auto _ : state)
        buildOnce(state, true);
}
BENCHMARK(BuildModelCold)->Unit(benchmark::kMillisecond);

void BuildModelWarm(benchmark::State& state)
{
    CPrmCtrl(nullptr).CreatePrmCtrl(0); // fills the cache
    for (auto _ : state)
        buildOnce(state, false);
}
BENCHMARK(BuildModelWarm)->Unit(benchmark::kMillisecond);

void ReadAndSplitIntoLines(benchmark::State& state)
{
    const QStringList files = filesTheBuildReads();
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("a definition file does not open");
                return;
            }
            const QList<QByteArray> split = file.readAll().split('\n');
            lines += split.size();
            benchmark::DoNotOptimize(split.constData());
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(ReadAndSplitIntoLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBundleBenchmarks(argc, argv);
}
