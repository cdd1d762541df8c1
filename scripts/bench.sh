#!/usr/bin/env bash
# Builds the benchmarks into build-bench/ in the default build (the one scripts/build.sh makes)
# and runs the decoder benchmark on the fixture photograph and a fractal-plasma photograph,
# then the viewer benchmark, then the whole-process comparison of `zivojpeg expand IN OUT.bmp`
# with `djpeg -nosmooth -pnm` (libjpeg-turbo's streaming writer), hyperfine medians of 20 runs,
# and last the batch benchmark of `zivojpeg expand -d -j` (bench/tool/batch_bench.sh).
#   ZIVO_BENCH_ROUNDS=N   rounds of decode_bench (default 15)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZIVO_BENCH_BUILD_DIR:-$top/build-bench}
"$top/scripts/install-deps.sh"
ZIVO_BUILD_DIR=$build "$top/scripts/build.sh" -DZIVO_BENCH=ON -DZIVO_TESTS=OFF

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A photograph-like picture of the size the library's users open (2268x1512): ImageMagick's
# fractal plasma, which has the fine detail and noise of a real photograph.
convert -size 2268x1512 -seed 7 plasma:fractal -depth 8 "$tmp/plasma.ppm"

"$build/bin/decode_bench" -r "${ZIVO_BENCH_ROUNDS:-15}" "$tmp/plasma.ppm"
"$build/bin/open_bench"

echo
echo "whole process, plasma 2268x1512, hyperfine medians of 20 runs:"
printf '%-6s %3s | %12s %12s | %6s\n' image q "zivojpeg" "djpeg -pnm" ratio
for q in 85 95; do
  for s in 2x2 2x1 1x1 grey; do
    case $s in
      2x2) name=4:2:0; args=(-sample 2x2) ;;
      2x1) name=4:2:2; args=(-sample 2x1) ;;
      1x1) name=4:4:4; args=(-sample 1x1) ;;
      grey) name=grey; args=(-grayscale) ;;
    esac
    jpg="$tmp/$s-$q.jpg"
    cjpeg -quality "$q" "${args[@]}" -outfile "$jpg" "$tmp/plasma.ppm"
    hyperfine -N --warmup 3 --runs 20 --export-json "$tmp/run.json" \
      "$build/bin/zivojpeg expand -q $jpg $tmp/zivo.bmp" \
      "djpeg -nosmooth -pnm -outfile $tmp/ref.ppm $jpg" >/dev/null 2>&1
    /usr/bin/python3 - "$tmp/run.json" "$name" "$q" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
zivo, djpeg = (r["median"] * 1000 for r in runs)
print(f"{sys.argv[2]:<6} {sys.argv[3]:>3} | {zivo:9.1f} ms {djpeg:9.1f} ms | {zivo / djpeg:6.2f}")
PY
  done
done

echo
# Batches on every core: 200 photographs of 3 megapixels, zivojpeg -j 1 and -j CORES against
# djpeg under xargs -P (and GNU parallel when installed).
"$top/bench/tool/batch_bench.sh" "$build/bin"
