#!/usr/bin/env bash
# The host program under a real X server (Xvfb), with the xcb platform: the host opens its own
# window with the editor inside, a test editor is opened from the editor's menu bar with a
# synthetic click and keys, the screen is saved to <build>/screenshots/host-xvfb.png, the window
# is closed as a window manager closes it and the host must end cleanly.
#
#   host_under_x.sh HOST KT_XDRIVE BUILD_DIR
#
# The test bundle (<build>/tests/KT5_7_PTE_test.bundle) is shown: the "&Test" menu of the test
# add-on opens its "Tool Window..." editor; the add-on reports its calls on stderr when
# KT_TEST_ADDON_TRACE is set ("create 2" is that editor's window).
# Every wait has a limit; Xvfb and the host are ended on every way out.
set -u

host="$1"
xdrive="$2"
build="$3"
screenshots="$build/screenshots"
work="$(mktemp -d)"
host_pid=""
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

cleanup() {
  if [ -n "$host_pid" ] && kill -0 "$host_pid" 2>/dev/null; then
    kill -TERM "$host_pid" 2>/dev/null
    sleep 2
    kill -KILL "$host_pid" 2>/dev/null
  fi
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- host output"
  cat "$work/host.out" 2>/dev/null
  echo "--- host errors"
  cat "$work/host.err" 2>/dev/null
  exit 1
}

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (tools/setup.sh installs it)"
done

xvfb_start "$work" || fail "$xvfb_error"
echo "Xvfb on display $DISPLAY"

bundle="$build/tests/KT5_7_PTE_test.bundle"
[ -d "$bundle" ] || fail "no test bundle at $bundle (the target kt_test_bundle lays it out)"
echo "bundle: $bundle"

QT_QPA_PLATFORM=xcb KT_TEST_ADDON_TRACE=1 QT_LOGGING_RULES="qt.qpa.*=false" \
  timeout -s TERM 120 "$host" --bundle "$bundle" >"$work/host.out" 2>"$work/host.err" &
host_pid=$!

wait_for 600 grep -q "running until the window is closed" "$work/host.out" \
  || fail "the host did not show its window"
window="$(sed -n 's/^window: \([0-9]*\),.*/\1/p' "$work/host.out" | head -n1)"
[ -n "$window" ] || fail "the host named no window"
echo "host window: $window"
xdotool getwindowname "$window" | grep -qx "KT5/KT7 (Voice)" || fail "the window is not titled KT5/KT7 (Voice)"

# The add-on reports its calls from the activation on ("uiEvent 0"); the editor marked to open
# by default comes with the first showing, after which the menu bar takes clicks.
wait_for 100 grep -q "test add-on" "$work/host.err" || fail "the test add-on reports no calls"
wait_for 200 grep -q "test add-on.*create 1$" "$work/host.err" || fail "the default editor did not open"
# "&Test" is the menu bar's first popup, at its left end; its second item (after a separator)
# opens the tool window. A click or a key that a busy machine loses is given again (the tool
# window is a single-instance editor: a second opening only raises it). The menu's popup is seen
# as a window shown since the click; the tool window opens inside the plug-in's window, and the
# screenshot waits for the popup to close.
visible_windows() { xdotool search --onlyvisible --name '.*' 2>/dev/null | sort; }
window_shown_since() { comm -13 <(printf '%s\n' "$1") <(visible_windows) | grep -q .; }
opened=0
for attempt in 1 2 3 4 5; do
  before="$(visible_windows)"
  xdotool mousemove --window "$window" 18 9 click 1
  if wait_for 50 window_shown_since "$before"; then
    xdotool key Down Down Return
    if wait_for 50 grep -q "test add-on.*create 2$" "$work/host.err"; then
      opened=1
      break
    fi
  fi
  xdotool key Escape Escape
done
[ "$opened" = 1 ] || fail "the tool window did not open from the Test menu"
echo "opened from the menu: the test add-on's tool window"
wait_for 100 eval '! window_shown_since "$before"' || fail "the Test menu did not close"
mkdir -p "$screenshots"
"$xdrive" grab "$screenshots/host-xvfb.png" 2>"$work/grab.err" \
  || fail "no screenshot: $(cat "$work/grab.err")"
echo "screenshot: $screenshots/host-xvfb.png"

"$xdrive" close "$window" || fail "the window could not be asked to close"
for ((i = 0; i < 600; ++i)); do
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$host_pid" 2>/dev/null; then
  fail "the host did not end after its window was closed"
fi
wait "$host_pid"
status=$?
host_pid=""
[ "$status" = 0 ] || fail "the host ended with status $status"
grep -q "^window closed$" "$work/host.out" || fail "the host did not see its window closed"
grep -q "^session: OK$" "$work/host.out" || fail "the session did not end cleanly"
grep -q "^unload: the plug-in library is unloaded$" "$work/host.out" \
  || fail "the plug-in was not unloaded"
cat "$work/host.out"
echo "PASS"
