#!/usr/bin/env bash
# The host's scripted sessions under a real X server (Xvfb), with the xcb platform and the real
# bundle, on a project of their own:
#
# 1. The voice edit window opens inside the host's window, the edit buffer comes from the
#    simulated instrument, a knob is turned with the wheel, a key of the on-screen keyboard and
#    the portamento switch are clicked, the arpeggio tempo is set, element editor 2 opens at a place of its own, the host's
#    window is resized several times (the page must follow each time) and saved to
#    <build>/screenshots/host-script-xvfb.png.
# 2. The host starts again on the project it saved: both windows come back at the same places
#    with the same state (the project it saves again is the same, byte for byte), screenshot
#    <build>/screenshots/host-layout-xvfb.png.
# 3. The editor's first-use preset offer (a modal dialog) is left open: a wait's time limit
#    closes it as a window manager does and the script goes on (a menu item is clicked); then,
#    with the offer open again, Ctrl+C (SIGINT) ends the session cleanly. The screen with the
#    offer open is saved to <build>/screenshots/host-offer-xvfb.png.
# 4. On the saved project again, a script that ends without quit hands the window to the person:
#    the offer it answered while it ran comes back, and Ctrl+C ends the session.
# 5. A modal dialog that a script step opens (the store dialog and the voice list through open,
#    the store dialog and the Save file dialog through the tool bar's buttons; the file dialog
#    comes after the click has returned) is closed once the step's limit has passed,
#    and the step fails with its message; with the store dialog open, SIGTERM ends the session,
#    which saves a project that the host loads again.
# 6. Windows put at the workspace's edges (partly below it, partly right of it) stay there, one put
#    out of reach comes inside; on the next start they come back where they were and a start and
#    quit without a step saves the project byte for byte (<build>/screenshots/host-edges-xvfb.png).
# 7. Compare on an edit buffer received from the instrument (no stored voice to compare with):
#    COMPARE twice says why in a notice and starts no transmission; nothing holds the host, the
#    script goes on and quits, status 0. Screenshot <build>/screenshots/host-compare-xvfb.png.
# 8. A board voice (boardsession.sh): the board page and the native-parameter windows of the
#    seven board kinds, each with a value the instrument stores; a board window edited, the voice
#    edit window raised over it and a library voice auditioned comes back after a restart with its
#    fields; <build>/screenshots/host-board-*.png.
# 9. Closes during a step (closesession.sh): the host's window closed during a wait and with a
#    file dialog up ends the session, saving the project; a file dialog a step opens lives until
#    the step's own limit, which closes it and fails the step. Names typed into the Save dialog:
#    one the editor cannot use is said, one whose file exists is asked about once;
#    <build>/screenshots/host-save-name.png and host-save-overwrite.png.
# 10. The document's state across restarts (documentsession.sh): a paste in the library and an
#    unstored edit still ask before New and before another voice is opened, the first change
#    after the restart and after File > New reaches the instrument after the edit buffer whole,
#    a board voice's native value comes back, a project saved before that state was kept still
#    loads, a key clicked after an audition sends the edit buffer back, then its note on and
#    note off, and after a Store the next change marks the voice edit window's title again;
#    <build>/screenshots/host-document-*.png.
# 11. Windows over the page (warningsession.sh): a notice, a menu, a selector's drop-down list,
#    the store dialog and Help > Manual's message when xdg-open fails open without a warning of
#    Qt; <build>/screenshots/host-popups-xvfb.png and host-manual-failed.png.
# 12. Compare (comparesession.sh): a library voice edited (its volume, its name set as Enter sets
#    it, which the instrument stores) and compared, the session ended by quit and by SIGTERM; the
#    next start shows the edit. <build>/screenshots/host-compare-ended.png. The same for a first
#    session's edit, with nothing received or opened, also ended by SIGHUP
#    (host-first-session-ended.png). A second host on a running session's project is refused,
#    naming the running host's process. Ctrl+Tab after an audition sends the edit buffer back
#    once and a key then plays it (host-ctrl-tab-after-audition.png); a first session's first
#    change goes after the edit buffer whole.
# 13. A session ended during a voice's send (endsession.sh): during an audition's send and during
#    the edit's send back after it, by SIGTERM, by the host's window closed and by its X server
#    killed, each after message k of the send for a few k, and by SIGTERM with Monitor clicked
#    under the audition's progress window: status 0 (1 for the X server gone), the project saved
#    with the edit, the instrument left on the edit whole, sent once after the end was asked.
#
#   host_script_under_x.sh HOST BUILD_DIR [GROUP]
#
# GROUP runs one group of sessions, each on an X server of its own, so that the suite runs the
# groups side by side: layout (1-4, which share a project), modal (5), edges (6, 7), board (8),
# close (9), document and document_files (10: its sessions on the document's marks, and those on
# its files), warning (11), compare (12), end_audition and end_edit (13: the ends during an
# audition's send, and during the edit's send back). Without it, all of them, one after another.
#
# Checked from what the host prints. Every wait has a limit; Xvfb and the host are ended on every
# way out.
set -u

