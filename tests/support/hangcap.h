#pragma once
// A wait that hangs is cut after this; reached only when something is wrong. Builds that run the
// tests slower (the sanitizers') raise it with their time limits (KT_TEST_TIMEOUT_SCALE).

#include <QtGlobal>

#include <algorithm>

inline const int kCapMs = [] {
    const int scale = qEnvironmentVariableIntValue("KT_TEST_TIMEOUT_SCALE");
    return 30000 * std::max(scale, 1);
}();
