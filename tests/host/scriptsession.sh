# What the scripted host sessions under Xvfb share, sourced by them (bash) after setting
# $host and $build; $screenshot names the file a session's screenshot step saves, set before it:
#
#   fail MESSAGE...               prints the message and the host's output, ends with status 1
#   run_script_session SCRIPT [ARGS...]
#                                 runs the host with the session's copy of the real bundle
#                                 ($bundle, no preset voices known), the script and the further
#                                 host arguments under xcb; its output is in $out
#   start_script_session SCRIPT [ARGS...]
#                                 the same in the background: the host's process is $host_pid;
#                                 $out holds only this host's output
#   end_script_session LIMIT      waits at most LIMIT seconds for that host to end; its exit
#                                 status is in $status
#   grab_screen FILE WHAT         the whole screen into <build>/screenshots/FILE, or fails saying
#                                 that WHAT has no screenshot
#   grab_when_shown TITLE FILE WHAT
#                                 waits for a window titled TITLE (fails saying that WHAT did not
#                                 appear), then grab_screen FILE WHAT until two grabs are alike
#   focus_window TITLE            waits until a window whose title matches the pattern TITLE is
#                                 shown and has the keyboard focus (given again while a window of
#                                 that title is replaced or not yet mapped); prints its id
#   host_window                   waits until the host has printed its window and puts its id
#                                 into $window
#   start_monitor_session WHAT [STEP [ARGS...]]
#                                 the library at 0, 0 and the voice edit window at 420, 0 on a
#                                 received edit, Monitor on, then STEP; waits
#   start_library_session [ARGS...]
#                                 start_script_session with the library at 0, 0 and the voice
#                                 edit window at 420, 0, waiting
#   x_click X Y [COUNT]           COUNT clicks (1 unless given) of the left button at X, Y of
#                                 $window, from the X server as a person's
#   check_session_end LINE        the screenshot reported by script line LINE and saved, the
#                                 script done, the session and the unload clean; prints the
#                                 host's output and PASS
#
# Xvfb is started on sourcing and it and the work folder go on every way out.

work="$(mktemp -d)"
out="$work/host.out"
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/xvfb.sh"

host_pid=""

# A wait on a session started in the background is over once that host has gone: a host that
# crashed shows its output at once, not after every later wait's limit.
wait_is_over() { [ -n "$host_pid" ] && ! kill -0 "$host_pid" 2>/dev/null; }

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
# ctest ends a group at its time limit with SIGTERM: the group still shows the session it was in.
trap 'fail "the group was ended by a signal (its time limit?) during the session below"' TERM INT

fail() {
  echo "FAIL: $*"
  echo "--- host output"
  cat "$work/host.out" 2>/dev/null
  echo "--- host errors"
  tail -n 40 "$work/host.err" 2>/dev/null
  if wait_is_over; then
    wait "$host_pid"
    echo "--- the host has ended, status $?"
  fi
  if [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "--- the X server has ended; its log"
    tail -n 20 "$work/xvfb.log" 2>/dev/null
  fi
  exit 1
}

xvfb_start "$work" || fail "$xvfb_error"
echo "Xvfb on display $DISPLAY"

# The sessions run on a bundle of their own, so that the editor starts in its first-use state
# whatever a person's run stored in the build's bundle (the preset-voice cache, "KT5_7PRESETS",
# in its installation folder), and nothing a session stores there reaches the build's bundle:
# the build's files linked (hard links: the plug-in's add-on scan takes each library for the one
# already loaded) and a copy of the installation folder without the cache.
build_bundle="$build/KT5_7_PTE.bundle"
[ -d "$build_bundle" ] || fail "no bundle at $build_bundle"
bundle="$work/KT5_7_PTE.bundle"
cp -al "$build_bundle" "$bundle" 2>"$work/bundle.err" \
  || fail "the bundle's files could not be linked into $bundle: $(cat "$work/bundle.err")"
rm -rf "$bundle/Contents/KPEDITOR"
cp -R "$build_bundle/Contents/KPEDITOR" "$bundle/Contents/KPEDITOR" \
  || fail "the installation folder could not be copied into $bundle"
rm -f "$bundle/Contents/KPEDITOR/KT5_7/KT5_7PRESETS"

run_script_session() {
  printf '%s\n' "$1" >"$work/session.script"
  shift
  rm -f "$screenshot"
  QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
    timeout -s TERM 180 "$host" --bundle "$bundle" --script "$work/session.script" "$@" \
    >"$work/host.out" 2>"$work/host.err"
  local status=$?
  [ "$status" = 0 ] || fail "the host ended with status $status"
}

start_script_session() {
  printf '%s\n' "$1" >"$work/session.script"
  shift
  # The last session's output is emptied before the new host starts: the redirection below
  # empties the files only once the background process runs, and a wait for this session's
  # lines must not find the last one's meanwhile.
  : >"$work/host.out"
  : >"$work/host.err"
  QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
    timeout -s TERM 180 "$host" --bundle "$bundle" --script "$work/session.script" "$@" \
    >"$work/host.out" 2>"$work/host.err" &
  host_pid=$!
}

end_script_session() {
  local tenths=$(($1 * 10))
  for ((i = 0; i < tenths; ++i)); do
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$host_pid" 2>/dev/null && fail "the host did not end within $1 s"
  wait "$host_pid"
  status=$?
  host_pid=""
}

# Ends the running session by Ctrl+C (SIGINT), as a person in its terminal would; it must end
# within a minute with status 0 ($1 names the session in the failure, which shows its output).
interrupt_session() {
  kill -INT "$host_pid"
  end_script_session 60
  [ "$status" = 0 ] || fail "$1 ended with status $status"
}

focus_window() {
  local title="$1" id=""
  wait_for 600 eval 'id="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | tail -n1)" &&
    [ -n "$id" ] && xdotool windowfocus --sync "$id" 2>/dev/null &&
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ]' || return 1
  echo "$id"
}

