#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, address + undefined-behaviour sanitizers) into build-fuzz/,
# makes seed corpora from generated pictures and runs every target for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 30)
# Environment:
#   ZIVO_FUZZ_BUILD_DIR  the build folder (default build-fuzz)
#   ZIVO_FUZZ_TARGETS    the targets to run, separated by blanks (default: every target built)
#   ZIVO_JOBS            targets run side by side, and build jobs (default: the number of cores)
#   ZIVO_FUZZ_RUNS       also stop each target after this many executions
# Every target is bounded: a total time, a time per input, a memory limit, and an outer timeout
# that ends a target which overruns anyway. Findings are written to build-fuzz/findings/<target>/
# and make the script fail; the log of each run is build-fuzz/fuzz-<target>.log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${ZIVO_FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${ZIVO_JOBS:-$(nproc)}
# Only the fuzz targets and the seed encoder are built, not the programs.
cmake -S "$top" -B "$build" -G Ninja -DZIVO_FUZZ=ON -DZIVO_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" -j "$jobs" --target zivo_fuzzers

# Seeds are made again whenever the seed script changes.
seeds=$build/seeds
stamp=$(sha1sum "$top/fuzz/make_seeds.sh" | cut -c1-12)
if [ "$(cat "$seeds/stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$seeds"
  "$top/fuzz/make_seeds.sh" "$seeds" "$build/bin/jpegenc"
  echo "$stamp" >"$seeds/stamp"
fi

# Each target's seed corpus and dictionary.
source "$top/fuzz/targets.sh"
targets=${ZIVO_FUZZ_TARGETS:-}
if [ -z "$targets" ]; then
  for t in $(printf '%s\n' "${!corpus[@]}" | sort); do
    [ -x "$build/fuzz/$t" ] && targets="$targets $t"
  done
fi

# run_target TARGET CORPUS DICTIONARY
run_target() {
  local target=$1 seed_dir=$seeds/$2 dictionary=$top/fuzz/$3.dict
  local work=$build/corpus/$target findings=$build/findings/$target log=$build/fuzz-$target.log
  mkdir -p "$work" "$findings"
  local runs=()
  [ -n "${ZIVO_FUZZ_RUNS:-}" ] && runs=(-runs="$ZIVO_FUZZ_RUNS")
  if timeout -k 10 $((seconds + 120)) "$build/fuzz/$target" -max_total_time="$seconds" \
      "${runs[@]}" -timeout=10 -rss_limit_mb=2048 -dict="$dictionary" \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$seed_dir" \
      >"$log" 2>&1; then
    echo "fuzz: $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')" \
      "executions in ${seconds}s, no finding"
  else
    echo "fuzz: $target FOUND A PROBLEM (log: $log, inputs: $findings)" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}
export -f run_target
export build seeds seconds top
export ZIVO_FUZZ_RUNS=${ZIVO_FUZZ_RUNS:-}
for t in $targets; do
  [ -n "${corpus[$t]:-}" ] || { echo "fuzz: unknown target $t" >&2; exit 2; }
done
[ -n "$targets" ] || { echo "fuzz: no target built" >&2; exit 2; }
status=0
for t in $targets; do echo "$t ${corpus[$t]} ${dict[$t]}"; done |
  xargs -P "$jobs" -L 1 bash -c 'run_target "$@"' run_target || status=1
exit $status
