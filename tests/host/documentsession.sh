# The document's state across a restart, sourced by host_script_under_x.sh (its helpers, $build,
# $work and $out). A session pastes a voice in the library and receives the edit buffer (an
# unstored edit, "Common*"; the paste checked by the library's question at Ctrl+N), and is ended by
# Ctrl+C, which saves the project. The next session on
# that project still knows both: its first change (a knob turned) reaches the instrument after
# the edit buffer whole, which the new session's instrument did not have; File > New asks "Store
# the modified voice?" (answered No) and then "Save the modified Voice Library?" (answered
# Cancel), and a double click on a voice in the library asks "Store the modified voice?"
# (answered Cancel). On a project of its own, File > New sends nothing, and the first change
# after it reaches the instrument after the new voice ("Init Voice") whole.
# A voice name typed and not ended asks "Store the modified voice?" at Ctrl+N. A voice opened,
# changed and stored, then changed again, shows the mark in the voice edit window's title again.
# Then, with a voice of board XPB300-B3 (--midi sim:board=B3), the native-parameter window's first
# value is set and the session quits; after a restart the window shows the value set, not the
# board's default. Last, a project saved before the document's state
# was kept (data/before-document-state.kt5proj.gz, saved by a session of the editor before then)
# still loads, and the session on it ends cleanly. And a library saved in a session and written by
# another program before the next start is asked about by Save after that start
# (host-document-save-asks.png), not written over. And a host started in a folder of its own
# with a relative --project path saves its project there at the end, also after the import
# dialog opened a file of another folder (host-document-import.png). And a key clicked after an
# audition sends the edit buffer back before its note on, and its note off
# (host-document-audition-key.png), also when the key was clicked under the audition's progress
# window during a slowed send (host-document-key-under-progress.png). And Ctrl+E right after an
# audition, and again after its question was cancelled, asks "Store the modified voice?" (host-document-audition-edit.png,
# host-document-edit-again.png). And a name typed right after Ctrl+2 has sent the edit buffer
# back after an audition reaches the instrument (host-document-typed-after-send.png). And with
# Monitor on, a double click whose second click comes during the audition's send opens the voice
# (host-document-monitor-double-click.png); and Up after Ctrl+2 turns the knob that had the
# keyboard in the voice edit window (host-document-key-after-ctrl-2.png).
#
# The clicks and keys on the library's voices come from xdotool while the script waits; each
# question is found by its window's title and screenshot (host-document-before.png,
# host-document-new-store.png, host-document-new.png, host-document-double-click.png,
# host-document-typed-new.png, host-document-board.png, host-document-earlier-project.png,
# host-document-pasted.png, host-document-stored-turned.png).

document_project="$work/document.kt5proj"
# Waits for the top-level window titled $1, answers it with the key $4 (a button's letter, or
# Escape for Cancel) and waits until it has gone.
answer_question() {
  wait_for 600 xdotool search --onlyvisible --name "^$1\$" >/dev/null \
    || fail "$2: no question \"$1\" came"
  grab_screen "$3" "the question"
  local question
  question="$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)"
  xdotool mousemove --window "$question" 5 5 key "$4"
  wait_for 600 bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null" \
    || fail "$2: the question \"$1\" did not close on $4"
}
cancel_question() { answer_question "$1" "$2" "$3" Escape; }
# Between script line $1 and the next, the instrument stored the edit buffer's common block (a
# bulk dump at 40 70 00, its name beginning with the bytes $2 when given) before any parameter
# change, and a parameter change came.
edit_buffer_before_change() {
  sed -n "/^script line $1: /,/^script line $(($1 + 1)): /p" "$out" | awk -v name="${2:-}" '
    /instrument: bulk dump stored in its memory: F0 43 00 7F 00 00 [0-9A-F][0-9A-F] 40 70 00 / \
      && index($0, "40 70 00 " name) { dump = 1 }
    /instrument: parameter change stored in its memory: / { if (!dump) early = 1; change = 1 }
    END { exit early || !dump || !change }'
}

