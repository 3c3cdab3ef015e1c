# Xvfb for the run command and the tests under X, sourced by them (bash).
#
#   wait_for TENTHS COMMAND...   runs COMMAND until it succeeds, at most TENTHS tenths of a second
#   xvfb_start WORKDIR           starts Xvfb on a free display and exports DISPLAY; false (with
#                                the reason in $xvfb_error) when it does not come up in 10 s
#   xvfb_stop                    ends every Xvfb started here (safe to call twice)
#   xvfb_start_other WORKDIR     starts one more Xvfb the same way, one at a time, for a run that
#                                takes its X server away; its display in $xvfb_other_display,
#                                DISPLAY left alone, its log in WORKDIR/xvfb-other.log
#   xvfb_crash_other             kills that one as a crash does (SIGKILL) and removes the socket
#                                and lock a crash leaves

xvfb_pid=""
xvfb_other_pid=""
xvfb_other_display=""
xvfb_error=""

wait_for() {
  local tenths="$1"
  shift
  for ((i = 0; i < tenths; ++i)); do
    "$@" && return 0
    # A sourcing script may define wait_is_over: true once what is awaited can no longer come
    # (the process that would bring it has gone); the wait then ends after one last look.
    if declare -F wait_is_over >/dev/null && wait_is_over; then
      "$@"
      return
    fi
    sleep 0.1
  done
  return 1
}

# Starts an Xvfb that writes its display number into $1 and its output into $2: its process in
# $xvfb_launched, its display (":N") in $xvfb_launched_display.
xvfb_launch() {
  local numberfile="$1" log="$2"
  if ! command -v Xvfb >/dev/null; then
    xvfb_error="Xvfb is not installed (tools/setup.sh installs it)"
    return 1
  fi
  # Xvfb picks a free display itself and writes its number once it accepts connections. It
  # does not reset when its last client leaves: a client that connects during a reset fails.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" >"$log" 2>&1 &
  xvfb_launched=$!
  if ! wait_for 100 test -s "$numberfile"; then
    xvfb_error="Xvfb did not start: $(cat "$log")"
    return 1
  fi
  xvfb_launched_display=":$(head -n1 "$numberfile")"
}

xvfb_start() {
  xvfb_launch "$1/display" "$1/xvfb.log" || return 1
  xvfb_pid=$xvfb_launched
  export DISPLAY="$xvfb_launched_display"
}

xvfb_start_other() {
  rm -f "$1/display-other"
  xvfb_launch "$1/display-other" "$1/xvfb-other.log" || return 1
  xvfb_other_pid=$xvfb_launched
  xvfb_other_display="$xvfb_launched_display"
}

xvfb_crash_other() {
  [ -n "$xvfb_other_pid" ] || return 0
  kill -KILL "$xvfb_other_pid" 2>/dev/null || true
  wait "$xvfb_other_pid" 2>/dev/null || true
  rm -f "/tmp/.X11-unix/X${xvfb_other_display#:}" "/tmp/.X${xvfb_other_display#:}-lock"
  xvfb_other_pid=""
}

xvfb_stop() {
  xvfb_crash_other
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  return 0
}
