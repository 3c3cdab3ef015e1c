#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in bundle and runs the host program with it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
"$root/tools/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$build/bin/kt5_7_host" --bundle "$build/KT5_7_PTE.bundle" "$@"