if runs document; then
rm -f "$document_project"
start_script_session "$(cat <<'SCRIPT'
open library 1 at 0 0 within 20000
open voiceedit at 420 0 within 20000
receive editbuffer
wait 600000
SCRIPT
)" --project "$document_project"
wait_for 600 grep -qs "^script line 3: receive: the edit buffer came from the instrument$" "$out" \
  || fail "the edit buffer was not received"
host_window
# Voice 1 copied onto voice 2. The paste is the library's only change: Ctrl+N asks to save the
# library once it is done (after "Store the modified voice?", which the edit asks, answered No;
# the library's question is cancelled, which ends New), host-document-pasted.png. A double click
# on voice 3 then asks to store the edit.
x_click "$row_x" "$row1_y"
xdotool key ctrl+c
x_click "$row_x" "$row2_y"
xdotool key ctrl+v
xdotool key ctrl+n
answer_question "Store Voice" "Ctrl+N after the paste" host-document-pasted-store.png n
cancel_question "Voice Library" "Ctrl+N after the paste (the paste not done)" \
  host-document-pasted.png
x_click "$row_x" "$row3_y" 2
cancel_question "Store Voice" "a double click before the restart" host-document-before.png
interrupt_session "the session with the paste"
grep -q "^project saved: $document_project, [0-9]* bytes$" "$out" \
  || fail "the project with the paste was not saved"

screenshot="$build/screenshots/host-document-restored.png"
start_script_session "$(cat <<'SCRIPT'
open library 1 at 0 0 within 20000
screenshot host-document-restored.png
open voiceedit at 420 0 within 20000
turn AmpVolumeNormal -3 within 20000
click New within 600000
wait 600000
SCRIPT
)" --project "$document_project"
wait_for 600 grep -qs "^script line 2: screenshot: " "$out" || fail "the restored session did not start"
grep -q "^project loaded: [0-9]* bytes read$" "$out" || fail "the project with the paste was not loaded"
host_window
# The edit first (No lets New drop it), then the library (Cancel ends New).
answer_question "Store Voice" "File > New after the restart" host-document-new-store.png n
cancel_question "Voice Library" "File > New after the restart" host-document-new.png
wait_for 600 grep -q "^script line 5: click: triggered menu item New$" "$out" \
  || fail "File > New did not end after Cancel"
grep -q "^script line 4: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "the knob was not turned after the restart: $(grep '^script line 4:' "$out")"
edit_buffer_before_change 4 \
  || fail "the first change after the restart did not reach the instrument after the edit buffer"
x_click "$row_x" "$row3_y" 2
cancel_question "Store Voice" "a double click after the restart" host-document-double-click.png
interrupt_session "the restored session"
grep -q "^session: OK$" "$out" || fail "the restored session did not end cleanly"

# A voice of the library opened (voice 2, a double click as `set voiceList 2` gives it), a knob
# turned, the edit stored where it came from (the store dialog's Store, by its key Return), and
# a knob turned again: the voice edit window's title shows the mark again
# (host-document-stored-turned.png), and Ctrl+N asks "Store the modified voice?".
screenshot="$build/screenshots/host-document-stored-turned.png"
start_script_session "$(cat <<'SCRIPT'
open library 1 at 0 0 within 20000
open voiceedit at 420 0 within 20000
set voiceList 2 within 20000
turn AmpVolumeNormal -3 within 20000
click StoreButton within 600000
turn AmpVolumeNormal -3 within 20000
screenshot host-document-stored-turned.png
wait 600000
SCRIPT
)" --project "$work/stored.kt5proj"
focus_window "^Store Voice$" >/dev/null || fail "the store dialog did not appear"
xdotool key Return
wait_for 600 grep -qs "^script line 7: screenshot: $screenshot, 996 x 716$" "$out" \
  || fail "no screenshot after the Store and the knob: $(grep '^script line [5-7]:' "$out")"
