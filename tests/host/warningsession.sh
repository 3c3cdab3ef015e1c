# Windows that open over the page under X, sourced by host_script_under_x.sh (its helpers,
# $build and $out): Qt ties a window only to a top-level window, and the page's window is a
# child of the host's. On an edit buffer received from the instrument, COMPARE gives its notice,
# the menu bar's Windows menu opens, and so does a selector's drop-down list (the voice's
# sub-category); the screen is saved to <build>/screenshots/host-popups-xvfb.png. Last, the
# tool bar's Store opens the store dialog, a modal question closed at the step's limit (the step
# fails and the host ends with 1). A second session asks the library's "Store the modified
# voice?" question. A third shows Help > Manual's message when xdg-open fails. Qt prints no
# warning in the whole session: every message of
# the plug-in's Qt on the host's standard error carries its type (QT_MESSAGE_PATTERN), and none
# may be a warning; the session has a runtime folder of its own, as a desktop session has.

screenshot="$build/screenshots/host-popups-xvfb.png"
rm -f "$screenshot"
mkdir -p -m 0700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_MESSAGE_PATTERN='%{type}: %{message}' \
  start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
receive editbuffer
click CompareButton
click Windows
click CPullDownMenuNormalSubCat
screenshot host-popups-xvfb.png
click StoreButton within 5000
SCRIPT
)"
end_script_session 120
[ "$status" = 1 ] || fail "the host ended with status $status, not 1 (the store dialog closed at the limit)"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
grep -q "^script line 3: click: clicked QToolButton CompareButton$" "$out" || fail "COMPARE was not clicked"
grep -q "^script line 4: click: opened menu Windows$" "$out" || fail "the Windows menu was not opened"
grep -q "^script line 5: click: clicked CPopup CPullDownMenuNormalSubCat$" "$out" \
  || fail "the sub-category list was not opened"
grep -q "^script line 6: screenshot: $screenshot, 996 x 716$" "$out" || fail "no screenshot reported"
[ -s "$screenshot" ] || fail "no screenshot at $screenshot"
grep -qxF "script line 7: error: a modal dialog of the plug-in held the step past its limit of 5000 ms and was closed" "$out" \
  || fail "the store dialog did not hold the step"
grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "the plug-in was not unloaded"
if grep -q "^warning: \|^critical: " "$work/host.err"; then
  fail "Qt warned: $(grep -m1 "^warning: \|^critical: " "$work/host.err")"
fi

# The library's question: a library voice opened and edited, then another opened by a double
# click asks "Store the modified voice?", a message box held until the step's limit.
XDG_RUNTIME_DIR="$work/runtime" QT_MESSAGE_PATTERN='%{type}: %{message}' \
  start_script_session "$(cat <<'SCRIPT'
open library 1 within 20000
set voiceList 2 within 20000
set AmpVolumeNormal 105 within 20000
set voiceList 3 within 5000
SCRIPT
)"
end_script_session 120
[ "$status" = 1 ] || fail "the host ended with status $status, not 1 (the store question closed at the limit)"
grep -q "^script line 3: set: CDial AmpVolumeNormal: value 100 -> 105$" "$out" \
  || fail "the library voice was not edited"
grep -qxF "script line 4: error: a modal dialog of the plug-in held the step past its limit of 5000 ms and was closed" "$out" \
  || fail "the store question did not hold the step"
if grep -q "^warning: \|^critical: " "$work/host.err"; then
  fail "Qt warned at the store question: $(grep -m1 "^warning: \|^critical: " "$work/host.err")"
fi

# Help > Manual with xdg-open failing: a stand-in, first on the PATH, notes the document it was
# given and ends with 4 (the action failed) once the click's step has reported (the message box
# would otherwise hold the step itself on a slow machine). Once it has ended the editor says that
# the manual could not be shown, in a message box that holds the script's wait; the screen with it
# is saved to <build>/screenshots/host-manual-failed.png, and SIGTERM ends the session.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf "%s" "\$1" >"$work/manual.opened"
i=0
until grep -q "^script line 2: click: " "$out" || [ \$i -ge 600 ]; do
  sleep 0.1
  i=\$((i + 1))
done
exit 4
STANDIN
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_MESSAGE_PATTERN='%{type}: %{message}' \
  start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click Manual within 20000
wait 600000
SCRIPT
)"
grab_when_shown "KT5/KT7 Multi Part Editor" host-manual-failed.png "the manual's message"
kill -TERM "$host_pid"
end_script_session 60
[ "$status" = 0 ] || fail "the host ended with status $status after SIGTERM at the manual's message"
grep -qxF "script line 2: click: triggered menu item Manual..." "$out" || fail "Help > Manual was not triggered"
[ "$(cat "$work/manual.opened" 2>/dev/null)" = "$bundle/Contents/Manual.pdf" ] \
  || fail "xdg-open was not given the bundle's manual"
if grep -q "^warning: \|^critical: " "$work/host.err"; then
  fail "Qt warned at the manual's message: $(grep -m1 "^warning: \|^critical: " "$work/host.err")"
fi
# A notice takes the keyboard when it opens, as a window manager would give it: without one, with
# the pointer away from it, Return answers the COMPARE notice.
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
receive editbuffer
click CompareButton
wait 600000
SCRIPT
)"
wait_for 600 grep -qs "^script line 3: click: clicked QToolButton CompareButton$" "$out" \
  || fail "COMPARE was not clicked"
wait_for 600 xdotool search --onlyvisible --name "^KT5/KT7 Editor\$" >/dev/null \
  || fail "COMPARE gave no notice"
xdotool mousemove 1270 1010
xdotool key Return
wait_for 600 bash -c "! xdotool search --onlyvisible --name '^KT5/KT7 Editor\$' >/dev/null" \
  || fail "Return with the pointer away did not answer the COMPARE notice"
interrupt_session "the session with the COMPARE notice"
echo "windows over the page: a notice, a menu, a drop-down list, the store dialog, the store question and the manual's message without a warning of Qt; the notice answered by Return with the pointer away"
