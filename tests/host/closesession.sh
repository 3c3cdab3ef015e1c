# Closes during a script step, sourced by host_script_under_x.sh (its helpers, $work and $out):
#
# 1. The host's window closed (as a window manager asks) while a step waits: the session ends at
#    once, as SIGTERM ends it, and saves the project.
# 2. A file dialog that a step opens (the tool bar's Open) lives until the step's own limit, not
#    the click's short settling wait's; the host's window closed with the dialog up closes the
#    dialog and ends the session, which saves the project.
# (The tool bar's Save dialog, closed at its step's limit, which fails the step, is a row of the
# modal dialogs' table in host_script_under_x.sh.)
# 3. Names typed into the tool bar's Save dialog as a person types them (xdotool): ".hidden" is
#    said to be no name for a library file (<build>/screenshots/host-save-name.png) and the
#    dialog comes again; "bystander.vxa", present, is asked about once, by the editor, naming the
#    file it writes (<build>/screenshots/host-save-overwrite.png). The window's close with the
#    question up ends the session; the folder is as it was.
# 4. Without a window manager, the keyboard is back on the page after each file dialog and
#    question: Ctrl+S after No at the overwrite question, Ctrl+O after Escape there, after Escape
#    in the Open dialog and after a completed Save As (<build>/screenshots/host-keys-after-save-as.png).

# The host's X window, once it has shown the voice edit window (script line 1).
voice_edit_host_window() {
  wait_for 600 grep -q "^script line 1: open: the voice edit window is shown$" "$out" \
    || fail "the voice edit window did not open"
  sed -n 's/^window: \([0-9]*\),.*/\1/p' "$out" | head -n1
}

# Asks the host's window to close, as a window manager does: the host must end within 30 s,
# saving the project $work/close.kt5proj, and cleanly.
close_host_window() {
  "$build/tests/kt_xdrive" close "$1" || fail "the host's window could not be asked to close"
  end_script_session 30
  [ "$status" = 0 ] || fail "the host ended with status $status after its window was closed"
  grep -q "^project saved: $work/close.kt5proj, " "$out" || fail "the project was not saved after the close"
  grep -q "^session: OK$" "$out" || fail "the session did not end cleanly after the close"
}

# ---- 1. a wait
rm -f "$work/close.kt5proj"
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
wait 600000
SCRIPT
)" --project "$work/close.kt5proj"
window="$(voice_edit_host_window)"
[ -n "$window" ] || fail "the host named no window"
close_host_window "$window"
grep -q "^script line 2: wait: stopped by a close of the host's window$" "$out" \
  || fail "the wait was not stopped by the window's close"

# ---- 2. the Open dialog: it stays past the click's settling wait, and the window's close ends it
rm -f "$work/close.kt5proj"
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click OpenButton within 60000
SCRIPT
)" --project "$work/close.kt5proj"
window="$(voice_edit_host_window)"
wait_for 600 xdotool search --onlyvisible --name "^Choose a File to Open$" >/dev/null \
  || fail "the Open dialog did not appear"
# The click's settling wait is long over; the dialog is still the person's.
sleep 3
xdotool search --onlyvisible --name "^Choose a File to Open$" >/dev/null \
  || fail "the Open dialog went before the step's limit"
grep -q "modal dialog of the plug-in held the host" "$out" \
  && fail "the Open dialog was closed before the step's limit"
close_host_window "$window"
grep -q "^a modal dialog of the plug-in held the host: [1-9][0-9]* modal window(s) " "$out" \
  || fail "the Open dialog was not closed when the host's window was closed"
grep -q "^script line 2: click: stopped by a close of the host's window$" "$out" \
  || fail "the click was not stopped by the window's close"