grab_screen() {
  mkdir -p "$build/screenshots"
  "$build/tests/kt_xdrive" grab "$build/screenshots/$1" 2>"$work/grab.err" \
    || fail "no screenshot of $2: $(cat "$work/grab.err")"
}

# Painted: a window just mapped may still be blank or half drawn, so the screen is grabbed until
# two grabs in a row are alike.
grab_when_shown() {
  wait_for 600 xdotool search --onlyvisible --name "^$1\$" >/dev/null || fail "$3 did not appear"
  local file="$2" what="$3" last="$work/last-grab.png"
  rm -f "$last"
  wait_for 600 eval 'grab_screen "$file" "$what" && { cmp -s "$build/screenshots/$file" "$last" ||
    { cp "$build/screenshots/$file" "$last"; false; }; }' || fail "$what did not settle into one picture"
}

host_window() {
  wait_for 600 grep -qs "^window: [0-9]*, " "$out" || fail "the host showed no window"
  window="$(sed -n 's/^window: \([0-9]*\), .*/\1/p' "$out" | head -n 1)"
}

# What the instrument got, in order, of the voices whose last dump matches $1 and of note 65
# (41) of the voice edit window's keyboard: "voice", "note-on", "note-off", separated by blanks.
instrument_heard() {
  grep -E "$1|^  MIDI out: [89][0-9A-F] 41 64$" "$out" \
    | sed -E 's/^  MIDI out: 9.*/note-on/; s/^  MIDI out: 8.*/note-off/; s/.*bulk dump.*/voice/' \
    | paste -sd' '
}

x_click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat "${3:-1}" 1; }

check_session_end() {
  grep -q "^script line $1: screenshot: $screenshot, 996 x 716$" "$out" \
    || fail "no screenshot reported"
  [ -s "$screenshot" ] || fail "no screenshot at $screenshot"
  grep -q "^script: done$" "$out" || fail "the script did not end well"
  grep -q "^session: OK$" "$out" || fail "the session did not end cleanly"
  grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "the plug-in was not unloaded"
  cat "$out"
  echo "PASS"
}

# A session with the library at 0, 0 and the voice edit window at 420, 0 that waits; the further
# host arguments as given.
start_library_session() {
  start_script_session "open library 1 at 0 0 within 20000
open voiceedit at 420 0 within 20000
wait 600000" "$@"
}

# The voice library's rows in the host's window (its frame at 0, 0 of the workspace), and the tool
# bar's Monitor button.
row_x=45
row1_y=139
row2_y=154
row3_y=169
monitor_x=211
monitor_y=33

# A session with the library, the voice edit window on a received (unstored) edit and Monitor on
# ($1 names it in a failure); then the step $2, when given, and the further host arguments.
start_monitor_session() {
  local what="$1" step="${2:-}"
  shift $(($# < 2 ? $# : 2))
  start_script_session "open library 1 at 0 0 within 20000
open voiceedit at 420 0 within 20000
receive editbuffer
click MonitorButton
${step:+$step
}wait 600000" "$@"
  wait_for 600 grep -qs "^script line 4: click: clicked QToolButton MonitorButton$" "$out" \
    || fail "Monitor was not switched on before the audition ($what)"
  if [ -n "$step" ]; then
    wait_for 600 grep -qs "^script line 5: " "$out" || fail "script line 5 did not run ($what)"
  fi
  host_window
}
