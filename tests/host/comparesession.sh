# Ending a session while comparing keeps the edits, sourced by host_script_under_x.sh (its
# helpers, $build and $out). On a new project, voice 2 of "Normal User 1" is opened from the voice
# library (a double click on its row), its volume turned from 100 to 105, its name set to "Foo"
# (committed as Enter commits it: the instrument stores the name's first letter), and COMPARE
# clicked: the edit buffer now holds the stored voice (100), the edit waits in the compare cache.
# The session then ends, once by quit and once by SIGTERM; the next start on the project shows
# 105 and "Foo" each time (<build>/screenshots/host-compare-ended.png: the voice edit window after
# the restart), COMPARE sends the opened voice and the store dialog opens on it
# (<build>/screenshots/host-compare-store.png), where Return stores the edit. A knob turned while
# comparing fails its step at once: the window is greyed. A first session does the same edit on a
# new project with nothing received or opened, without COMPARE, ended by quit, SIGTERM and SIGHUP
# (the terminal closed): the next start shows it too
# (<build>/screenshots/host-first-session-ended.png); its name, "Big Pad", holds a blank, which the
# script gives in quotes. While a session that a signal ends runs, a second host on its project is
# refused at start, naming the first one's process, and writes nothing. Last, what the instrument
# holds: Ctrl+Tab after an audition sends the edit buffer back once, and a key then plays it
# (<build>/screenshots/host-ctrl-tab-after-audition.png); a first session's first change reaches
# the instrument after the edit buffer whole.

# Each run removes the file named by $screenshot first: this block's own, not the block before's.
screenshot="$build/screenshots/host-compare-ended.png"
# The name each block gives the voice; the window shows it padded to ten characters.
name="Foo"
padded() { printf '%-10s' "$name"; }

compare_steps="open library 1 within 20000
set voiceList 2 within 20000
set AmpVolumeNormal 105 within 20000
set cNameEditorNormal \"$name\" within 20000
click CompareButton within 20000"

# The volume turned from $3 (a pattern) to 105 and the name set to $name at script lines $2 and
# $2 + 1 of the session just run, and the project $4 saved; $1 says which session.
check_edit_made() {
  grep -q "^script line $2: set: CDial AmpVolumeNormal: value $3 -> 105$" "$out" \
    || fail "$1: the volume was not turned from $3 to 105: $(grep "^script line $2:" "$out")"
  grep -qx "script line $(($2 + 1)): set: CNameEditor cNameEditorNormal: value .* -> $(padded)" "$out" \
    || fail "$1: the name was not set to $name: $(grep "^script line $(($2 + 1)):" "$out")"
  grep -q "^project saved: $4, [0-9]* bytes$" "$out" || fail "$1: the project was not saved"
}

# The voice opened, edited and compared: script lines 2 to 5 of the session just run.
check_compared_edit() {
  grep -q "^script line 2: set: [A-Za-z]* voiceList: opened row 2 " "$out" \
    || fail "$1: voice 2 was not opened from the voice library"
  check_edit_made "$1" 3 100 "$2"
  sed -n '/^script line 4: /,/^script line 5: /p' "$out" \
    | grep -q "^ *instrument: parameter change stored in its memory: F0 43 10 7F 00 40 70 00 46 F7$" \
    || fail "$1: the instrument did not store the name's first letter"
  grep -q "^script line 5: click: clicked QToolButton CompareButton$" "$out" \
    || fail "$1: COMPARE was not clicked"
}

# A first session's edit: script lines 2 and 3.
check_first_edit() {
  check_edit_made "$1" 2 "[0-9]*" "$2"
}

# The start of a restart's script: the voice edit window, the volume and the name set again, and
# the screenshot $1. A session that kept the edit finds both there already: setting 105 finds
# 105, and setting the name finds $name (padded to its ten characters).
restart_steps() {
  printf '%s\n' "open voiceedit within 20000" "set AmpVolumeNormal 105 within 20000" \
    "set cNameEditorNormal \"$name\" within 20000" "screenshot $1"
}

