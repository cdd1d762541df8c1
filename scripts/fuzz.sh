#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, address + undefined-behaviour sanitizers) into build-fuzz/,
# makes seed corpora from generated pictures and runs every target for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 30)
# Findings are written to build-fuzz/findings/<target>/ and make the script fail.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${ZIVO_FUZZ_BUILD_DIR:-$top/build-fuzz}
ZIVO_BUILD_DIR=$build "$top/scripts/build.sh" -DZIVO_FUZZ=ON -DZIVO_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

seeds=$build/seeds
if [ ! -d "$seeds/done" ]; then
  rm -rf "$seeds"; mkdir -p "$seeds"/{jpeg,bmp,tga,tif,hdr,ini,compact}
  tmp=$(mktemp -d)
  i=0
  for size in 16x16 33x17 8x40; do
    convert -size "$size" gradient:red-blue -depth 8 "$tmp/p.ppm"
    convert "$tmp/p.ppm" -colorspace Gray "$tmp/p.pgm"
    for s in 1x1 2x1 4x1 2x2; do
      cjpeg -quality 75 -sample "$s" -restart 1 "$tmp/p.ppm" >"$seeds/jpeg/c$i-$s.jpg"
      cjpeg -quality 90 -sample "$s" "$tmp/p.ppm" >"$seeds/jpeg/n$i-$s.jpg"
    done
    cjpeg -quality 75 -grayscale "$tmp/p.pgm" >"$seeds/jpeg/g$i.jpg"
    convert "$tmp/p.ppm" "$seeds/bmp/c$i.bmp"
    convert "$tmp/p.pgm" -type Grayscale "BMP3:$seeds/bmp/g$i.bmp"
    convert "$tmp/p.ppm" "$seeds/tga/c$i.tga"
    convert "$tmp/p.pgm" "$seeds/tga/g$i.tga"
    convert "$tmp/p.ppm" -compress none "$seeds/tif/c$i.tif"
    convert "$tmp/p.pgm" -compress none "$seeds/tif/g$i.tif"
    i=$((i + 1))
  done
  printf 'W=16\r\nH=16\r\nB=3\r\nC=18\r\nF=data.raw\r\nO=4\r\nD=1,2,3,4\r\n' >"$seeds/hdr/a.hdr"
  printf '[Zivo JPEG]\nFileSrcDir=/tmp\nZoomPercent=50\n\n[Other]\nx=1\n' >"$seeds/ini/a.ini"
  # Compact files: a 16-byte header, then the entropy-coded data of a stream made with the
  # template tables (cjpeg's default tables are the same Annex K tables at quality 50).
  for s in 1x1 2x1; do
    f="$seeds/jpeg/n0-$s.jpg"
    /usr/bin/python3 - "$f" "$seeds/compact/$s.bin" "$s" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
sos = data.index(b'\xff\xda'); length = struct.unpack('>H', data[sos+2:sos+4])[0]
body = data[sos + 2 + length:-2]
sampling = {'1x1': 0x8000, '2x1': 0x0000}[sys.argv[3]]
header = struct.pack('<8H', 74, 3, sampling | 12, 16, 16, 0, 0, 0)
open(sys.argv[2], 'wb').write(header + body)
PY
  done
  cp "$seeds"/jpeg/* "$seeds/compact/" 2>/dev/null || true
  touch "$seeds/done"
  rm -rf "$tmp"
fi

declare -A corpus=(
  [memdib_fuzzer]=jpeg [source_function_fuzzer]=jpeg [compact_fuzzer]=compact
  [file_query_bmp_fuzzer]=bmp [file_query_tga_fuzzer]=tga [file_query_tif_fuzzer]=tif
  [file_query_hdr_fuzzer]=hdr [file_query_jpg_fuzzer]=jpeg [profile_fuzzer]=ini
)
status=0
for target in "${!corpus[@]}"; do
  work=$build/corpus/$target findings=$build/findings/$target
  mkdir -p "$work" "$findings"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$work" "$seeds/${corpus[$target]}" \
      >"$build/fuzz-$target.log" 2>&1; then
    echo "fuzz: $target FOUND A PROBLEM (log: $build/fuzz-$target.log, inputs: $findings)" >&2
    tail -n 30 "$build/fuzz-$target.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/fuzz-$target.log" | sed "s/^/fuzz: $target /"
  fi
done
exit $status
