#!/usr/bin/env bash
# Configures and builds the whole tree (bundle, tests, benchmarks) into build/ (or $KT_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
"$root/tools/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DKT_WERROR=ON "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