host="$1"
build="$2"
. "$(dirname "${BASH_SOURCE[0]}")/scriptsession.sh"
project="$work/session.kt5proj"
# A session that saves no screenshot of the build's still names one, of its own: the groups run
# side by side, and each removes its session's file before the session starts.
screenshot="$work/none.png"
group="${3:-all}"
runs() { [ "$group" = all ] || [ "$group" = "$1" ]; }

if runs layout; then
# ---- 1. a session as a person has it
screenshot="$build/screenshots/host-script-xvfb.png"
run_script_session "$(cat <<'SCRIPT'
# The voice edit window with the instrument's voice; a knob, a key and a switch, as a person would.
open voiceedit within 20000
receive editbuffer
turn AmpVolumeNormal -3 within 10000
play key within 10000
click PortaSwitchNormal
set cTextSliderArpTempoNormal 100
# A second window, placed by hand; the host's window dragged to other sizes and back.
open element 2 at 300 150 within 20000
resize 1100 800
resize 700 500
resize 640 480
resize 996 716
screenshot host-script-xvfb.png
quit
SCRIPT
)" --project "$project"

grep -q "^window: [0-9]*, 996 x 716, on display" "$out" || fail "the host showed no window of its own"
grep -q "^script line 2: open: the voice edit window is shown$" "$out" \
  || fail "the voice edit window did not open"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
grep -q "^  instrument: bulk request answered from its memory" "$out" \
  || fail "the instrument was not asked for its edit buffer"
grep -q "^script line 4: turn: CDial AmpVolumeNormal: value [0-9]* -> [0-9]*$" "$out" \
  || fail "the knob was not turned"
before="$(sed -n 's/^script line 4: turn: CDial AmpVolumeNormal: value \([0-9]*\) -> \([0-9]*\)$/\1/p' "$out")"
after="$(sed -n 's/^script line 4: turn: CDial AmpVolumeNormal: value \([0-9]*\) -> \([0-9]*\)$/\2/p' "$out")"
[ "$before" != "$after" ] || fail "the knob's value did not change ($before)"
grep -q "^  instrument: parameter change stored in its memory: F0 " "$out" \
  || fail "the knob's parameter change did not reach the instrument's memory"

grep -q "^script line 5: play: pressed at" "$out" || fail "no key was pressed"
grep -Eq "^  MIDI out: 9[0-9A-F] [0-7][0-9A-F] 64$" "$out" \
  || fail "no note on (9n, velocity 100) at the host's MIDI output"
grep -Eq "^  MIDI out: 8[0-9A-F] [0-7][0-9A-F] 64$" "$out" \
  || fail "no note off (8n, velocity 100) at the host's MIDI output"

grep -q "^script line 6: click: clicked COnOffButton PortaSwitchNormal$" "$out" \
  || fail "the portamento switch was not clicked"
sed -n '/^script line 6: click/,/^script line 7:/p' "$out" \
  | grep -q "^  instrument: parameter change stored in its memory: F0 " \
  || fail "the switch's parameter change did not reach the instrument's memory"
grep -q "^script line 7: set: CTextSlider cTextSliderArpTempoNormal: value [0-9]* -> 100$" "$out" \
  || fail "the arpeggio tempo was not set"
