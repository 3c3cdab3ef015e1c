#!/usr/bin/env bash
# Runs the fuzz targets: tools/fuzz.sh [seconds-per-target] [target...]
# Configures build-fuzz (or $KT_FUZZ_BUILD_DIR) with clang, KT_FUZZ=ON (libFuzzer, ASan, UBSan),
# builds the targets and runs each for the given time (default 300 s) on a copy of its seed
# corpus from fuzz/corpus/<name>/. New inputs and crash files stay in the build folder:
# <build>/fuzz-runs/<name>/{corpus,findings,log}. Targets are named without "fuzz_"; none named:
# all of them. $KT_FUZZ_PARALLEL targets run at once (default 1), each as one process.
# Prints per target the time run, the executions and the findings; exits 1 on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KT_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-300}"
shift || true
parallel="${KT_FUZZ_PARALLEL:-1}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name#fuzz_}")
  done
fi

"$root/tools/setup.sh" >/dev/null
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKT_FUZZ=ON -DKT_BUILD_TESTS=OFF -DKT_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/fuzz/ubsan.supp}"
export QT_QPA_PLATFORM=offscreen

# One target: fuzzes, then writes "<name> <seconds> <executions> <findings>" to its summary.
run_target() {
  local name="$1" work="$build/fuzz-runs/$1"
  mkdir -p "$work/corpus" "$work/findings"
  if [ -d "$root/fuzz/corpus/$name" ]; then
    cp -n "$root/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null || true
  fi
  local start end
  start=$(date +%s)
  # Inputs that run long get less of the fuzzer's time: the library targets' few costly routes
  # (a whole image into the voice memory) would take most of it otherwise.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 \
    -rss_limit_mb=4096 -entropic_scale_per_exec_time=1 -artifact_prefix="$work/findings/" \
    "$work/corpus" >"$work/log" 2>&1 || true
  end=$(date +%s)
  local runs findings
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  find "$work/findings" -type f -newermt "@$start" >"$work/new-findings"
  findings=$(wc -l <"$work/new-findings")
  echo "$name $((end - start)) ${runs:-?} $findings" >"$work/summary"
}

pending=("${targets[@]}")
while [ ${#pending[@]} -gt 0 ]; do
  batch=("${pending[@]:0:$parallel}")
  pending=("${pending[@]:$parallel}")
  for name in "${batch[@]}"; do
    rm -f "$build/fuzz-runs/$name/summary"
    run_target "$name" &
  done
  wait
done

status=0
printf '%-16s %8s %12s %9s\n' target seconds executions findings
for name in "${targets[@]}"; do
  read -r _ secs runs findings <"$build/fuzz-runs/$name/summary"
  printf '%-16s %8s %12s %9s\n' "$name" "$secs" "$runs" "$findings"
  if [ "$findings" != 0 ]; then
    status=1
    sed 's/^/  /' "$build/fuzz-runs/$name/new-findings"
  fi
done
exit $status
