#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan (or
# $KT_ASAN_BUILD_DIR) and runs the whole test suite there with leak checking on. For developers,
# not CI: the build and the suite take several times as long as the plain ones (every test's time
# limit is raised to match).
#   tools/sanitize.sh [ctest arguments...]     e.g. tools/sanitize.sh -R tst_windowlayout
# Build jobs and test processes: $KT_JOBS (default: the number of cores). Built with clang at -O1
# with line tables only (stacks with file and line at half the build time of -O2 -g).
# Allocations kept until the process ends by design are listed in fuzz/lsan.supp (shared with
# the fuzz runs); any other leak, memory error or undefined behaviour fails its test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${KT_JOBS:-$(nproc)}"

"$root/tools/setup.sh" >/dev/null
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DKT_BUILD_BENCH=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" -DCMAKE_MODULE_LINKER_FLAGS="$sanitize" \
  -DKT_TEST_TIMEOUT_SCALE=5 >/dev/null
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/fuzz/ubsan.supp}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs" --timeout 1800 "$@"