grep -q "^script line 6: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "the knob was not turned after the Store: $(grep '^script line 6:' "$out")"
host_window
# The script's steps ran inside the host, so the page never had the keyboard, and the store
# dialog leaves it where it was: a click on another row gives it to the page, as a person's would.
x_click "$row_x" "$row1_y"
xdotool key ctrl+n
cancel_question "Store Voice" "Ctrl+N after a Store and a knob turned" \
  host-document-stored-turned-new.png
interrupt_session "the session with the Store"
# The sessions that follow name no screenshot of the build's: their start removes none of these.
screenshot="$work/none.png"

# A voice name typed and not ended, then Ctrl+N: the name is taken as the edit first, as leaving
# the field takes it, so "Store the modified voice?" comes (Cancel keeps the typed name as the
# edit, host-document-typed-new.png).
start_library_session --project "$work/typed.kt5proj"
wait_for 600 grep -qs "^script line 2: open: VoiceEditIEditorExtensions at (420, 0), " "$out" \
  || fail "the voice edit window did not open for the typed name"
host_window
# The name field of the voice edit window at 420, 0 (its text is selected by the click).
x_click 732 128
xdotool type --delay 30 "Typed"
xdotool key ctrl+n
cancel_question "Store Voice" "Ctrl+N with a name typed" host-document-typed-new.png
interrupt_session "the session with the typed name"

# File > New sends nothing; the first change after it sends the new voice first.
new_project="$work/new.kt5proj"
rm -f "$new_project"
run_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click New within 600000
turn AmpVolumeNormal -3 within 20000
quit
SCRIPT
)" --project "$new_project"
grep -q "^script line 2: click: triggered menu item New$" "$out" || fail "File > New was not run"
sed -n '/^script line 2: /,/^script line 3: /p' "$out" | grep -q "^ *instrument: " \
  && fail "File > New sent something to the instrument"
grep -q "^script line 3: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "the knob was not turned after File > New: $(grep '^script line 3:' "$out")"
edit_buffer_before_change 3 "49 6E 69 74 20 56" \
  || fail "the first change after File > New did not reach the instrument after Init Voice"

# A board voice's native value, kept by the project.
board_project="$work/board.kt5proj"
rm -f "$board_project"
run_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
receive editbuffer
click cOnOffButtonNativeParamPlugin
set cTextSlider0 38
quit
SCRIPT
)" --project "$board_project" --midi sim:board=B3
grep -q "^script line 4: set: CTextSlider cTextSlider0: value 36 -> 38$" "$out" \
  || fail "the first value of the XPB300-B3 window was not set from 36 to 38"
grep -q "^project saved: $board_project, [0-9]* bytes$" "$out" || fail "the board project was not saved"
screenshot="$build/screenshots/host-document-board.png"
run_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click cOnOffButtonNativeParamPlugin
screenshot host-document-board.png
set cTextSlider0 40
quit
SCRIPT
)" --project "$board_project" --midi sim:board=B3
grep -q "^script line 4: set: CTextSlider cTextSlider0: value 38 -> 40$" "$out" \
  || fail "after the restart the XPB300-B3 window's first value was not 38: $(grep '^script line 4: ' "$out")"
grep -q "^script line 3: screenshot: $screenshot, 996 x 716$" "$out" || fail "no screenshot of the board window"
grep -q "^session: OK$" "$out" || fail "the board session after the restart did not end cleanly"

echo "document state: the library's and the edit buffer's marks and a board's values kept across restarts, the edit buffer sent whole before the first change after a restart and after File > New, a name being typed taken at Ctrl+N, the edit's mark shown again after a Store and a change"
fi

