#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in DIR (one folder per corpus):
#   fuzz/make_seeds.sh DIR JPEGENC
# JPEGENC is the fixture toolkit's command-line encoder; cjpeg and ImageMagick add streams and
# files made by other writers. Every seed is small: the fuzzer grows the corpus itself.
set -euo pipefail
out=$1
jpegenc=$2
mkdir -p "$out"/{jpeg,jpg,header,source_function,compact,identify,bmp,tga,tif,hdr,ini,extended}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The first byte of an input to these targets chooses how the rest is read.
prefixed() {  # prefixed CHOICE FILE OUTPUT
  { printf "\\x$(printf %02x "$1")"; cat "$2"; } >"$3"
}

# ---- JPEG streams -----------------------------------------------------------------------------
n=0
enc() {  # enc NAME jpegenc-arguments...
  local name=$1
  shift
  "$jpegenc" "$@" -o "$out/jpeg/$name" >/dev/null
  n=$((n + 1))
}
enc photo-2x1.jpg --size 24x16
enc photo-1x1.jpg --size 17x9 --sampling 1x1
enc photo-4x1.jpg --size 33x8 --sampling 4x1 --restart 1
enc photo-2x2.jpg --size 16x17 --sampling 2x2 --restart 2
enc photo-1x2.jpg --size 9x16 --sampling 1x2
enc photo-odd.jpg --size 12x12 --sampling 2x2,2x1,1x1
enc grey.jpg --grey --size 15x9 --restart 3
enc grey-2x2.jpg --grey --size 16x16 --sampling 2x2
enc no-jfif.jpg --size 16x8 --no-jfif --com note --app1 Exif --fill 2
enc jfif-100.jpg --size 16x8 --jfif-version 1.0 --quality 90
enc no-dht.jpg --size 16x8 --no-dht
enc no-dqt.jpg --size 16x8 --no-dqt --no-eoi
enc quant16.jpg --grey --size 8x8 --flat-quant 300
enc separate.jpg --size 16x16 --separate-scans
enc optimised.jpg --size 20x12 --optimise --zivo-quality 4,8
enc progressive.jpg --size 16x8 --sof 0xC2
enc tables.jpg --form tables
enc dib-file.jpg --size 16x16 --form dib-file --com note
enc dib-grey.jpg --grey --size 16x8 --form dib-file
"$jpegenc" --size 16x16 --form dib-memory -o "$tmp/dib-memory.bin" >/dev/null

convert -size 19x13 gradient:red-blue -depth 8 "$tmp/p.ppm"
convert "$tmp/p.ppm" -colorspace Gray "$tmp/p.pgm"
for s in 1x1 2x1 2x2; do
  cjpeg -quality 75 -sample "$s" -restart 1 "$tmp/p.ppm" >"$out/jpeg/cjpeg-r-$s.jpg"
done
cjpeg -quality 50 -grayscale "$tmp/p.pgm" >"$out/jpeg/cjpeg-grey.jpg"
cjpeg -optimize -restart 1B "$tmp/p.ppm" >"$out/jpeg/cjpeg-opt.jpg"

# ---- Streams for the extended decoding: progressive, multi-scan, odd samplings -----------------
printf '0 1 2: 0 0 0 1;\n0: 1 5 0 2;\n0: 6 63 0 2;\n1: 1 63 0 1;\n2: 1 63 0 1;\n0: 1 63 2 1;\n0: 1 63 1 0;\n1: 1 63 1 0;\n2: 1 63 1 0;\n0 1 2: 0 0 1 0;\n' \
  >"$tmp/prog.scans"
cjpeg -progressive -sample 2x2 "$tmp/p.ppm" >"$tmp/extended-progressive-2x2.jpg"
cjpeg -progressive -sample 1x1 -restart 1 "$tmp/p.ppm" >"$tmp/extended-progressive-r.jpg"
cjpeg -progressive -grayscale "$tmp/p.pgm" >"$tmp/extended-progressive-grey.jpg"
cjpeg -scans "$tmp/prog.scans" -sample 1x2 "$tmp/p.ppm" >"$tmp/extended-refine-1x2.jpg"
printf '0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n' >"$tmp/three.scans"
cjpeg -scans "$tmp/three.scans" -sample 2x1,1x2,1x1 "$tmp/p.ppm" >"$tmp/extended-separate-odd.jpg"
cjpeg -sample 1x2 "$tmp/p.ppm" >"$tmp/extended-sampling-1x2.jpg"
cjpeg -sample 1x1,2x2,2x2 "$tmp/p.ppm" >"$tmp/extended-luma-subsampled.jpg"
# The target reads a choice byte first (destination and pixel format), as source_function's.
i=0
for f in "$tmp"/extended-*.jpg; do
  prefixed $(((i * 7) % 40)) "$f" "$out/extended/$(basename "$f")"
  prefixed $(((i * 7 + 1) % 40)) "$f" "$out/extended/b-$(basename "$f")"
  i=$((i + 1))
done

# ---- Compact files (16-byte header, entropy-coded data, EOI) ----------------------------------
"$jpegenc" --size 16x16 --form compact -o "$tmp/mr.cmp" >/dev/null
"$jpegenc" --size 24x8 --form compact --compact-sampling hr --compact-restart -o "$tmp/hr.cmp" \
  >/dev/null
"$jpegenc" --size 40x8 --form compact --compact-sampling lr1 -o "$tmp/lr1.cmp" >/dev/null
"$jpegenc" --grey --size 16x9 --form compact --compact-restart --zivo-quality 4,0 \
  -o "$tmp/grey.cmp" >/dev/null
