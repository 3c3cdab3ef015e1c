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
echo "board voice: the board page, the seven native-parameter windows and the page's windows shown"
