#!/usr/bin/env bash
# Refreshes the manual's pictures from the test suite's screenshots: every picture that
# installation/manual/manual.md names ("pictures/NAME.png") is copied from
# <build>/screenshots/NAME.png. Run it after the test suite, look at the pictures, commit them;
# the build makes the manual from the committed copies.
# Usage: tools/manual/refresh-pictures.sh [build folder]   (default: $KT_BUILD_DIR or build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-${KT_BUILD_DIR:-$root/build}}"
source="$root/installation/manual/manual.md"
target="$root/installation/manual/pictures"
mkdir -p "$target"
missing=0
for name in $(grep -o 'pictures/[A-Za-z0-9_.-]*\.png' "$source" | sort -u); do
  shot="$build/screenshots/${name#pictures/}"
  if [ -f "$shot" ]; then
    cp "$shot" "$target/"
  else
    echo "refresh-pictures: no screenshot $shot (run the test suite first)" >&2
    missing=1
  fi
done
exit $missing
