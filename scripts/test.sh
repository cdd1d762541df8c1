#!/usr/bin/env bash
# Installs what is missing, checks that the sources are formatted (scripts/format.sh --check),
# builds everything and runs the whole test suite with CTest; then runs
# the whole suite again in a build with address and undefined-behaviour sanitizers (build-asan/),
# the threads test built with the thread sanitizer (build-tsan/), and every fuzz target for a
# short, bounded time (build-fuzz/, scripts/fuzz.sh).
# ZIVO_TEST_QUICK=1 runs the first suite only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZIVO_JOBS:-$(nproc)}
"$top/scripts/install-deps.sh"

stage() { echo "test: $1 ($(date -u +%H:%M:%S))"; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# Runs ctest in the current folder, keeping its output for the closing summary.
run_ctest() { local log=$1; shift; ctest "$@" 2>&1 | tee "$logs/$log"; }
summary() { grep -E 'tests passed|tests failed' "$logs/$1" | tail -n 1; }

stage "formatting of the sources"
"$top/scripts/format.sh" --check

stage "build and test suite"
ZIVO_JOBS=$jobs "$top/scripts/build.sh"
(cd "${ZIVO_BUILD_DIR:-$top/build}" && run_ctest suite --output-on-failure -j "$jobs")
[ "${ZIVO_TEST_QUICK:-0}" = 1 ] && exit 0

stage "test suite under address and undefined-behaviour sanitizers"
asan=${ZIVO_ASAN_BUILD_DIR:-$top/build-asan}
ZIVO_BUILD_DIR=$asan ZIVO_JOBS=$jobs "$top/scripts/build.sh" -DZIVO_SANITIZE=ON
# The install test builds a client without sanitizers, which cannot load the instrumented
# library; it runs in the first stage.
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions=$top/tests/sanitizers/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest sanitizers --output-on-failure -j "$jobs" -E '^zivojpeg_install$')

stage "threads test under the thread sanitizer"
# Only the program that calls the library from several threads, built with -fsanitize=thread
# (the other suites have no threads of their own); a data race or lock misuse fails the stage.
tsan=${ZIVO_TSAN_BUILD_DIR:-$top/build-tsan}
cmake -S "$top" -B "$tsan" -G Ninja -DZIVO_SANITIZE_THREAD=ON >/dev/null
cmake --build "$tsan" -j "$jobs" --target jpeglib_thread_tests
TSAN_OPTIONS=halt_on_error=1:exitcode=66 "$tsan/tests/jpeglib_thread_tests" 2>&1 | tee "$logs/tsan"

stage "short fuzz runs"
ZIVO_JOBS=$jobs "$top/scripts/fuzz.sh" "${ZIVO_FUZZ_SECONDS:-30}"
stage "done"
# The closing lines: every stage passed; the suite's own ctest summary comes last.
echo "test: sanitizer suite: $(summary sanitizers)"
echo "test: threads test under the thread sanitizer: $(grep -E 'PASSED' "$logs/tsan" | tail -n 1)"
echo "test: fuzz targets: every target ran its time with no finding"
summary suite