sed -n '/^script line 7: set/,/^script line 9:/p' "$out" \
  | grep -q "^  instrument: parameter change stored in its memory: F0 " \
  || fail "the tempo's parameter change did not reach the instrument's memory"

grep -q "^script line 9: open: NormalElement[A-Za-z]* at (300, 150), [0-9]* x [0-9]*$" "$out" \
  || fail "element editor 2 was not opened at (300, 150)"
voice_place="$(sed -n 's/^script line 2: open: \(VoiceEdit[A-Za-z]* at .*\)$/\1/p' "$out")"
element_place="$(sed -n 's/^script line 9: open: \(NormalElement[A-Za-z]* at .*\)$/\1/p' "$out")"
[ -n "$voice_place" ] || fail "the voice edit window's place was not reported"

line=10
for size in "1100 x 800" "700 x 500" "640 x 480" "996 x 716"; do
  grep -q "^script line $line: resize: the page is $size$" "$out" \
    || fail "the page did not follow the window's resize to $size"
  grep -q "^IPropertyPage::Move($size) from a host thread: 0x00000000$" "$out" \
    || fail "the resize to $size was not passed on to the page"
  line=$((line + 1))
done
check_session_end 14
grep -q "^project saved: $project, [0-9]* bytes$" "$out" || fail "the project was not saved"
# Opening, showing and resizing the windows draws none of Qt's font or window warnings.
for warning in "QFont::setPointSize" "must be a top level window"; do
  if grep -q "$warning" "$work/host.err"; then
    fail "Qt warned: $(grep -m1 "$warning" "$work/host.err")"
  fi
done
cp "$project" "$work/first.kt5proj"

# ---- 2. the same project again: the windows come back where they were
screenshot="$build/screenshots/host-layout-xvfb.png"
run_script_session "$(cat <<'SCRIPT'
# Both windows are open already: each open only raises its window and reports its place.
open voiceedit within 20000
open element 2 within 20000
screenshot host-layout-xvfb.png
quit
SCRIPT
)" --project "$project"

grep -q "^project loaded: " "$out" || fail "the saved project was not loaded"
grep -qxF "script line 2: open: $voice_place" "$out" \
  || fail "the voice edit window did not come back as $voice_place"
grep -qxF "script line 3: open: $element_place" "$out" \
  || fail "element editor 2 did not come back as $element_place"
check_session_end 4
cmp -s "$project" "$work/first.kt5proj" \
  || fail "the project saved again differs from the one the first session saved"

# ---- 3. the preset offer left open: a time limit, then Ctrl+C, end it (no screenshot step)
# The offer comes a moment after the page's first showing has opened its windows, in a round of
# the host's main loop. The first step shows the page at its
# own size, which needs no round after the showing, so the offer comes in the wait that follows,
# however busy the machine is; a step that gives input (open) would race it.
screenshot="$work/none.png"
export KT_HOST_SCRIPT_OFFER=leave
run_script_session "$(cat <<'SCRIPT'
resize 996 716 within 20000
# The offer comes while this waits and holds it; the wait's limit closes it.
wait 8000
# The voice edit window's menu item ("Windows" > "Common"), by its text.
click Common
quit
SCRIPT
)"
grep -q "^a modal dialog of the plug-in held the host: 1 modal window(s) of the plug-in asked to close, as a window manager does$" "$out" \
  || fail "the preset offer was not closed when the wait's limit had passed"
grep -q "^script line 3: waited 8000 ms$" "$out" || fail "the wait did not end"
grep -q "^script line 5: click: triggered menu item Common$" "$out" \
  || fail "the menu item Common was not triggered"
grep -q "^session: OK$" "$out" || fail "the session did not end cleanly"

start_script_session "$(cat <<'SCRIPT'
resize 996 716 within 20000
wait 600000
SCRIPT
)"
grab_when_shown "Receive Preset Voices" host-offer-xvfb.png "the preset offer"
interrupt_session "the host, after Ctrl+C,"
grep -q "^a modal dialog of the plug-in held the host: 1 modal window(s) " "$out" \
  || fail "the preset offer was not closed after Ctrl+C"
grep -q "^script: stopped$\|^script line 2: wait: stopped by an interrupt$" "$out" \
  || fail "the script did not stop"