# The restarted session $1 loaded the project and showed the edit, and saved screenshot $2.
check_edit_back() {
  grep -q "^project loaded: " "$out" || fail "$1: the project was not loaded again"
  grep -q "^script line 2: set: CDial AmpVolumeNormal: value 105 -> 105$" "$out" \
    || fail "$1: the next start does not show the edited volume 105: $(grep '^script line 2:' "$out")"
  grep -q "^script line 3: set: CNameEditor cNameEditorNormal: value $(padded) -> $name *\$" "$out" \
    || fail "$1: the next start does not show the name $name: $(grep '^script line 3:' "$out")"
  grep -q "^script line 4: screenshot: $build/screenshots/$2, 996 x 716$" "$out" \
    || fail "$1: no screenshot of the restarted session"
  [ -s "$build/screenshots/$2" ] || fail "$1: no screenshot at $build/screenshots/$2"
}

# The next start on project $2 shows the edit. Store and Compare still point at voice 2 of
# "Normal User 1": COMPARE sends it to the instrument (and COMPARE off sends the edit back), and
# the store dialog opens with that voice chosen (host-compare-store.png): Return stores the edit
# there, as the library's row 2 then shows.
check_edit_kept() {
  screenshot="$build/screenshots/host-compare-ended.png"
  local store_shot="$build/screenshots/host-compare-store.png"
  rm -f "$screenshot" "$store_shot"
  start_script_session "$(restart_steps host-compare-ended.png)
click CompareButton within 20000
click CompareButton within 20000
click StoreButton within 600000
open library 1 within 20000
set voiceList 2 within 20000
quit" --project "$2"
  # The store dialog of this session (the file of the session before may still be $out).
  wait_for 600 xdotool search --onlyvisible --name "^Store Voice$" >/dev/null \
    || fail "$1: the store dialog did not open after the restart"
  grab_screen host-compare-store.png "the store dialog ($1)"
  xdotool mousemove --window "$(xdotool search --onlyvisible --name "^Store Voice$" | head -n 1)" 5 5 \
    key Return
  end_script_session 60
  [ "$status" = 0 ] || fail "$1: the restarted session ended with status $status"
  check_edit_back "$1" host-compare-ended.png
  # Each COMPARE's voice reaches the instrument whole: a bulk dump it stores.
  local step
  for step in 5 6; do
    grep -q "^script line $step: click: clicked QToolButton CompareButton$" "$out" \
      || fail "$1: COMPARE (script line $step) was not clicked: $(grep "^script line $step:" "$out")"
    sed -n "/^script line $step: /,/^script line $((step + 1)): /p" "$out" \
      | grep -q "^ *instrument: bulk dump stored in its memory: F0 43 " \
      || fail "$1: COMPARE (script line $step) sent no voice to the instrument after the restart"
  done
  grep -q "^script line 7: click: clicked QToolButton StoreButton$" "$out" \
    || fail "$1: the store dialog did not store on Return: $(grep '^script line 7:' "$out")"
  [ -s "$store_shot" ] || fail "$1: no screenshot at $store_shot"
  grep -q "^script line 9: set: [A-Za-z]* voiceList: opened row 2 (Foo *)$" "$out" \
    || fail "$1: Return did not store the edit into voice 2: $(grep '^script line 9:' "$out")"
  grep -q "^session: OK$" "$out" || fail "$1: the restarted session did not end cleanly"
}

# The next start on project $2 shows the first session's edit.
check_first_edit_kept() {
  screenshot="$build/screenshots/host-first-session-ended.png"
  run_script_session "$(restart_steps host-first-session-ended.png)
quit" --project "$2"
  check_edit_back "$1" host-first-session-ended.png
  grep -q "^session: OK$" "$out" || fail "$1: the restarted session did not end cleanly"
}

