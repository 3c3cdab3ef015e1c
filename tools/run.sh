#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the plug-in bundle and runs the host program with it
# against the simulated instrument, the voice edit window open in the host's window. The project
# is kept in <build>/session.kt5proj: each run loads what the one before saved.
#
# With a display (DISPLAY set) the host opens the voice edit window, and the window is the
# person's until it is closed. Without one the host runs under Xvfb (tools/setup.sh installs it) a
# short scripted session: the voice edit window opened, a knob turned, a key of the on-screen
# keyboard played and the window saved to <build>/screenshots/host-run.png; it prints what
# happened at each step. Both receive the instrument's edit buffer first only on a new project:
# a project a run before saved holds that run's edit, which a receive would replace.
# Arguments are passed on to the host (e.g. --midi alsa).
#
# A <build>/session.kt5proj that the host cannot use (it cannot read it, the editor refuses it, or
# it could not be saved again) stops the host before it opens anything; the run command then says
# so, moves the file aside to <build>/session.kt5proj.unusable-DATE-TIME, names both files and
# runs the host again on a new project. A project that another host holds (a run still open) is
# left where it is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
"$root/tools/build.sh"
project="$build/session.kt5proj"
host=("$build/bin/kt5_7_host" --bundle "$build/KT5_7_PTE.bundle" --project "$project")

# Writes the session's script $script_steps to $script, its "receive editbuffer" only while
# there is no project yet.
write_script() {
  if [ -e "$project" ]; then
    printf '%s\n' "$script_steps" | grep -vx 'receive editbuffer' >"$script"
  else
    printf '%s\n' "$script_steps" >"$script"
  fi
}

# Runs COMMAND... (the host with its arguments, the script $script among them) and answers its
# status. When the host opened no session because the project cannot be used, the project is
# moved aside and COMMAND runs again, on a new project.
run_host() {
  local log status=0 aside
  write_script
  log="$(mktemp)"
  # tee ignores Ctrl+C: the host ends its session on it and still prints while it saves.
  "$@" | tee -i "$log" || status=$?
  if [ "$status" = 0 ] \
    || ! grep -qF -- "project: no session is opened on $project; the file is left as it was: " "$log"; then
    rm -f "$log"
    return "$status"
  fi
  rm -f "$log"
  aside="$project.unusable-$(date +%Y%m%d-%H%M%S)"
  [ ! -e "$aside" ] || aside="$aside-$$"
  if ! mv -- "$project" "$aside"; then
    echo "run: the project $project cannot be used, and it cannot be moved aside"
    return "$status"
  fi
  echo "run: the project $project cannot be used (the host said why above): it is moved aside to" \
    "$aside, and the host runs again on a new project $project"
  status=0
  write_script
  "$@" || status=$?
  return "$status"
}

if [ -n "${DISPLAY:-}" ]; then
  script="$build/run-window.script"
  script_steps="open voiceedit within 20000
receive editbuffer"
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
  status=0
  run_host "${host[@]}" --script "$script" "$@" || status=$?
  exit "$status"
fi

script="$build/run-xvfb.script"
script_steps="open voiceedit within 20000
receive editbuffer
turn AmpVolumeNormal 3
play key
screenshot host-run.png
quit"
work="$(mktemp -d)"
. "$root/tools/xvfb.sh"
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work" || { echo "run: $xvfb_error"; exit 1; }
echo "run: no display; the host runs under Xvfb on $DISPLAY"
status=0
QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.qpa.*=false" \
  run_host timeout -s TERM 300 "${host[@]}" --script "$script" "$@" || status=$?
[ "$status" = 0 ] && echo "run: the window is in $build/screenshots/host-run.png"
exit "$status"