grep -q "^session: OK$" "$out" || fail "the session did not end cleanly after Ctrl+C"
grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "the plug-in was not unloaded"

# ---- 4. the window handed over with a saved layout: the offer answered by the script comes back
unset KT_HOST_SCRIPT_OFFER
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
# The offer comes while this waits; the script answers it and goes on.
wait 2000
SCRIPT
)" --project "$project"
# The offer the script answers shows for a moment too: the one that comes back is the one seen
# once the script has handed the window over.
wait_for 600 grep -qs "^script: done$" "$out" || fail "the script did not hand the window over"
wait_for 600 xdotool search --onlyvisible --name "^Receive Preset Voices$" >/dev/null \
  || fail "the offer did not come back when the script handed the window over"
grep -q "^project loaded: " "$out" || fail "the saved project was not loaded"
grep -q "^script line 3: waited 2000 ms$" "$out" || fail "the offer held the script's wait"
interrupt_session "the host, after Ctrl+C,"
grep -q "^session: OK$" "$out" || fail "the handed-over session did not end cleanly"
fi
if runs modal; then
# ---- 5. modal dialogs that a step opens: the step's limit, then SIGTERM, close them
while IFS='|' read -r opener line; do
  start_script_session "$(printf 'open voiceedit within 20000\n%s\n' "$opener")" \
    --project "$work/modal.kt5proj"
  end_script_session 120
  [ "$status" = 1 ] || fail "$opener: the host ended with status $status, not 1"
  grep -q "^a modal dialog of the plug-in held the host: [1-9][0-9]* modal window(s) " "$out" \
    || fail "$opener: the dialog was not closed"
  grep -qxF "script line 2: error: $line" "$out" || fail "$opener: the step did not fail with: $line"
  grep -q "^project saved: $work/modal.kt5proj, " "$out" || fail "$opener: the project was not saved"
  grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "$opener: the plug-in was not unloaded"
done <<'CASES'
open dialogs 37 within 5000|a modal dialog of the plug-in held the step past its limit of 5000 ms and was closed
open dialogs 17 within 6000|a modal dialog of the plug-in held the step past its limit of 6000 ms and was closed
click StoreButton within 5000|a modal dialog of the plug-in held the step past its limit of 5000 ms and was closed
click SaveButton within 5000|a modal dialog of the plug-in held the step past its limit of 5000 ms and was closed
CASES

rm -f "$work/term.kt5proj"
start_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
click StoreButton within 600000
SCRIPT
)" --project "$work/term.kt5proj"
wait_for 600 xdotool search --onlyvisible --name "^Store Voice$" >/dev/null \
  || fail "the store dialog did not appear"
kill -TERM "$host_pid"
end_script_session 60
[ "$status" = 0 ] || fail "the host ended with status $status after SIGTERM"
grep -q "^script line 2: click: stopped by an interrupt$" "$out" \
  || fail "the click was not stopped by SIGTERM"
grep -q "^project saved: $work/term.kt5proj, " "$out" || fail "the project was not saved after SIGTERM"
grep -q "^session: OK$" "$out" || fail "the session did not end cleanly after SIGTERM"
run_script_session "quit" --project "$work/term.kt5proj"
grep -q "^project loaded: [0-9]* bytes read$" "$out" \
  || fail "the project saved after SIGTERM does not load"

fi
if runs edges; then
# ---- 6. windows at the workspace's edges: placed partly below and partly right of it they stay
# where they were put, one put out of reach comes wholly inside; the next start brings each back
# where it was, and a start and quit without any step of a person saves the project byte for byte
edges="$work/edges.kt5proj"
screenshot="$work/none.png"
run_script_session "$(cat <<'SCRIPT'
open voiceedit at 330 290 within 20000
receive editbuffer
open element 2 at 10 300 within 20000
open element 3 at 940 120 within 20000
open element 4 at 3000 3000 within 20000
quit
SCRIPT
)" --project "$edges"
grep -q "^script line 1: open: VoiceEdit[A-Za-z]* at (330, 290), " "$out" \
  || fail "the voice edit window was not left at (330, 290), partly below the workspace"
