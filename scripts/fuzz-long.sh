#!/usr/bin/env bash
# A long fuzzing campaign: every target runs until it has executed RUNS inputs in all, split into
# chunks of CHUNK executions that run side by side on one shared corpus per target, so the slow
# targets (the expansions) use several cores. Prints, per target, the executions and the wall
# and CPU time they took.
#   scripts/fuzz-long.sh [RUNS] [CHUNK]      (defaults 10000000 and 1000000)
# Environment:
#   ZIVO_FUZZ_BUILD_DIR  the build folder (default build-fuzz; scripts/fuzz.sh builds it)
#   ZIVO_FUZZ_TARGETS    the targets to run, separated by blanks (default: every target built)
#   ZIVO_JOBS            chunks run side by side (default: the number of cores less two)
# Logs go to <build>/long/<target>-<chunk>.log, findings to <build>/findings/<target>/; a finding
# makes the script fail after every chunk has ended.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10000000}
chunk=${2:-1000000}
build=${ZIVO_FUZZ_BUILD_DIR:-$top/build-fuzz}
jobs=${ZIVO_JOBS:-$(($(nproc) > 3 ? $(nproc) - 2 : 1))}

# Builds the targets and the seeds (a run of 1 second per target checks they work).
ZIVO_FUZZ_BUILD_DIR=$build ZIVO_FUZZ_TARGETS=${ZIVO_FUZZ_TARGETS:-} "$top/scripts/fuzz.sh" 1 >/dev/null

# Each target's seed corpus and dictionary.
source "$top/fuzz/targets.sh"
# The slowest targets first, so that they are not left running alone at the end.
order="compact_fuzzer file_query_jpg_fuzzer file_query_bmp_fuzzer memdib_fuzzer
  source_function_fuzzer file_query_tif_fuzzer file_query_hdr_fuzzer profile_fuzzer
  jpeg_header_fuzzer file_query_tga_fuzzer identify_fuzzer"
targets=${ZIVO_FUZZ_TARGETS:-$order}

# run_chunk TARGET CHUNK-NUMBER EXECUTIONS CORPUS DICTIONARY: one libFuzzer process; its times go
# to a file beside its log.
run_chunk() {
  local target=$1 k=$2 n=$3 seed_dir=$build/seeds/$4 dictionary=$top/fuzz/$5.dict
  local log=$build/long/$target-$k.log findings=$build/findings/$target
  mkdir -p "$build/corpus/$target" "$findings"
  local start
  start=$(date +%s)
  # -timeout: an input taking 10 s is a finding (a hang); the outer timeout ends a stuck process.
  /usr/bin/time -f "cpu-seconds %U %S" -o "$log.time" \
    timeout -k 10 21600 "$build/fuzz/$target" -runs="$n" -timeout=10 -rss_limit_mb=1536 \
    -dict="$dictionary" -artifact_prefix="$findings/" \
    -print_final_stats=1 "$build/corpus/$target" "$seed_dir" \
    >"$log" 2>&1 || echo "FAILED" >>"$log.time"
  echo "wall-seconds $(($(date +%s) - start))" >>"$log.time"
}
export -f run_chunk
export build top

rm -rf "$build/long"
mkdir -p "$build/long"
started=$(date +%s)
for t in $targets; do
  [ -x "$build/fuzz/$t" ] || { echo "fuzz-long: no target $t" >&2; exit 2; }
  left=$runs k=0
  while [ "$left" -gt 0 ]; do
    n=$((left < chunk ? left : chunk))
    echo "$t $k $n ${corpus[$t]} ${dict[$t]}"
    left=$((left - n)) k=$((k + 1))
  done
done | xargs -P "$jobs" -L 1 bash -c 'run_chunk "$@"' run_chunk

# The summary: executions from each chunk's final statistics, times from its time file.
status=0
for t in $targets; do
  execs=0 cpu=0 wall=0 chunks=0 failed=0
  for log in "$build"/long/"$t"-*.log; do
    e=$(awk '/^stat::number_of_executed_units/ {print $2}' "$log")
    execs=$((execs + ${e:-0})) chunks=$((chunks + 1))
    read -r _ u s <"$log.time"
    cpu=$(awk -v a="$cpu" -v u="$u" -v s="$s" 'BEGIN {printf "%.0f", a + u + s}')
    w=$(awk '/^wall-seconds/ {print $2}' "$log.time")
    [ "${w:-0}" -gt "$wall" ] && wall=$w
    grep -q FAILED "$log.time" && failed=$((failed + 1))
  done
  if [ "$failed" -eq 0 ]; then
    echo "fuzz-long: $t: $execs executions in $chunks processes, $cpu CPU seconds," \
      "longest process ${wall}s, no finding"
  else
    echo "fuzz-long: $t: $failed of $chunks processes FOUND A PROBLEM (logs: $build/long/$t-*.log," \
      "inputs: $build/findings/$t)" >&2
    status=1
  fi
done
echo "fuzz-long: all targets in $(($(date +%s) - started))s"
exit $status
