#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the system's main job: the viewer on a
# sample photograph. On a desktop with a display the viewer opens its window there (close it to end).
# Where no display is reachable it runs headless, writes screenshots of the start-up screen and
# of the displayed photograph, and says where they are.
#   scripts/run.sh [FILE]     (a JPEG, BMP, TIFF or Targa file; default: a generated sample)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build="${ZIVO_BUILD_DIR:-$top/build}"
bin="$build/bin"
sample_dir="$build/sample"
mkdir -p "$sample_dir"

if [ $# -ge 1 ]; then
  photo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
  photo="$sample_dir/sample.jpg"
  # A generated picture (ImageMagick's fractal plasma), compressed by cjpeg in 4:2:0.
  convert -size 1024x680 -seed 11 plasma:fractal -blur 0x2 -depth 8 ppm:- |
    cjpeg -quality 88 -sample 2x2 -outfile "$photo"
fi
echo "photograph: $photo"
# From the photograph's folder: the library takes names of at most 79 characters.
(cd "$(dirname "$photo")" && "$bin/zivojpeg" info "$(basename "$photo")") || true

display_reachable() {
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if [ "${ZIVO_PRESENTER:-}" != headless ] && display_reachable; then
  echo "opening the viewer on the desktop; close it (File > Exit, or Alt+F4) to end"
  cd "$sample_dir"
  exec "$bin/qzk" "$photo"
fi

# No display: the viewer runs headless and shows what it would have shown as screenshots.
cd "$sample_dir"
cat >startup.script <<'EOF'
wait
screenshot startup.png window
quit
EOF
cat >photo.script <<'EOF'
wait
screenshot photo.png window
quit
EOF
ZIVO_PRESENTER=headless ZIVO_SCRIPT=startup.script "$bin/qzk"
ZIVO_PRESENTER=headless ZIVO_SCRIPT=photo.script "$bin/qzk" "$photo"
echo
echo "No display is reachable, so the viewer ran headless. What it showed:"
echo "  start-up screen:      $sample_dir/startup.png"
echo "  displayed photograph: $sample_dir/photo.png"
echo "To see it in a window, run on a desktop (or with DISPLAY set to an X server):"
echo "  scripts/run.sh [FILE]      or      $bin/qzk FILE"