# ---- 3. names typed into the Save dialog
# The dialog, the editor's message or question (by title) once it is the one shown, focused.
names="$work/names"
mkdir -p "$names" "$build/screenshots"
printf 'another program\n' >"$names/bystander.vxa"
cp "$names/bystander.vxa" "$work/bystander.before"
rm -f "$work/close.kt5proj"
# The host runs in that folder, where its Save dialog starts.
cd "$names" || fail "no folder $names"
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click SaveButton within 600000
SCRIPT
)" --project "$work/close.kt5proj"
cd - >/dev/null || fail "the test's folder went"
window="$(voice_edit_host_window)"
focus_window "^Choose a filename to save under$" >/dev/null || fail "the Save dialog did not appear"
xdotool type --delay 30 ".hidden" && xdotool key Return
focus_window "^KT5/KT7 Editor$" >/dev/null || fail "the unusable name was not said"
grab_screen host-save-name.png "the name's message"
xdotool key Return
# The dialog comes again; a name whose library is present is asked about by the editor alone.
focus_window "^Choose a filename to save under$" >/dev/null || fail "the Save dialog did not come again"
# The dialog holds the refused name, selected or not: it is replaced.
xdotool key ctrl+a && xdotool type --delay 30 "bystander.vxa" && xdotool key Return
focus_window "^KT5/KT7 Editor$" >/dev/null || fail "the overwrite question did not come"
[ "$(xdotool search --onlyvisible --name "^Choose a filename to save under$" | wc -l)" -le 1 ] \
  || fail "the file dialog asked a question of its own"
grab_screen host-save-overwrite.png "the overwrite question"
close_host_window "$window"
[ "$(ls -A "$names")" = "bystander.vxa" ] || fail "the Save dialog's names wrote files: $(ls -A "$names")"
cmp -s "$names/bystander.vxa" "$work/bystander.before" || fail "bystander.vxa was written over"

# ---- 4. the keyboard after each file dialog and question
# Without a window manager nothing but the editor gives the keyboard back when a file dialog or a
# question closes. Each shortcut below, from xdotool to whatever has the keyboard as a person's
# keys go, must reach the page right after the window before it closed: Ctrl+S after No at the
# overwrite question, Ctrl+O after Escape there, Ctrl+O after Escape in the Open dialog, Ctrl+O
# after a completed Save As, whose library is written under the name typed.
rm -f "$work/close.kt5proj"
cd "$names" || fail "no folder $names"
start_library_session --project "$work/close.kt5proj"
cd - >/dev/null || fail "the test's folder went"
wait_for 600 grep -qs "^script line 2: open: " "$out" || fail "keys: the voice edit window did not open"
host_window
save_dialog="^Choose a filename to save under$"
open_dialog="^Choose a File to Open$"
# Waits for a window titled $1 ($2 names the shortcut that should have opened it), then types $3
# into it (nothing when empty) and ends with the key $4; waits until the window has gone.
answer_window() {
  focus_window "$1" >/dev/null || fail "$2 reached nothing"
  [ -z "$3" ] || { xdotool key ctrl+a && xdotool type --delay 30 "$3"; }
  xdotool key "$4"
  wait_for 600 bash -c "! xdotool search --onlyvisible --name '$1' >/dev/null" \
    || fail "the window that $2 opened did not close on $4"
}
# A voice of the library clicked: the page has the keyboard.
x_click 45 139
xdotool key ctrl+s
answer_window "$save_dialog" "Ctrl+S" "bystander.vxa" Return
answer_window "^KT5/KT7 Editor$" "the Save dialog's name of a present file" "" n
xdotool key ctrl+s
answer_window "$save_dialog" "Ctrl+S after No at the overwrite question" "bystander.vxa" Return
answer_window "^KT5/KT7 Editor$" "the Save dialog's name of a present file" "" Escape
xdotool key ctrl+o
answer_window "$open_dialog" "Ctrl+O after Escape at the overwrite question" "" Escape
xdotool key ctrl+o
answer_window "$open_dialog" "Ctrl+O after Escape in the Open dialog" "" Escape
xdotool key ctrl+s
answer_window "$save_dialog" "Ctrl+S after Escape in the Open dialog" "typed.vxa" Return
wait_for 600 test -s "$names/typed.vxa" || fail "the library was not saved as typed.vxa"
xdotool key ctrl+o
focus_window "$open_dialog" >/dev/null || fail "Ctrl+O after a completed Save As reached nothing"
grab_screen host-keys-after-save-as.png "the Open dialog that Ctrl+O opened after Save As"
xdotool key Escape
interrupt_session "the session with keys after file dialogs"
cmp -s "$names/bystander.vxa" "$work/bystander.before" || fail "bystander.vxa was written over"

echo "closes: the host's window closed during a wait and with a file dialog up, the file dialog kept until then; Save As names said and asked about once; the keyboard back on the page after each file dialog and question"
