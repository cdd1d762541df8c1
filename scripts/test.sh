#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite with CTest; then runs
# the whole suite again in a build with address and undefined-behaviour sanitizers (build-asan/),
# and runs every fuzz target for a short, bounded time (build-fuzz/, scripts/fuzz.sh).
# ZIVO_TEST_QUICK=1 runs the first suite only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZIVO_JOBS:-$(nproc)}
"$top/scripts/install-deps.sh"

stage() { echo "test: $1 ($(date -u +%H:%M:%S))"; }

stage "build and test suite"
ZIVO_JOBS=$jobs "$top/scripts/build.sh"
(cd "${ZIVO_BUILD_DIR:-$top/build}" && ctest --output-on-failure -j "$jobs")
[ "${ZIVO_TEST_QUICK:-0}" = 1 ] && exit 0

stage "test suite under address and undefined-behaviour sanitizers"
asan=${ZIVO_ASAN_BUILD_DIR:-$top/build-asan}
ZIVO_BUILD_DIR=$asan ZIVO_JOBS=$jobs "$top/scripts/build.sh" -DZIVO_SANITIZE=ON
# The install test builds a client without sanitizers, which cannot load the instrumented
# library; it runs in the first stage.
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" -E '^zivojpeg_install$')

stage "short fuzz runs"
ZIVO_JOBS=$jobs "$top/scripts/fuzz.sh" "${ZIVO_FUZZ_SECONDS:-30}"
stage "done"
