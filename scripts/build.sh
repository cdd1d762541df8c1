#!/usr/bin/env bash
# Configures and builds the Zivo JPEG system into build/ (or $ZIVO_BUILD_DIR).
# Extra arguments go to the CMake configure step (for example -DZIVO_SANITIZE=ON).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZIVO_BUILD_DIR:-$top/build}
jobs=${ZIVO_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" -j "$jobs"
