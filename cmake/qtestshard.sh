#!/usr/bin/env bash
# Runs one share of a QtTest executable's rows: qtestshard.sh <share> <shares> <test> [<function>...]
# The rows of the named functions (of all, without a name), counted in the order the test lists
# them, are dealt out in turn: share k of n runs rows k, k + n, k + 2n, ... A long table so runs
# as several processes side by side, each short, and a row fails in its share under its own name.
set -euo pipefail
share="$1"
shares="$2"
test="$3"
shift 3
listing="$("$test" -datatags "$@")" || { echo "$test could not list its rows"; exit 1; }
# A line of the listing: the class, the function, then the row's tag (none for a function
# without rows). The test takes each row as "function:tag".
mapfile -t rows < <(awk -v share="$share" -v shares="$shares" '
  (NR - 1) % shares == share - 1 {
    tag = $0
    sub(/^[^ ]+ [^ ]+ ?/, "", tag)
    print (tag == "" ? $2 : $2 ":" tag)
  }' <<<"$listing")
if [ "${#rows[@]}" = 0 ]; then
  echo "share $share of $shares holds no row"
  exit 0
fi
exec "$test" "${rows[@]}"
