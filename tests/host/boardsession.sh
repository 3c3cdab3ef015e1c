# A board voice under X, sourced by host_script_under_x.sh (its helpers, $build and $out): the
# simulated instrument starts with a voice of board XPB300-B1 in its edit buffer
# (--midi sim:board=B1). The voice edit window receives it and shows its board page
# (host-board-page.png); the page's native-parameter button opens the board's window. Then the
# board kind is chosen on the page, one kind after the other, and each time the window of the new
# kind takes the place of the one before: one host start shows all seven, since choosing a kind
# is a person's edit that the instrument stores. In each window one value is set, which the
# instrument stores, and the window is saved filled (host-board-B1.png .. host-board-B7.png).
# Last, the page's element detail and controller-set buttons open their windows
# (host-board-buttons.png).
# Then a restart with a board window: a voice of board XPB300-B3 (--midi sim:board=B3) received
# and its native-parameter window's first value set, the voice edit window raised over that window
# again (as a person's next edit there does), a voice of the library auditioned (Monitor on, a
# click from xdotool), and the session ended by Ctrl+C. The next start reopens the windows bottom
# first, the board window before the voice edit window that selects the board it shows: the
# board window comes back with its fields and the value set (host-board-restored.png).

screenshot="$build/screenshots/host-board-buttons.png"
# The first value field of each kind's window, and a value within its range that is not the
# board's default: B1 unison on, B2 and B6 their second mode, B3 and B5 note C3, B4 carrier level
# 100, B7 filter EG depth +6.
board_values=(1 1 60 100 60 1 70)
board_script="open voiceedit within 20000
receive editbuffer
screenshot host-board-page.png
click cOnOffButtonNativeParamPlugin"
for n in 1 2 3 4 5 6 7; do
  [ "$n" = 1 ] || board_script+="
set cPluginBoardName XPB300-B$n"
  board_script+="
set cTextSlider0 ${board_values[$((n - 1))]}
screenshot host-board-B$n.png"
done
board_script+="
click cOnOffButtonElmDetailPlugin
click cOnOffButtonCtrlPlugin
screenshot host-board-buttons.png
quit"
run_script_session "$board_script" --midi sim:board=B1

grep -q "^MIDI: simulated instrument (definition set .*), edit buffer board=B1$" "$out" \
  || fail "the simulated instrument did not start with a board voice"
grep -q "^script line 1: open: the voice edit window is shown$" "$out" \
  || fail "the voice edit window did not open"
grep -q "^recall result: 0x00000000$" "$out" || fail "the board voice was not received"
grep -q "^script line 3: screenshot: $build/screenshots/host-board-page.png, 996 x 716$" "$out" \
  || fail "no screenshot of the board page"
grep -q "^script line 4: click: clicked COnOffButton cOnOffButtonNativeParamPlugin$" "$out" \
  || fail "the native-parameter button was not clicked"

# The lines of script step $1 and what was printed below it.
step_lines() {
  sed -n "/^script line $1: /,/^script line $(($1 + 1)): /p" "$out"
}
line=5
for n in 1 2 3 4 5 6 7; do
  if [ "$n" != 1 ]; then
    step_lines "$line" | grep -q "^script line $line: set: CPopup cPluginBoardName: chose XPB300-B$n$" \
      || fail "board kind XPB300-B$n was not chosen"
    step_lines "$line" \
      | grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 4C 20 40 0$n 00 1$n F7$" \
      || fail "the instrument did not store board kind XPB300-B$n"
    line=$((line + 1))
  fi
  value="${board_values[$((n - 1))]}"
  step_lines "$line" | grep -q "^script line $line: set: CTextSlider cTextSlider0: value [-0-9]* -> $value$" \
    || fail "the first value of the XPB300-B$n window was not set"
  step_lines "$line" \
    | grep -q "^  instrument: parameter change stored in its memory: F0 43 10 7F 00 4C 20 00 $(printf '%02X' "$value") F7$" \
    || fail "the instrument did not store the value set in the XPB300-B$n window"
  line=$((line + 1))
  grep -q "^script line $line: screenshot: $build/screenshots/host-board-B$n.png, 996 x 716$" "$out" \
    || fail "no screenshot of the XPB300-B$n window"
  line=$((line + 1))
done
grep -q "^script line $line: click: clicked COnOffButton cOnOffButtonElmDetailPlugin$" "$out" \
  || fail "the element detail button was not clicked"
grep -q "^script line $((line + 1)): click: clicked COnOffButton cOnOffButtonCtrlPlugin$" "$out" \
  || fail "the controller-set button was not clicked"
grep -q "^script line $((line + 2)): screenshot: $screenshot, 996 x 716$" "$out" \
  || fail "no screenshot of the board page's windows"
for picture in page B1 B2 B3 B4 B5 B6 B7 buttons; do
  [ -s "$build/screenshots/host-board-$picture.png" ] || fail "host-board-$picture.png was not saved"
done
grep -q "^session: OK$" "$out" || fail "the board voice's session did not end cleanly"

# ---- the board window across a restart, after an edit and an audition
board_project="$work/board-restart.kt5proj"
rm -f "$board_project"
start_script_session "open library 1 at 0 0 within 20000
open voiceedit at 420 0 within 20000
receive editbuffer
click cOnOffButtonNativeParamPlugin
set cTextSlider0 38
open voiceedit
click MonitorButton
wait 600000" --project "$board_project" --midi sim:board=B3
wait_for 600 grep -qs "^script line 7: click: clicked QToolButton MonitorButton$" "$out" \
  || fail "Monitor was not switched on before the audition: $(grep '^script line' "$out" | tail -n 1)"
grep -q "^script line 5: set: CTextSlider cTextSlider0: value 36 -> 38$" "$out" \
  || fail "the first value of the XPB300-B3 window was not set from 36 to 38"
host_window
# Voice 1 of the library (its frame at 0, 0 of the workspace), auditioned: the instrument stores
# the voice, whose send the dump at 0F 0F 00 closes.
x_click 45 139
wait_for 600 grep -qs "instrument: bulk dump stored in its memory: F0 43 00 7F 00 00 00 0F 0F 00 62 F7" "$out" \
  || fail "the click on voice 1 of the library auditioned nothing"
interrupt_session "the session with the board window and the audition"
grep -q "^project saved: $board_project, [0-9]* bytes$" "$out" \
  || fail "the project with the board window was not saved"
screenshot="$build/screenshots/host-board-restored.png"
# The first step waits for the windows of the saved layout; a field of the board window that is
# not shown cannot be set. Then the board window is raised over the library for the screenshot.
run_script_session "set cTextSlider0 40 within 20000
open detail 31
screenshot host-board-restored.png
quit" --project "$board_project" --midi sim:board=B3
grep -q "^script line 1: set: CTextSlider cTextSlider0: value 38 -> 40$" "$out" \
  || fail "after the restart the XPB300-B3 window had no first field showing 38: $(grep '^script line 1: ' "$out")"
grep -q "^script line 2: open: XPB300B3 at " "$out" || fail "the XPB300-B3 window was not raised"
check_session_end 3 >/dev/null
echo "board voice: the board page, the seven native-parameter windows and the page's windows shown; the board window back with its fields after a restart"