if runs document_files; then
# Save after a restart: the library saved as "lib" (typed into the Save dialog) is written by
# another program while the editor is closed; on the next start Save asks before it writes over
# it (answered No, host-document-save-asks.png) and the file is left as the other program wrote
# it.
saves="$work/saves"
save_project="$work/save.kt5proj"
mkdir -p "$saves"
rm -f "$save_project"
# Both sessions: Save from the tool bar (the first without a name: its dialog), then quit.
save_steps="open voiceedit within 20000
click SaveButton within 600000
quit"
cd "$saves" || fail "no folder $saves"
start_script_session "$save_steps" --project "$save_project"
cd - >/dev/null || fail "the test's folder went"
focus_window "^Choose a filename to save under$" >/dev/null || fail "the Save dialog did not appear"
xdotool type --delay 30 "lib" && xdotool key Return
end_script_session 60
[ "$status" = 0 ] || fail "the session that saved lib.vxa ended with status $status"
[ -s "$saves/lib.vxa" ] || fail "Save did not write lib.vxa: $(ls -A "$saves")"
grep -q "^project saved: $save_project, [0-9]* bytes$" "$out" || fail "the project naming lib.vxa was not saved"
printf 'another program\n' >>"$saves/lib.vxa"
cp "$saves/lib.vxa" "$work/lib.before"
start_script_session "$save_steps" --project "$save_project"
answer_question "KT5/KT7 Editor" "Save after the restart" host-document-save-asks.png n
end_script_session 60
[ "$status" = 0 ] || fail "the session after the restart ended with status $status"
grep -q "^project loaded: [0-9]* bytes read$" "$out" || fail "the project naming lib.vxa was not loaded"
cmp -s "$saves/lib.vxa" "$work/lib.before" || fail "Save after the restart wrote over lib.vxa"

# A project saved before the document's state was kept (a voice edit window with the
# instrument's voice, the library window at 0, 0) loads as it did: its windows come back, and the
# session saves it again.
earlier_project="$work/earlier.kt5proj"
gunzip -c "$(dirname "${BASH_SOURCE[0]}")/data/before-document-state.kt5proj.gz" >"$earlier_project" \
  || fail "the earlier project could not be unpacked"
screenshot="$build/screenshots/host-document-earlier-project.png"
run_script_session "$(cat <<'SCRIPT'
open library 1 within 20000
open voiceedit within 20000
screenshot host-document-earlier-project.png
quit
SCRIPT
)" --project "$earlier_project"
grep -q "^project loaded: 524403 bytes read$" "$out" || fail "the earlier project did not load"
grep -q "^script line 1: open: VoiceLibraryIEditorExtensions at (0, 0), " "$out" \
  || fail "the earlier project's library window did not come back at (0, 0)"
grep -q "^script line 3: screenshot: $screenshot, 996 x 716$" "$out" \
  || fail "no screenshot of the earlier project"
grep -q "^project saved: $earlier_project, [0-9]* bytes$" "$out" \
  || fail "the earlier project was not saved again"
grep -q "^session: OK$" "$out" || fail "the session on the earlier project did not end cleanly"
# A relative --project path, and the import dialog (the library's editor 2, "Import..." of its
# Edit menu) opening a file of another folder during the session: the project is saved where the
# path named it at the start (the dialog leaves the process's current folder alone). A click in
# the dialog gives it the keyboard, its Open File is pressed by its key, Alt+O, as a person
# presses it, and the file typed into the file dialog.
relative="$(cd "$work" && pwd -P)/relative"
mkdir -p "$relative/projects"
rm -f "$relative/projects/import.kt5proj"
cd "$relative" || fail "no folder $relative"
start_script_session "$(cat <<'SCRIPT'
open library 1 at 0 0 within 20000
open library 2 at 640 0 within 20000
wait 600000
SCRIPT
)" --project projects/import.kt5proj
cd - >/dev/null || fail "the test's folder went"
wait_for 600 grep -qs "^script line 2: open: ImportIEditorExtensions at (640, 0), " "$out" \
  || fail "the import dialog did not open at (640, 0)"
