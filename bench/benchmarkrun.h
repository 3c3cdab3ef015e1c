#pragma once
// Runs the benchmarks chosen on the command line and gives the process's exit status: 1 when a
// benchmark stopped with an error (a write that sent nothing, a window that did not open), so
// that the suite's short round of it fails instead of passing without a figure.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

inline int RunBenchmarksFailingOnError()
{
    // Shows what the library's own display would (its --benchmark_format and colour flags kept)
    // and notes whether a run stopped with an error.
    class ErrorNotingReporter : public benchmark::BenchmarkReporter {
    public:
        bool failed = false;
        bool ReportContext(const Context& context) override
        {
            return shown->ReportContext(context);
        }
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                failed = failed || run.error_occurred;
            shown->ReportRuns(runs);
        }
        void Finalize() override { shown->Finalize(); }

    private:
        std::unique_ptr<benchmark::BenchmarkReporter> shown{
            benchmark::CreateDefaultDisplayReporter()};
    };
    ErrorNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.failed ? 1 : 0;
}

// The whole run of a benchmark program without work of its own before or after the benchmarks.
inline int RunBenchmarksMain(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int status = RunBenchmarksFailingOnError();
    benchmark::Shutdown();
    return status;
}
