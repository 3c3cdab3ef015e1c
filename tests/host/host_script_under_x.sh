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
. "$(dirname "${BASH_SOURCE[0]}")/scriptsession.sh"

run_script_session "$(cat <<'SCRIPT'
# The voice edit window with the instrument's voice; a knob and a key, as a person would.
open voiceedit within 20000
receive editbuffer
turn AmpVolumeNormal -3 within 10000
play key within 10000
screenshot host-script-xvfb.png
quit
SCRIPT
)"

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

check_session_end 6
