#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in bundle and runs the host program with it
# against the simulated instrument, the voice edit window open in the host's window. The project
# is kept in <build>/session.kt5proj: each run loads what the one before saved.
#
# With a display (DISPLAY set) the host opens the voice edit window, receives the instrument's
# edit buffer into it, and the window is the person's until it is closed. Without one the host
# runs under Xvfb (tools/setup.sh installs it) a short scripted session: the voice edit window
# opened, the edit buffer received, a knob turned, a key of the on-screen keyboard played and the
# window saved to <build>/screenshots/host-run.png; it prints what happened at each step.
# Arguments are passed on to the host (e.g. --midi alsa).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
"$root/tools/build.sh"
host=("$build/bin/kt5_7_host" --bundle "$build/KT5_7_PTE.bundle" --project "$build/session.kt5proj")

if [ -n "${DISPLAY:-}" ]; then
  cat >"$build/run-window.script" <<'EOF'
open voiceedit within 20000
receive editbuffer
EOF
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
  exec "${host[@]}" --script "$build/run-window.script" "$@"
fi

cat >"$build/run-xvfb.script" <<'EOF'
open voiceedit within 20000
receive editbuffer
turn AmpVolumeNormal 3
play key
screenshot host-run.png
quit
EOF
work="$(mktemp -d)"
. "$root/tools/xvfb.sh"
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work" || { echo "run: $xvfb_error"; exit 1; }
echo "run: no display; the host runs under Xvfb on $DISPLAY"
status=0
QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
  timeout -s TERM 300 "${host[@]}" --script "$build/run-xvfb.script" "$@" || status=$?
[ "$status" = 0 ] && echo "run: the window is in $build/screenshots/host-run.png"
exit "$status"
