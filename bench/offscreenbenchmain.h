#pragma once
// The main() body of a benchmark of widgets on the build's bundle: offscreen unless a platform is
// chosen, with the plug-in's application object made as the main component makes it.

#include "appserver.h"
#include "bundlebenchmain.h"

inline int RunOffscreenBundleBenchmarks(int argc, char** argv)
{
    DrawOffscreenUnlessChosen();
    CAppServer::Instance();
    return RunBundleBenchmarksInHost(argc, argv);
}