host_window
x_click 790 220
xdotool key alt+o
focus_window "^Choose a File to Open$" >/dev/null \
  || fail "the import dialog's file dialog did not appear"
xdotool type --delay 30 "$saves/lib.vxa" && xdotool key Return
wait_for 600 bash -c "! xdotool search --onlyvisible --name '^Choose a File to Open\$' >/dev/null" \
  || fail "the import dialog's file dialog did not close"
grab_screen host-document-import.png "the import dialog with lib.vxa"
interrupt_session "the session with the import"
grep -q "^project saved: $relative/projects/import.kt5proj, [0-9]* bytes$" "$out" \
  || fail "the project of a relative path was not saved where it named: $(grep '^error: ' "$out")"
[ -s "$relative/projects/import.kt5proj" ] || fail "no project at $relative/projects/import.kt5proj"
[ -e "$saves/projects" ] && fail "the project went to the imported file's folder"
# A key of the voice edit window clicked after an audition (Monitor on, voice 1 of the library
# clicked), both clicks from xdotool as a person's: the click sends the edit buffer back first
# (the window changed), then its note on and its note off go out, and the key is not left lit
# (host-document-audition-key.png): the send's progress window takes no release.
# What the instrument got of voices and of the keyboard's note ($1), else a failure ($2 names the
# session and what it should have got).
heard_in_order() {
  local heard
  heard="$(instrument_heard "$voice_sent")"
  [ "$heard" = "$1" ] || fail "$2: the instrument got $heard"
}
start_monitor_session "a key after it"
# The bulk dump that closes a voice's send; the audition's send is the first to the instrument.
voice_sent="instrument: bulk dump stored in its memory: F0 43 00 7F 00 00 00 0F 0F 00 62 F7"
x_click "$row_x" "$row1_y"
wait_for 600 grep -qs "$voice_sent" "$out" || fail "the click on voice 1 auditioned nothing"
# Note 65 (41) of the voice edit window's keyboard, pressed and released at once.
key_x=697
key_y=475
xdotool mousemove --window "$window" "$key_x" "$key_y" mousedown 1 mouseup 1
wait_for 600 grep -Eqs "^  MIDI out: 8[0-9A-F] 41 64$" "$out" \
  || fail "the key clicked after an audition sent no note off"
grab_screen host-document-audition-key.png "the key clicked after an audition"
interrupt_session "the session with the audition"
heard_in_order "voice voice note-on note-off" "after the audition (the auditioned voice, the edit buffer's, then the note on and its note off)"
grep -q "^session: OK$" "$out" || fail "the session with the audition did not end cleanly"
# A key of the voice edit window clicked under an audition's progress window while the send runs
# (KT_SIM_MESSAGE_MS: the instrument takes 100 ms over each message, so the send lasts seconds):
# the click goes through the window to the key, which plays once the send is over: the edit
# buffer goes back, then the note on and its note off (host-document-key-under-progress.png).
KT_SIM_MESSAGE_MS=100 start_monitor_session "a key under the progress window"
x_click "$row_x" "$row1_y"
wait_for 600 xdotool search --onlyvisible --name "^Transmitting bulk data" >/dev/null \
  || fail "the audition showed no progress window"
progress="$(xdotool search --onlyvisible --name "^Transmitting bulk data" | head -n 1)"
eval "$(xdotool getwindowgeometry --shell "$progress")"
progress_x=$X progress_y=$Y progress_w=$WIDTH progress_h=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$window")"
at_x=$((X + key_x)) at_y=$((Y + key_y))
[ "$at_x" -gt "$progress_x" ] && [ "$at_x" -lt $((progress_x + progress_w)) ] \
  && [ "$at_y" -gt "$progress_y" ] && [ "$at_y" -lt $((progress_y + progress_h)) ] \
  || fail "the key at $at_x, $at_y is not under the progress window ($progress_w x $progress_h at $progress_x, $progress_y)"
