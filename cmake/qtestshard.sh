#!/usr/bin/env bash
# Runs one share of a QtTest executable's rows: qtestshard.sh <share> <shares> <test> [<function>...]
# The rows of the named functions (of all, without a name), counted in the order the test lists
# them, are dealt out in turn: share k of n runs rows k, k + n, k + 2n, ... A long table so runs
# as several processes side by side, each short, and a row fails in its share under its own name.
# A share that gets no row fails, unless the test lists fewer rows than there are shares: a
# listing that lost its rows must not pass as a run.
#
#   qtestshard.sh --rows <share> <shares> <test> [<function>...]
#       prints the rows the share runs, one a line, and runs none
#   qtestshard.sh --check <shares> <test> [<function>...]
#       deals the rows to every share as the shares deal them (--rows), and fails unless the
#       shares together run every row of the listing, each once
set -euo pipefail

mode=run
case "${1:-}" in
--rows) mode=rows; shift ;;
--check) mode=check; shift; set -- 0 "$@" ;;
esac
share="$1"
shares="$2"
test="$3"
shift 3
listing="$("$test" -datatags "$@")" || { echo "$test could not list its rows"; exit 1; }
# The rows share $1 of $2 gets. A line of the listing: the class, the function, then the row's
# tag (none for a function without rows). The test takes each row as "function:tag".
dealt() {
  awk -v share="$1" -v shares="$2" '
    NF && (NR - 1) % shares == share - 1 {
      tag = $0
      sub(/^[^ ]+ [^ ]+ ?/, "", tag)
      print (tag == "" ? $2 : $2 ":" tag)
    }' <<<"$listing"
}
listed="$(dealt 1 1 | grep -c . || true)"

if [ "$mode" = check ]; then
  [ "$listed" -gt 0 ] || { echo "$test lists no row"; exit 1; }
  all=""
  for ((k = 1; k <= shares; ++k)); do
    rows="$("$0" --rows "$k" "$shares" "$test" "$@")" || { echo "$rows"; exit 1; }
    all+="$rows"$'\n'
  done
  expected="$(dealt 1 1 | sort)"
  got="$(sed '/^$/d' <<<"$all" | sort)"
  if [ "$got" != "$expected" ]; then
    echo "the $shares shares of $test do not run every row once:"
    diff <(echo "$expected") <(echo "$got") \
      | sed -n 's/^< /  not run: /p; s/^> /  run twice, or not listed: /p'
    exit 1
  fi
  echo "the $shares shares of $test run its $listed rows, each once"
  exit 0
fi

mapfile -t rows < <(dealt "$share" "$shares")
if [ "${#rows[@]}" = 0 ]; then
  if [ "$listed" -gt 0 ] && [ "$listed" -lt "$shares" ]; then
    [ "$mode" = rows ] || echo "share $share of $shares holds no row: the test lists only $listed"
    exit 0
  fi
  echo "share $share of $shares holds no row of the $listed the test lists"
  exit 1
fi
if [ "$mode" = rows ]; then
  printf '%s\n' "${rows[@]}"
  exit 0
fi
exec "$test" "${rows[@]}"
