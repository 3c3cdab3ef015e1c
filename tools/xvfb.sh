# Xvfb for the run command and the tests under X, sourced by them (bash).
#
#   wait_for TENTHS COMMAND...   runs COMMAND until it succeeds, at most TENTHS tenths of a second
#   xvfb_start WORKDIR           starts Xvfb on a free display and exports DISPLAY; false (with
#                                the reason in $xvfb_error) when it does not come up in 10 s
#   xvfb_stop                    ends the Xvfb that xvfb_start started (safe to call twice)

xvfb_pid=""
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

xvfb_start() {
  local work="$1"
  if ! command -v Xvfb >/dev/null; then
    xvfb_error="Xvfb is not installed (tools/setup.sh installs it)"
    return 1
  fi
  # Xvfb picks a free display itself and writes its number once it accepts connections. It
  # does not reset when its last client leaves: a client that connects during a reset fails.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! wait_for 100 test -s "$work/display"; then
    xvfb_error="Xvfb did not start: $(cat "$work/xvfb.log")"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  return 0
}
