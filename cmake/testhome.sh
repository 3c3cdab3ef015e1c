#!/bin/sh
# Runs one test in a folder of its own: testhome.sh <folder> <command> [<argument>...]
# The folder is emptied and made again, then HOME (and with it Qt's test-mode settings under
# ~/.qttest), the XDG folders and TMPDIR point into it: two suites on one machine at once, or
# two tests of one suite, share no settings and no temporary names.
set -e
home="$1"
shift
rm -rf "$home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp"
exec "$@"
