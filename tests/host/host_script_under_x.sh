#!/usr/bin/env bash
# The host's scripted session under a real X server (Xvfb), with the xcb platform and the real
# bundle: the voice edit window opens inside the host's window, the edit buffer comes from the
# simulated instrument, a knob is turned with the wheel, a key of the on-screen keyboard is
# clicked and the host's window is saved to <build>/screenshots/host-script-xvfb.png.
#
#   host_script_under_x.sh HOST BUILD_DIR
#
# Checked from what the host prints: the knob's parameter change stored in the instrument's
# memory, note on (9n) and note off (8n) at the host's MIDI output, the screenshot, a clean end.
# Every wait has a limit; Xvfb and the host are ended on every way out.
set -u

host="$1"
build="$2"
screenshot="$build/screenshots/host-script-xvfb.png"
work="$(mktemp -d)"
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

cleanup() {
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- host output"
  cat "$work/host.out" 2>/dev/null
  echo "--- host errors"
  tail -n 40 "$work/host.err" 2>/dev/null
  exit 1
}

xvfb_start "$work" || fail "$xvfb_error"
echo "Xvfb on display $DISPLAY"

bundle="$build/KT5_7_PTE.bundle"
[ -d "$bundle" ] || fail "no bundle at $bundle"
cat >"$work/session.script" <<'EOF'
# The voice edit window with the instrument's voice; a knob and a key, as a person would.
open voiceedit within 20000
receive editbuffer
turn AmpVolumeNormal -3 within 10000
play key within 10000
screenshot host-script-xvfb.png
quit
EOF
rm -f "$screenshot"

QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
  timeout -s TERM 180 "$host" --bundle "$bundle" --script "$work/session.script" \
  >"$work/host.out" 2>"$work/host.err"
status=$?
[ "$status" = 0 ] || fail "the host ended with status $status"

out="$work/host.out"
grep -q "^window: [0-9]*, 996 x 716, on display" "$out" || fail "the host showed no window of its own"
grep -q "^script line 2: open: the voice edit window is shown$" "$out" \
  || fail "the voice edit window did not open"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
grep -q "^  instrument: bulk request answered from its memory" "$out" \
  || fail "the instrument was not asked for its edit buffer"
grep -q "^script line 4: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "the knob was not turned"
before="$(sed -n 's/^script line 4: turn: CDial AmpVolumeNormal: value \([0-9]*\) -> \([0-9]*\)$/\1/p' "$out")"
after="$(sed -n 's/^script line 4: turn: CDial AmpVolumeNormal: value \([0-9]*\) -> \([0-9]*\)$/\2/p' "$out")"
[ "$before" != "$after" ] || fail "the knob's value did not change ($before)"
grep -q "^  instrument: parameter change stored in its memory: F0 " "$out" \
  || fail "the knob's parameter change did not reach the instrument's memory"

grep -q "^script line 5: play: pressed at" "$out" || fail "no key was pressed"
grep -Eq "^  MIDI out: 9[0-9A-F] [0-7][0-9A-F] 64$" "$out" \
  || fail "no note on (9n, velocity 100) at the host's MIDI output"
grep -Eq "^  MIDI out: 8[0-9A-F] [0-7][0-9A-F] 64$" "$out" \
  || fail "no note off (8n, velocity 100) at the host's MIDI output"

grep -q "^script line 6: screenshot: $screenshot, 996 x 716$" "$out" || fail "no screenshot reported"
[ -s "$screenshot" ] || fail "no screenshot at $screenshot"
grep -q "^script: done$" "$out" || fail "the script did not end well"
grep -q "^session: OK$" "$out" || fail "the session did not end cleanly"
grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "the plug-in was not unloaded"
cat "$out"
echo "PASS"