grep -q "^script line 3: open: NormalElement[A-Za-z]* at (10, 300), " "$out" \
  || fail "element editor 2 was not left at (10, 300), partly below the workspace"
grep -q "^script line 4: open: NormalElement[A-Za-z]* at (940, 120), " "$out" \
  || fail "element editor 3 was not left at (940, 120), partly right of the workspace"
grep -Eq "^script line 5: open: NormalElement[A-Za-z]* at \([0-9]{1,3}, [0-9]{1,3}\), " "$out" \
  || fail "element editor 4, put out of reach, was not brought into the workspace"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
grep -q "^project saved: $edges, [0-9]* bytes$" "$out" || fail "the edges project was not saved"
cp "$edges" "$work/edges-first.kt5proj"
screenshot="$build/screenshots/host-edges-xvfb.png"
run_script_session "$(cat <<'SCRIPT'
screenshot host-edges-xvfb.png
quit
SCRIPT
)" --project "$edges"
grep -q "^project loaded: " "$out" || fail "the edges project was not loaded"
check_session_end 1
cmp "$edges" "$work/edges-first.kt5proj" >"$work/cmp.out" \
  || fail "a start and quit without a step rewrote the edges project: $(cat "$work/cmp.out")"

# ---- 7. COMPARE with no stored voice to compare with: a notice, no wait for a transmission
screenshot="$build/screenshots/host-compare-xvfb.png"
run_script_session "$(cat <<'SCRIPT'
open voiceedit within 20000
receive editbuffer
click CompareButton
click CompareButton
screenshot host-compare-xvfb.png
quit
SCRIPT
)"
grep -q "^recall result: 0x00000000$" "$out" || fail "the edit buffer was not received"
for line in 3 4; do
  grep -q "^script line $line: click: clicked QToolButton CompareButton$" "$out" \
    || fail "COMPARE was not clicked (script line $line)"
done
grep -q "modal dialog of the plug-in held the host" "$out" \
  && fail "a modal dialog held the host after COMPARE"
grep -q "^script line 5: screenshot: $screenshot, 996 x 716$" "$out" || fail "no screenshot reported"
[ -s "$screenshot" ] || fail "no screenshot at $screenshot"
grep -q "^session: OK$" "$out" || fail "the session after COMPARE did not end cleanly"
grep -q "^unload: the plug-in library is unloaded$" "$out" || fail "the plug-in was not unloaded"

fi
if runs board; then
# ---- 8. a board voice
. "$(dirname "${BASH_SOURCE[0]}")/boardsession.sh"
fi
if runs close; then
# ---- 9. closes during a step
. "$(dirname "${BASH_SOURCE[0]}")/closesession.sh"
fi
if runs document || runs document_files; then
# ---- 10. the library's and the edit buffer's state across a restart
. "$(dirname "${BASH_SOURCE[0]}")/documentsession.sh"
fi
if runs warning; then
# ---- 11. windows over the page without a warning of Qt
. "$(dirname "${BASH_SOURCE[0]}")/warningsession.sh"
fi
if runs compare; then
# ---- 12. ending the session while comparing
. "$(dirname "${BASH_SOURCE[0]}")/comparesession.sh"
fi
if runs end_audition || runs end_edit; then
# ---- 13. the session ended during a send
. "$(dirname "${BASH_SOURCE[0]}")/endsession.sh"
# A few moments of each send for each cause: right after its first messages, in its middle and
# towards its end (a voice is 23 messages, and a busy machine's end may come a few later); the
# last row is a click held under the progress window. Each group takes the rows of its send.
while read -r send cause at held <&4; do
  runs "end_$send" || continue
  end_during_send "$send" "$cause" "$at" "$held"
done 4<<'ROWS'
audition SIGTERM 1
audition SIGTERM 13
edit SIGTERM 2
edit SIGTERM 10
audition close 5
audition close 14
edit close 1
edit close 12
audition X-gone 3
audition X-gone 11
edit X-gone 7
edit X-gone 14
audition SIGTERM 2 monitor
ROWS
echo "session ends: an audition's send and the edit's send back ended by SIGTERM, the window's close and the X server gone at several messages each, and by SIGTERM after Monitor clicked under the progress window, leave the project saved with the edit and the instrument on it"
fi
echo "PASS"
