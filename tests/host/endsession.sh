# Sessions ended during a voice's send, sourced by host_script_under_x.sh (groups end_audition
# and end_edit) and by endsweep.sh (their helpers, $build, $work and $out). A Monitor session on a
# received edit named "Edited" (the instrument slowed by KT_SIM_MESSAGE_MS) sends a voice: an
# audition (voice 1 of the library clicked), or the edit sent back (Monitor clicked off on the
# tool bar after a whole audition). The session is ended during that send, once a number of its
# messages have reached the instrument (the suite's rows) or a time after the click that began it
# (endsweep.sh), by SIGTERM, by the host's window closed as a window manager closes it, or by its
# X server killed (an Xvfb of the run's own). Each time the host ends with status 0 (1 for the X
# server gone), the project is saved with the edit, and the instrument is left on the edit whole:
# the edit went to it whole once after the end was asked where it then held another voice or part
# of one, never where it held the edit already, and nothing of another voice went there after the
# end was asked.

end_project="$work/end.kt5proj"
end_edit="Edited"
# The instrument's pace, in ms a message (a normal voice's send is 23 messages).
end_message_ms=50

# The host's output as the instrument saw the end: "wanted [V] got [V ...]", the voice its edit
# buffer should have got after the end was asked ("Edited": the edit) and every voice that went
# there after it, each by its name once whole, or "(part of a voice)" when its send was begun
# (its header came) and not ended. Before the send the instrument holds the edit (received, named
# by parameter changes); a bulk dump begins another voice, and a voice stored whole is the one it
# holds.
instrument_after_end() {
  awk -v edit="\"$end_edit\"" '
    BEGIN { on = 1 }
    /^the session is ending: / { ended = 1; wanted = on ? "" : edit; next }
    /^  instrument: bulk dump stored in its memory: / {
      if (!ended)
        on = 0
      else if (/ 7F 00 00 00 0E 0F 00 /)   # the header of a normal voice, at 0E 0F 00
        sent[begun = ++voices] = "(part of a voice)"
    }
    /^  instrument: a voice stored whole in its edit buffer: / {
      name = substr($0, index($0, ": \"") + 2)
      if (!ended)
        on = name == edit
      else if (begun)
        sent[begun] = name
      else
        sent[++voices] = name
      begun = 0
    }
    END {
      for (i = 1; i <= voices; ++i)
        got = got (i > 1 ? " " : "") sent[i]
      printf "wanted [%s] got [%s]", ended ? wanted : "no end asked", got
    }' "$out"
}

# end_during_send SEND CAUSE AT [HELD]
#   SEND   audition, or edit (sent back by Monitor off after a whole audition)
#   CAUSE  SIGTERM, close (the host's window, as a window manager closes it) or X-gone
#   AT     K (the end once K messages of the send have reached the instrument) or Nms (N ms
#          after the click that began the send)
#   HELD   monitor: Monitor clicked on the tool bar while the audition's progress window is up
#          (the click is held until the send is over), AT counted from that click
# Fails (fail) with what went wrong, naming the run.
end_during_send() {
  local send="$1" cause="$2" at="$3" held="${4:-}" moment="message $3"
  [[ "$at" == *ms ]] && moment="$at"
  local what="the session ended by $cause after $moment of the $send send${held:+ (Monitor clicked under its progress window)}"
  local display="$DISPLAY"
  if [ "$cause" = X-gone ]; then
    xvfb_start_other "$work" || fail "$what: $xvfb_error"
    export DISPLAY="$xvfb_other_display"
  fi
  rm -f "$end_project"
  KT_SIM_MESSAGE_MS="$end_message_ms" start_monitor_session "$what" \
    "set cNameEditorNormal \"$end_edit\" within 20000" --project "$end_project"
  local dumps="instrument: bulk dump stored in its memory: "
  x_click "$row_x" "$row1_y"
  if [ "$send" = edit ]; then
    wait_for 600 grep -qs "instrument: a voice stored whole in its edit buffer: " "$out" \
      || fail "$what: the click on voice 1 auditioned nothing whole"
    wait_for 600 bash -c "! xdotool search --onlyvisible --name '^Transmitting bulk data' >/dev/null" \
      || fail "$what: the audition's progress window did not close"
    x_click "$monitor_x" "$monitor_y"
  elif [ -n "$held" ]; then
    wait_for 600 xdotool search --onlyvisible --name "^Transmitting bulk data" >/dev/null \
      || fail "$what: the audition showed no progress window"
    x_click "$monitor_x" "$monitor_y"
  fi
  local before
  before="$(grep -c "$dumps" "$out")"
  if [[ "$at" == *ms ]]; then
    sleep "$(awk -v ms="${at%ms}" 'BEGIN { print ms / 1000 }')"
  else
    wait_for 600 eval '[ "$(grep -c "$dumps" "$out")" -ge $((before + at)) ]' \
      || fail "$what: message $at of the send did not reach the instrument"
  fi
  case "$cause" in
    SIGTERM) kill -TERM "$host_pid" ;;
    close) "$build/tests/kt_xdrive" close "$window" || fail "$what: the host's window could not be asked to close" ;;
    X-gone) xvfb_crash_other ;;
  esac
  end_script_session 60
  export DISPLAY="$display"
  if [ "$cause" = X-gone ]; then
    [ "$status" = 1 ] || fail "$what: the host ended with status $status, not 1"
    grep -q "^session: FAILED: the X server of display $xvfb_other_display has gone; the session ends as at an interrupt$" "$out" \
      || fail "$what: the host did not end for the X server gone"
  else
    [ "$status" = 0 ] || fail "$what: the host ended with status $status"
    grep -q "^session: OK$" "$out" || fail "$what: the session did not end cleanly"
  fi
  grep -q "^project saved: $end_project, [0-9]* bytes$" "$out" || fail "$what: the project was not saved"
  # The edit's name as the project holds it, padded to its ten characters.
  grep -aqF "$(printf '%-10s' "$end_edit")" "$end_project" \
    || fail "$what: the saved project does not hold the edit \"$end_edit\""
  grep -q "^instrument: at the end its edit buffer holds \"$end_edit\", whole; " "$out" \
    || fail "$what: $(grep "^instrument: at the end " "$out" || echo "the instrument said nothing at the end")"
  local after
  after="$(instrument_after_end)"
  [[ "$after" =~ ^wanted\ \[(.*)\]\ got\ \[(.*)\]$ ]] && [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] \
    || fail "$what: the voices sent into the instrument's edit buffer after the end was asked: $after"
  echo "$what: the instrument's edit buffer after the end was asked: $after"
}
