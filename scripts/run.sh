#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the system's main job on a sample image.
# The viewer does not exist yet: until it does, this makes a sample JPEG and shows what the
# zivojpeg tool says about it (the file information the viewer's panel would show).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
bin="${ZIVO_BUILD_DIR:-$top/build}/bin"
sample_dir="${ZIVO_BUILD_DIR:-$top/build}/sample"
mkdir -p "$sample_dir"
sample="$sample_dir/sample.jpg"
# A generated picture (ImageMagick's built-in gradient), compressed by cjpeg in 4:2:0.
convert -size 640x480 gradient:navy-orange -depth 8 ppm:- | cjpeg -quality 85 -sample 2x2 -outfile "$sample"
echo "sample image: $sample"
"$bin/zivojpeg" info "$sample"
for type in bmp tif tga; do
  "$bin/zivojpeg" expand -q "$sample" "$sample_dir/sample.$type"
done
echo
echo "expanded: $sample_dir/sample.bmp, sample.tif, sample.tga"
"$bin/zivojpeg" info "$sample_dir/sample.bmp" "$sample_dir/sample.tif" "$sample_dir/sample.tga"