# A second host started on the project $2 of the running session ($1 names it) is refused before
# it opens anything, naming the running host's process (the child of $host_pid, which is
# timeout's), and leaves the project as it was.
check_second_host_refused() {
  local second="$work/second.out" before after status=0 first
  before="$(cksum "$2" 2>&1)"
  QT_QPA_PLATFORM=offscreen timeout -s TERM 120 "$host" --bundle "$bundle" --project "$2" \
    >"$second" 2>&1 || status=$?
  after="$(cksum "$2" 2>&1)"
  [ "$status" = 1 ] || fail "$1: a second host on the project ended with status $status: $(cat "$second")"
  first="$(sed -n "s|^error: the project file $2 is in use by another host: process \([0-9]*\) holds it ($2.lock)$|\1|p" "$second")"
  [ -n "$first" ] || fail "$1: the second host did not say the project is in use: $(cat "$second")"
  [ "$(ps -o ppid= -p "$first" | tr -d ' ')" = "$host_pid" ] \
    || fail "$1: the second host named process $first, not the running host"
  grep -q "^project: no session is opened on $2; end that host's session first or give another --project$" "$second" \
    || fail "$1: the second host did not say what to do: $(cat "$second")"
  grep -q "HXConnect" "$second" && fail "$1: the second host connected: $(cat "$second")"
  [ "$before" = "$after" ] || fail "$1: the second host changed the project"
}

# Runs the steps $2 on a new project, the session ended once by quit and once by each signal of
# $5... (TERM, HUP) once the script has handed the window over, a second host refused meanwhile;
# after each, $3 checks the edit made and $4 that the next start shows it ($1 names the
# sessions).
end_by_quit_and_by_signals() {
  local session="$1" steps="$2" made="$3" kept="$4" signal
  shift 4
  local project="$work/$session-quit.kt5proj"
  rm -f "$project"
  run_script_session "$steps
quit" --project "$project"
  "$made" "$session, quit" "$project"
  "$kept" "$session, quit" "$project"

  for signal in "$@"; do
    project="$work/$session-$signal.kt5proj"
    rm -f "$project"
    start_script_session "$steps" --project "$project"
    wait_for 600 grep -q "^script: done$" "$out" \
      || fail "$session, SIG$signal: the script did not hand the window over"
    check_second_host_refused "$session, SIG$signal" "$project"
    kill "-$signal" "$host_pid"
    end_script_session 60
    [ "$status" = 0 ] || fail "$session, SIG$signal: the host ended with status $status"
    grep -q "^session: OK$" "$out" || fail "$session, SIG$signal: the session did not end cleanly"
    [ ! -e "$project.lock" ] || fail "$session, SIG$signal: the project's lock file was left"
    "$made" "$session, SIG$signal" "$project"
    "$kept" "$session, SIG$signal" "$project"
  done
}

end_by_quit_and_by_signals compare "$compare_steps" check_compared_edit check_edit_kept TERM

# While comparing the voice edit window is greyed: a turn of its knob fails at once and says why
# (not after its limit with "no parameter change reached ..."); the project still holds the edit.
compare_project="$work/compare-greyed.kt5proj"
rm -f "$compare_project"
start_script_session "$compare_steps
turn AmpVolumeNormal 1 within 20000
quit" --project "$compare_project"
end_script_session 60
[ "$status" = 1 ] || fail "greyed: the host ended with status $status, not 1"
grep -q "^script line 6: error: .* AmpVolumeNormal is disabled$" "$out" \
  || fail "greyed: the turn did not fail as disabled: $(grep '^script line 6:' "$out")"
check_compared_edit "greyed" "$compare_project"
echo "compare: the edit made before COMPARE (a volume, a name) is kept when the session ends by quit and by SIGTERM, and COMPARE and Store point at the opened voice after the restart"

# A first session: on a new project, with nothing received or opened, the voice the window shows
# is edited and the session ends; the next start shows the edit.
screenshot="$build/screenshots/host-first-session-ended.png"
name="Big Pad"
end_by_quit_and_by_signals first-session "open voiceedit within 20000
set AmpVolumeNormal 105 within 20000
set cNameEditorNormal \"$name\" within 20000" check_first_edit check_first_edit_kept TERM HUP
echo "compare: a first session's edit (nothing received or opened: a volume, a name with a blank) is kept when the session ends by quit, by SIGTERM and by SIGHUP; a second host on the running session's project is refused, naming its process"