xdotool mousemove --window "$window" "$key_x" "$key_y" mousedown 1 mouseup 1
xdotool search --onlyvisible --name "^Transmitting bulk data" >/dev/null \
  || fail "the send ended before the key was clicked"
grab_screen host-document-key-under-progress.png "the key clicked under the progress window"
wait_for 600 grep -Eqs "^  MIDI out: 8[0-9A-F] 41 64$" "$out" \
  || fail "the key clicked under the progress window played no note"
interrupt_session "the session with a key under the progress window"
heard_in_order "voice voice note-on note-off" "the key under the progress window (the audition, the edit buffer, then the note)"
# A Monitor session ($1 names it) in which the library's voice $3 (at the height $2) is auditioned
# by a click, its progress window closed again.
audition_session() {
  start_monitor_session "$1"
  x_click "$row_x" "$2"
  wait_for 600 grep -qs "$voice_sent" "$out" || fail "$1: the click on voice $3 auditioned nothing"
  wait_for 600 bash -c "! xdotool search --onlyvisible --name '^Transmitting bulk data' >/dev/null" \
    || fail "$1: the audition's progress window did not close"
}
# Ways out of an audition that turn to no other window, where the instrument played from its own
# keys would go on with the auditioned voice: the library window closed (Windows > Close from the
# menu's keys, and by its key Ctrl+W, which the window's frame does not claim as well) and the
# session ended (SIGTERM, as quit, a close and Ctrl+C end it). Each sends the edit buffer back at
# once, the session's end without a progress window, before the ports close
# (host-document-library-closed.png: the voice edit window left after the close).
for close_keys in "alt+w Return" "ctrl+w"; do
  audition_session "the library closed by $close_keys while auditioning" "$row1_y" 1
  xdotool key $close_keys
  wait_for 600 bash -c "[ \"\$(grep -c '$voice_sent' '$out')\" -ge 2 ]" \
    || fail "the library window closed by $close_keys while auditioning sent the edit buffer back not"
  grab_screen host-document-library-closed.png "the library window closed while auditioning"
  interrupt_session "the session with the library closed by $close_keys while auditioning"
  grep -q "Ambiguous shortcut" "$work/host.err" && fail "$close_keys was claimed by two actions"
  heard_in_order "voice voice" "the library closed by $close_keys while auditioning (the audition, then the edit buffer)"
done
audition_session "the session ended while auditioning" "$row1_y" 1
kill -TERM "$host_pid"
end_script_session 60
[ "$status" = 0 ] || fail "the session ended while auditioning: the host ended with status $status"
grep -q "^session: OK$" "$out" || fail "the session ended while auditioning did not end cleanly"
heard_in_order "voice voice" "the session ended while auditioning (the audition, then the edit buffer)"
# Ctrl+E with a voice of the library chosen by a click that auditions it (Monitor on), keys from
# xdotool to whatever has the keyboard: the audition's progress window took the keyboard and gave
# it back to nobody, so Ctrl+E did nothing. It asks "Store the modified voice?" about the
# received edit (host-document-audition-edit.png); Cancel, and Ctrl+E asks again: the question
# gives the keyboard back too.
audition_session "Ctrl+E after it" "$row3_y" 3
xdotool key ctrl+e
cancel_question "Store Voice" "Ctrl+E after an audition" host-document-audition-edit.png
xdotool key ctrl+e
cancel_question "Store Voice" "Ctrl+E after the question was cancelled" host-document-edit-again.png
interrupt_session "the session with Ctrl+E after an audition"
# A name typed right after a send that a key began: Ctrl+2 turns back to the voice edit window
# after an audition (the edit buffer goes back), and at once its name field is clicked and
# "Typed" typed and ended by Return, keys and click from xdotool in one run as a person's. The
# instrument stores the name typed, after the edit buffer (host-document-typed-after-send.png).
start_monitor_session "a name typed after Ctrl+2"
x_click "$row_x" "$row1_y"
wait_for 600 grep -qs "$voice_sent" "$out" || fail "the click on voice 1 auditioned nothing"
sent_before="$(grep -c "$voice_sent" "$out")"
xdotool key ctrl+2 mousemove --window "$window" 732 128 click 1 type "Typed"
xdotool key Return
# The name's characters T, y, p, e, d at 40 70 00 to 04 of the edit buffer's common block, each
# stored after the voice that Ctrl+2 sent back.
typed_name_stored() {
  local at=0 value after
  after="$(awk -v mark="$voice_sent" -v n="$((sent_before + 1))" 'index($0, mark) { seen++ } seen >= n' "$out")"
  for value in 54 79 70 65 64; do
    grep -q "instrument: parameter change stored in its memory: F0 43 10 7F 00 40 70 0$at $value F7$" \
      <<<"$after" || return 1
    at=$((at + 1))
  done
}
wait_for 600 typed_name_stored \
  || fail "the name typed right after Ctrl+2 did not reach the instrument after the edit buffer"
