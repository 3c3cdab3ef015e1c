#!/usr/bin/env bash
# The shares of a test's rows (cmake/qtestshard.sh) against a stand-in test program that lists
# the rows it is given and writes the rows it is asked to run to a file:
#
#   qtestshardcases.sh QTESTSHARD
#
# Each case: the listing, the call, the exit status expected and the rows expected to run.
set -u
shard="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in: -datatags prints $work/listing (or fails when it is missing); any other call
# records its arguments, one a line.
cat >"$work/test" <<EOF
#!/usr/bin/env bash
if [ "\${1:-}" = -datatags ]; then
  [ -f "$work/listing" ] || exit 1
  cat "$work/listing"
  exit 0
fi
printf '%s\n' "\$@" >"$work/ran"
EOF
chmod +x "$work/test"

# listing (lines joined by "|", "none" for no listing at all), the call's arguments before the
# test, the status expected, the rows expected to run (joined by "|").
check() {
  local name="$1" listing="$2" call="$3" status="$4" ran="$5"
  rm -f "$work/listing" "$work/ran"
  [ "$listing" = none ] || tr '|' '\n' <<<"$listing" >"$work/listing"
  local output got
  # shellcheck disable=SC2086
  output="$("$shard" $call "$work/test" 2>&1)"
  got=$?
  local rows=""
  [ -f "$work/ran" ] && rows="$(paste -sd'|' "$work/ran")"
  if [ "$got" != "$status" ] || [ "$rows" != "$ran" ]; then
    echo "FAIL: $name: status $got (expected $status), ran \"$rows\" (expected \"$ran\")"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "PASS: $name"
  fi
}

five="T f a|T f b|T f c|T g|T h x y"
check "share 1 of 2 deals rows 1, 3, 5" "$five" "1 2" 0 "f:a|f:c|h:x y"
check "share 2 of 2 deals rows 2, 4" "$five" "2 2" 0 "f:b|g"
check "share 3 of 3 of one row: nothing to run, said" "T f a" "3 3" 0 ""
check "share 1 of 3 of one row runs it" "T f a" "1 3" 0 "f:a"
check "a listing of no rows: the share fails" "" "1 2" 1 ""
check "a listing of no rows, one share: it fails" "" "1 1" 1 ""
check "no listing at all: the share fails" none "1 2" 1 ""
check "rows of share 2 printed, none run" "$five" "--rows 2 2" 0 ""
check "every row dealt once over 3 shares" "$five" "--check 3" 0 ""
check "more shares than rows: every row dealt once" "T f a|T f b" "--check 4" 0 ""
check "a listing of no rows fails the check" "" "--check 2" 1 ""
check "no listing fails the check" none "--check 2" 1 ""

[ "$failures" = 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
