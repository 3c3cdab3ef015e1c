#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in bundle and runs the host program with it
# (the project is kept in <build>/session.kt5proj: each run loads what the one before saved);
# then, until the editor window exists, the console demo: the console model receives a bank from
# the simulated instrument and prints its voice names.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
"$root/tools/build.sh"
# With a display the host opens its window and runs until it is closed; without one the page
# makes a window of its own offscreen and the session ends after a moment.
if [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
else
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
"$build/bin/kt5_7_host" --bundle "$build/KT5_7_PTE.bundle" --project "$build/session.kt5proj" "$@"
exec "$build/bin/kt5_7_console_demo" --bundle "$build/KT5_7_PTE.bundle"
