# Closes during a script step, sourced by host_script_under_x.sh (its helpers, $work and $out):
#
# 1. The host's window closed (as a window manager asks) while a step waits: the session ends at
#    once, as SIGTERM ends it, and saves the project.
# 2. A file dialog that a step opens (the tool bar's Open) lives until the step's own limit, not
#    the click's short settling wait's; the host's window closed with the dialog up closes the
#    dialog and ends the session, which saves the project.
# (The tool bar's Save dialog, closed at its step's limit, which fails the step, is a row of the
# modal dialogs' table in host_script_under_x.sh.)

# The host's X window, once it has shown the voice edit window (script line 1).
host_window() {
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
window="$(host_window)"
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
window="$(host_window)"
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

echo "closes: the host's window closed during a wait and with a file dialog up, the file dialog kept until then"