grab_screen host-document-typed-after-send.png "the name typed right after Ctrl+2"
interrupt_session "the session with a name typed after Ctrl+2"
# A double click on a voice of the library with Monitor on, its two clicks from xdotool a
# millisecond apart, as one person's: the first click's release starts the audition's send, the
# second click comes while it runs and still reaches the library, which opens the voice: asked
# first about the received edit ("Store the modified voice?", answered No), then shown in the voice
# edit window (host-document-monitor-double-click.png).
start_monitor_session "a double click"
xdotool mousemove --window "$window" "$row_x" "$row3_y" click --repeat 2 --delay 1 1
answer_question "Store Voice" "a double click with Monitor on" \
  host-document-monitor-double-click-asks.png n
grab_screen host-document-monitor-double-click.png "the voice opened by a double click"
interrupt_session "the session with a double click with Monitor on"
# A key after Ctrl+2: the voice edit window's volume knob clicked (it takes the keyboard), a voice
# of the library auditioned, Ctrl+2 back to the voice edit window, then Up. The knob turns: the
# instrument stores a parameter change after the voice Ctrl+2 sent back
# (host-document-key-after-ctrl-2.png).
start_monitor_session "a key after Ctrl+2"
x_click 722 174
x_click "$row_x" "$row1_y"
wait_for 600 grep -qs "$voice_sent" "$out" || fail "Ctrl+2: the click on voice 1 auditioned nothing"
sent_before="$(grep -c "$voice_sent" "$out")"
xdotool key ctrl+2
wait_for 600 bash -c "[ \"\$(grep -c '$voice_sent' '$out')\" -gt $sent_before ]" \
  || fail "Ctrl+2 after an audition did not send the edit buffer back"
xdotool key Up
changed_after_ctrl_2() {
  awk -v mark="$voice_sent" -v n="$((sent_before + 1))" 'index($0, mark) { seen++ } seen >= n' "$out" \
    | grep -q "instrument: parameter change stored in its memory: "
}
wait_for 600 changed_after_ctrl_2 || fail "Up after Ctrl+2 changed nothing in the instrument"
grab_screen host-document-key-after-ctrl-2.png "the key after Ctrl+2"
interrupt_session "the session with a key after Ctrl+2"
echo "document files: Save asks after a restart about a file changed meanwhile, an earlier project loaded, a relative project path saved after an import, a key clicked after an audition sounds the edit buffer and ends, also clicked under the progress window during the send, the library window closed and the session ended while auditioning send the edit buffer back, Ctrl+E after an audition and after a question asks, a name typed right after Ctrl+2 reaches the instrument, a double click with Monitor on opens its voice, a key after Ctrl+2 reaches the window's control"
fi