for f in "$tmp"/*.cmp; do
  base=$(basename "$f" .cmp)
  cp "$f" "$out/jpg/compact-$base.jpg"
  head -c -2 "$f" >"$out/compact/$base.bin"  # the compact target appends the EOI itself
done

# The file query of a .jpg file sees streams, JPEG DIB files and compact files.
cp "$out"/jpeg/* "$out/jpg/"

# The header parser: every stream through a file, a read function and a memory DIB; some also
# with a caller's buffer, the query's limit and a JFIF record (choice 31).
for f in "$out"/jpeg/* "$out"/jpg/compact-*; do
  base=$(basename "$f")
  for choice in 0 1 2 31; do prefixed "$choice" "$f" "$out/header/$choice-$base"; done
done

# Expansion from a read function: spread the streams over the destinations and pixel formats.
i=0
for f in "$out"/jpeg/*; do
  prefixed $(((i * 7) % 40)) "$f" "$out/source_function/$(basename "$f")"
  prefixed $(((i * 7 + 3) % 40)) "$f" "$out/source_function/b-$(basename "$f")"
  i=$((i + 1))
done
# A strip of 72,000 bytes, which a caller gives as a table of 8 blocks (to a file and to a
# function); only here, as the other targets never use a caller's strip buffer.
"$jpegenc" --size 3000x8 --quality 30 -o "$tmp/wide.jpg" >/dev/null
prefixed 2 "$tmp/wide.jpg" "$out/source_function/wide-bmp.jpg"
prefixed 0 "$tmp/wide.jpg" "$out/source_function/wide-function.jpg"

# ---- BMP, Targa, TIFF ------------------------------------------------------------------------
convert "$tmp/p.ppm" "$out/bmp/rgb24.bmp"
convert "$tmp/p.pgm" -type Grayscale "BMP3:$out/bmp/grey8.bmp"
convert "$tmp/p.ppm" -colors 200 -type Palette "BMP3:$out/bmp/palette8.bmp"
convert "$tmp/p.ppm" -colors 16 -type Palette "BMP3:$out/bmp/palette4.bmp"
convert "$tmp/p.ppm" -monochrome "BMP3:$out/bmp/mono.bmp"
convert "$tmp/p.ppm" "BMP2:$out/bmp/os2.bmp"
cp "$out/jpeg/dib-file.jpg" "$out/bmp/jpeg-dib.bmp"
convert "$tmp/p.ppm" "$out/tga/rgb.tga"
convert "$tmp/p.pgm" "$out/tga/grey.tga"
convert "$tmp/p.ppm" -compress RLE "$out/tga/rle.tga"
convert "$tmp/p.ppm" -alpha set "$out/tga/rgba.tga"
convert "$tmp/p.ppm" -compress none -endian LSB "$out/tif/rgb-ii.tif"
convert "$tmp/p.ppm" -compress none -endian MSB "$out/tif/rgb-mm.tif"
convert "$tmp/p.pgm" -compress none -endian LSB -density 72 "$out/tif/grey-ii.tif"
convert "$tmp/p.pgm" -compress none -endian MSB "$out/tif/grey-mm.tif"
convert "$tmp/p.ppm" -compress none -define tiff:rows-per-strip=2 "$out/tif/strips.tif"
convert "$tmp/p.pgm" -compress none -negate -define quantum:polarity=min-is-white \
  "$out/tif/white-zero.tif"
convert "$tmp/p.ppm" -compress lzw "$out/tif/lzw.tif"

# ---- Raw image descriptions; the fuzz targets keep a data file at this path --------------------
data=/tmp/zivo-fuzz-data.raw
printf 'W=16\r\nH=16\r\nB=3\r\nC=18\r\nF=%s\r\nO=4\r\nD=1,2,3,4\r\n' "$data" >"$out/hdr/bgr.hdr"
printf 'F=%s\nW=8\nH=4\nB=1\nC=2050\nO=0\n' "$data" >"$out/hdr/grey-bottom-up.hdr"
printf 'f = %s\nw=-3\nh=70000\nb=0\nc=5\no=2\nd=9\n' "$data" >"$out/hdr/bad.hdr"

# ---- Identification: the first byte picks the extension (bmp tga tif hdr jpg sv1 dat none) -----
for f in "$out"/bmp/*; do prefixed 0 "$f" "$out/identify/bmp-$(basename "$f")"; done
for f in "$out"/tga/*; do prefixed 1 "$f" "$out/identify/tga-$(basename "$f")"; done
for f in "$out"/tif/*; do prefixed 2 "$f" "$out/identify/tif-$(basename "$f")"; done
for f in "$out"/hdr/*; do prefixed 3 "$f" "$out/identify/hdr-$(basename "$f")"; done
prefixed 4 "$out/jpeg/photo-2x1.jpg" "$out/identify/jpg-photo.jpg"
prefixed 6 "$out/tif/rgb-ii.tif" "$out/identify/dat-tif"
prefixed 7 "$out/tga/rgb.tga" "$out/identify/none-tga"
prefixed 7 "$out/bmp/rgb24.bmp" "$out/identify/none-bmp"

# ---- Settings files --------------------------------------------------------------------------
printf '[Zivo JPEG]\nFileSrcDir=/tmp\nZoomPercent=50\n\n[Other]\nx=1\n' >"$out/ini/plain.ini"
printf '; note\r\n[zivo jpeg]\r\nFileDstDir = /a b \r\nZoomPercent=-7x\r\n[Zivo JPEG]\r\n' \
  >"$out/ini/crlf.ini"
printf '[Zivo JPEG\nFileSrcDir\n=x\n[]\n=\n' >"$out/ini/broken.ini"
