#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ and runs the decoder benchmark, then the whole-process
# comparison of `zivojpeg expand` with `djpeg -nosmooth -bmp` (hyperfine, medians of 20 runs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZIVO_BENCH_BUILD_DIR:-$top/build-bench}
"$top/scripts/install-deps.sh"
ZIVO_BUILD_DIR=$build "$top/scripts/build.sh" -DZIVO_BENCH=ON -DZIVO_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
"$build/bin/decode_bench"
"$build/bin/open_bench"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 2048x1536 plasma:fractal -seed 7 -depth 8 "$tmp/p.ppm" 2>/dev/null || \
  convert -size 2048x1536 gradient:navy-orange -depth 8 "$tmp/p.ppm"
for s in 2x2 1x1; do
  cjpeg -quality 85 -sample "$s" -outfile "$tmp/$s.jpg" "$tmp/p.ppm"
  hyperfine -N --warmup 3 --runs 20 --export-json "$tmp/$s.json" \
    "$build/bin/zivojpeg expand -q $tmp/$s.jpg $tmp/zivo-$s.bmp" \
    "djpeg -nosmooth -bmp -outfile $tmp/ref-$s.bmp $tmp/$s.jpg" >/dev/null
  echo "whole process, $s (3.1 megapixels), median of 20 runs:"
  /usr/bin/python3 - "$tmp/$s.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
zivo, djpeg = (r["median"] * 1000 for r in runs)
print(f"  zivojpeg expand  {zivo:7.1f} ms")
print(f"  djpeg -bmp       {djpeg:7.1f} ms")
print(f"  ratio zivo/djpeg {zivo / djpeg:7.2f}")
PY
done
