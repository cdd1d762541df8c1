#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite with CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${ZIVO_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j "${ZIVO_JOBS:-$(nproc)}"