# What the instrument holds, from outside: the library at 0, 0 of the workspace, the voice edit
# window at 420, 0.
# The bulk dump that closes a normal voice's send.
voice_end="instrument: bulk dump stored in its memory: F0 43 00 7F 00 00 00 0F 0F 00 62 F7"

# Back from an audition by the keyboard: Monitor on, voice 1 of the library clicked (the
# instrument plays it), Ctrl+Tab to the voice edit window (the edit buffer goes back), a key of
# its keyboard clicked. The instrument gets the auditioned voice, the edit buffer, then the note
# on and its note off: never the auditioned voice again (the keys' releases never reach the
# library's list, which would audition voice 1 once more).
# <build>/screenshots/host-ctrl-tab-after-audition.png: the voice edit window active after it.
screenshot="$build/screenshots/host-ctrl-tab-after-audition.png"
rm -f "$screenshot"
start_monitor_session "Ctrl+Tab"
xdotool mousemove --window "$window" 45 139 click 1
wait_for 600 grep -qs "$voice_end" "$out" || fail "Ctrl+Tab: the click on voice 1 auditioned nothing"
wait_for 600 bash -c "! xdotool search --onlyvisible --name '^Transmitting bulk data' >/dev/null" \
  || fail "Ctrl+Tab: the audition's progress window did not close"
xdotool key ctrl+Tab
wait_for 600 bash -c "[ \"\$(grep -c '$voice_end' '$out')\" -ge 2 ]" \
  || fail "Ctrl+Tab after an audition sent the edit buffer back not"
wait_for 600 bash -c "! xdotool search --onlyvisible --name '^Transmitting bulk data' >/dev/null" \
  || fail "Ctrl+Tab: the edit buffer's progress window did not close"
# Note 65 (41) of the voice edit window's keyboard, pressed and released at once.
xdotool mousemove --window "$window" 697 475 mousedown 1 mouseup 1
wait_for 600 grep -Eqs "^  MIDI out: 8[0-9A-F] 41 64$" "$out" \
  || fail "Ctrl+Tab: the key clicked after it sent no note off"
grab_screen host-ctrl-tab-after-audition.png "the key clicked after Ctrl+Tab"
interrupt_session "Ctrl+Tab: the session"
heard="$(instrument_heard "$voice_end")"
[ "$heard" = "voice voice note-on note-off" ] \
  || fail "Ctrl+Tab after an audition: the instrument got $heard (not the audition, the edit buffer, then the note on and its note off)"
grep -q "^session: OK$" "$out" || fail "Ctrl+Tab: the session did not end cleanly"
echo "compare: Ctrl+Tab after an audition sends the edit buffer back once, and the key after it plays the edit buffer"

# A first session's first change: on a new project, nothing received or opened, the knob turned
# reaches the instrument after the voice the window shows, whole (its common block at 40 70 00),
# not alone into the instrument's own voice.
first_project="$work/first-change.kt5proj"
rm -f "$first_project"
screenshot="$work/none.png"
run_script_session "open voiceedit within 20000
turn AmpVolumeNormal -3 within 20000
quit" --project "$first_project"
grep -q "^script line 2: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "first change: the knob was not turned: $(grep '^script line 2:' "$out")"
sed -n '/^script line 2: /,/^script line 3: /p' "$out" | awk '
  /instrument: bulk dump stored in its memory: F0 43 00 7F 00 00 [0-9A-F][0-9A-F] 40 70 00 / { dump = 1 }
  /instrument: parameter change stored in its memory: / { if (!dump) early = 1; change = 1 }
  END { exit early || !dump || !change }' \
  || fail "a first session's first change did not reach the instrument after the edit buffer whole"
grep -q "^session: OK$" "$out" || fail "first change: the session did not end cleanly"
echo "compare: a first session's first change reaches the instrument after the edit buffer whole"
