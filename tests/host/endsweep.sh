#!/usr/bin/env bash
# The session ended at every moment of a send, for a person to run (not in the suite): the runs
# of endsession.sh for an audition's send and for the edit's send back, each ended by SIGTERM, by
# the host's window closed and by its X server killed, at every STEP ms after the click that
# began the send (0, STEP, 2 STEP, ...) until one run's end came after the send was over. Each
# run is checked as the suite's rows are; a failure's host output is kept.
#
#   tests/host/endsweep.sh HOST BUILD_DIR [JOBS]
#
# JOBS runs that many series at once, each on X servers of its own. KT_END_MESSAGE_MS sets the
# instrument's pace (150 ms a message unless given), KT_END_STEP_MS the step (50). Prints a line a
# run, then the counts; the host output of each failed run goes to BUILD_DIR/end-sweep/. Status
# 0 when every run passed.
set -u

host="$1"
build="$2"
jobs="${3:-1}"
step_ms="${KT_END_STEP_MS:-50}"
kept="$build/end-sweep"
series=(audition:SIGTERM audition:close audition:X-gone edit:SIGTERM edit:close edit:X-gone)

if [ -z "${KT_END_SWEEP_SHARD:-}" ]; then
  rm -rf "$kept"
  mkdir -p "$kept"
  for ((shard = 0; shard < jobs; ++shard)); do
    KT_END_SWEEP_SHARD="$shard/$jobs" bash "$0" "$host" "$build" >"$kept/shard-$shard.log" 2>&1 &
  done
  wait
  cat "$kept"/shard-*.log | grep -E "^(PASS|FAIL) "
  runs="$(cat "$kept"/shard-*.log | grep -cE "^(PASS|FAIL) ")"
  failures="$(cat "$kept"/shard-*.log | grep -c "^FAIL ")"
  echo "runs $runs, passed $((runs - failures)), failed $failures"
  [ "$runs" -gt 0 ] && [ "$failures" = 0 ]
  exit
fi

. "$(dirname "${BASH_SOURCE[0]}")/scriptsession.sh"
. "$(dirname "${BASH_SOURCE[0]}")/endsession.sh"
end_message_ms="${KT_END_MESSAGE_MS:-150}"
shard="${KT_END_SWEEP_SHARD%/*}"
shards="${KT_END_SWEEP_SHARD#*/}"

# Whether the last run's send was over (its voice stored whole) before the end was asked.
send_was_over() {
  local whole=1
  [ "$1" = edit ] && whole=2
  [ "$(sed '/^the session is ending: /q' "$out" | grep -c "instrument: a voice stored whole ")" -ge "$whole" ]
}

for ((i = shard; i < ${#series[@]}; i += shards)); do
  send="${series[i]%:*}"
  cause="${series[i]#*:}"
  for ((ms = 0; ; ms += step_ms)); do
    # A run's failure ends its subshell; what it left running goes with it.
    (
      trap 'if [ -n "$host_pid" ]; then kill -KILL "$host_pid" 2>/dev/null; fi; xvfb_crash_other' EXIT
      end_during_send "$send" "$cause" "${ms}ms" >"$work/run.log" 2>&1
    )
    result=$?
    name="$send $cause ${ms}ms"
    if [ "$result" = 0 ]; then
      echo "PASS $name: $(instrument_after_end)"
    else
      echo "FAIL $name: $(grep -m1 "^FAIL: " "$work/run.log" | cut -c7-)"
      cp "$work/run.log" "$kept/${send}-${cause}-${ms}ms.log"
    fi
    send_was_over "$send" && break
    # A series that never gets past its send (every run failing early) ends too.
    [ "$ms" -ge 20000 ] && break
  done
done
