#!/usr/bin/env bash
# The host's scripted session under a real X server (Xvfb), with the xcb platform and the real
# bundle: the normal element editor of element 3 opens inside the host's window, the edit buffer
# comes from the simulated instrument, the element LFO's filter depth knob is turned with the
# wheel, the portamento detail window opens beside it and its time field is set, so does the
# reverb detail window with its first parameter, the element's own detail window opens and
# its level is set, the board controller-set window opens and a source button is clicked, the
# common LFO window opens and controller set 3's depth knob is turned, the user LFO window opens
# and a step's value field is set, the arpeggio detail window opens and its tempo is set, and the
# host's window is saved to
# <build>/screenshots/element-script-xvfb.png.
#
#   element_script_under_x.sh HOST BUILD_DIR
#
# Checked from what the host prints: the editor shown, the knob's value changed and the
# instrument storing element 3's parameter (44 02 46) in its memory, the screenshot, a clean end.
# Every wait has a limit; Xvfb and the host are ended on every way out.
set -u

host="$1"
build="$2"
screenshot="$build/screenshots/element-script-xvfb.png"
. "$(dirname "${BASH_SOURCE[0]}")/../../host/scriptsession.sh"

run_script_session "$(cat <<'SCRIPT'
# Element 3 of the instrument's voice; its LFO's filter depth turned up, as a person would.
open element 3 within 20000
receive editbuffer
turn filterDial 5 within 10000
# The portamento detail window beside it; its time field set by its row's name.
open detail 12 within 20000
set cTextSlider1864 37
# The reverb detail window; the first parameter of the voice's reverb set by its row's name.
open detail 7 within 20000
set cTextSlider2628 40
# Element 3's own detail window; its level set.
open detail 3 within 20000
set cTextSlider466 40
# The board controller-set window; a source button of its first set clicked.
open lfo 3 within 20000
click CSetAT_1
# The common LFO window; controller set 3's depth knob turned (the board window has a "cDial1" of
# its own).
open lfo 1 within 20000
turn cDial1_2_2 5 within 10000
# The user LFO window; step 5's level set in its value field.
open lfo 4 within 20000
set stepVal_5 90
# The arpeggio detail window; its tempo set by its row's name.
open detail 8 within 20000
set cTextSlider2409 140
screenshot element-script-xvfb.png
quit
SCRIPT
)"

grep -q "^script line 2: open: the normal element 3 window is shown$" "$out" \
  || fail "the element editor did not open"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
turned="$(sed -n 's/^script line 4: turn: CDial filterDial: value \([0-9]*\) -> \([0-9]*\)$/\1 \2/p' "$out")"
[ -n "$turned" ] || fail "the knob was not turned"
set -- $turned
[ "$1" != "$2" ] || fail "the knob's value did not change ($1)"
# Element 3's LFO filter depth: address 44 02 46, the knob's new value.
value="$(printf '%02X' "$2")"
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 44 02 46 $value F7$" "$out" \
  || fail "element 3's parameter change (44 02 46 $value) did not reach the instrument's memory"

grep -q "^script line 7: set: [A-Za-z]* cTextSlider1864: value [0-9]* -> 37$" "$out" \
  || fail "the portamento time was not set"
# The portamento time: address 40 00 09, value 37.
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 40 00 09 25 F7$" "$out" \
  || fail "the portamento time (40 00 09 25) did not reach the instrument's memory"

grep -q "^script line 10: set: [A-Za-z]* cTextSlider2628: value [0-9]* -> 40$" "$out" \
  || fail "the reverb's first parameter was not set"
# The reverb's parameter 1: address 40 01 02, two bytes, value 40.
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 40 01 02 00 28 F7$" "$out" \
  || fail "the reverb's parameter 1 (40 01 02 00 28) did not reach the instrument's memory"
grep -q "^script line 12: open: the detail window 3 is shown" "$out" \
  || fail "the element detail window did not open"
grep -q "^script line 13: set: [A-Za-z]* cTextSlider466: value [0-9]* -> 40$" "$out" \
  || fail "the element's level was not set"
# Element 3's level: address 41 02 20, value 40.
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 41 02 20 28 F7$" "$out" \
  || fail "element 3's level (41 02 20 28) did not reach the instrument's memory"

grep -q "^script line 15: open: the LFO window 3 is shown$" "$out" \
  || fail "the board controller-set window did not open"
grep -q "^script line 16: click: clicked CRadioButton CSetAT_1$" "$out" \
  || fail "the AT source button was not clicked"
# Set 1's source of the board voice: address 4C 05 00, AT is 3.
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 4C 05 00 03 F7$" "$out" \
  || fail "the source change (4C 05 00 03) did not reach the instrument's memory"

grep -q "^script line 19: open: the LFO window 1 is shown$" "$out" \
  || fail "the common LFO window did not open"
turned="$(sed -n 's/^script line 20: turn: CDial cDial1_2_2: value \([0-9]*\) -> \([0-9]*\)$/\1 \2/p' "$out")"
[ -n "$turned" ] || fail "the depth knob was not turned"
set -- $turned
[ "$1" != "$2" ] || fail "the depth knob's value did not change ($1)"
# Controller set 3's depth: address 40 05 0D, two bytes of seven bits.
value="$(printf '00 %02X' "$2")"
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 40 05 0D $value F7$" "$out" \
  || fail "controller set 3's depth (40 05 0D $value) did not reach the instrument's memory"

grep -q "^script line 22: open: the LFO window 4 is shown$" "$out" \
  || fail "the user LFO window did not open"
grep -q "^script line 23: set: [A-Za-z]* stepVal_5: value [0-9]* -> 90$" "$out" \
  || fail "step 5's level was not set"
# Step 5 of the user LFO: address 40 06 19, value 90.
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 40 06 19 5A F7$" "$out" \
  || fail "step 5's level (40 06 19 5A) did not reach the instrument's memory"

grep -q "^script line 26: set: [A-Za-z]* cTextSlider2409: value [0-9]* -> 140$" "$out" \
  || fail "the arpeggio tempo was not set"
# The arpeggio tempo: address 40 70 28, two bytes of seven bits (140 = 01 0C).
grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 40 70 28 01 0C F7$" "$out" \
  || fail "the arpeggio tempo (40 70 28 01 0C) did not reach the instrument's memory"

check_session_end 27
