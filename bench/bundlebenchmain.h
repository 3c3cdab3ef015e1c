#pragma once
// The main() body of a benchmark that reads the build's bundle: an application object, test-mode
// standard paths, and the bundle registered as the plug-in's while the benchmarks run.

#include "corefoundation.h"
#include "utilities.h"
#include "benchmarkrun.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// The Qt of a benchmark (or of its plug-in) draws offscreen unless a platform is chosen: the
// benchmarks run on machines without a display.
inline void DrawOffscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Without an application of the benchmark's own: for a benchmark whose plug-in makes one.
inline int RunBundleBenchmarksInHost(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    KtPlatform::registerBundleFolder(NS_Utilities::kPluginBundleIdentifier,
                                     QStringLiteral(KT_BUNDLE_DIR));
    const int status = RunBenchmarksMain(argc, argv);
    KtPlatform::unregisterBundle(NS_Utilities::kPluginBundleIdentifier);
    return status;
}

inline int RunBundleBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunBundleBenchmarksInHost(argc, argv);
}
