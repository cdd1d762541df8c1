#!/usr/bin/env bash
# Batch throughput of `zivojpeg expand -d` on worker processes: 200 photographs of about 3
# megapixels (2048x1536 4:2:0, quality 70 to 94, made by cjpeg from ImageMagick's fractal
# plasma), expanded to BMP files with -j 1 and -j CORES, against djpeg run by `xargs -P 1`,
# `xargs -P CORES` and GNU parallel (when installed) doing the same conversion; -j 2, 4 and 8
# for the curve of the speed-up; then -t png with -j CORES. The commands run in turns, one run
# each per round; the table gives medians.
#   batch_bench.sh BIN_DIR        BIN_DIR holds zivojpeg (scripts/bench.sh passes build-bench/bin)
#   ZIVO_BATCH_ROUNDS=N           rounds (default 3)
#   ZIVO_BATCH_FILES=N            photographs (default 200)
#   ZIVO_BATCH_TMP=DIR            where the files go (default /dev/shm when it exists, so that
#                                 the figures are the decoders' and not the disk's)
set -euo pipefail
bin=$(cd "$1" && pwd)
rounds=${ZIVO_BATCH_ROUNDS:-3}
files=${ZIVO_BATCH_FILES:-200}
cores=$(nproc)
base=${ZIVO_BATCH_TMP:-$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}
tmp=$(mktemp -d "$base/zivo_batch_bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/in"

# Four views of one plasma picture (rolled), each at several qualities: 200 different files.
convert -size 2048x1536 -seed 11 plasma:fractal -depth 8 "$tmp/plasma.ppm"
for i in $(seq 0 $((files - 1))); do
  view=$((i % 4))
  [ -f "$tmp/view$view.ppm" ] ||
    convert "$tmp/plasma.ppm" -roll +$((view * 511))+$((view * 377)) "$tmp/view$view.ppm"
  cjpeg -quality $((70 + i % 25)) -sample 2x2 -outfile "$(printf '%s/in/photo%03d.jpg' "$tmp" "$i")" \
    "$tmp/view$view.ppm"
done
rm -f "$tmp"/*.ppm

echo "batch of $files photographs, 2048x1536 4:2:0 ($(du -sh "$tmp/in" | cut -f1) of JPEG), into $base"
echo "cores: $cores online; $(lscpu | grep -E '^(Thread\(s\) per core|Core\(s\) per socket|Socket\(s\))' |
  tr -s ' ' | paste -sd ';' -)"
echo "machine load before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

commands=(
  "zivojpeg -j 1|$bin/zivojpeg expand -q -j 1 -d $tmp/out -t bmp $tmp/in/*.jpg"
  "zivojpeg -j $cores|$bin/zivojpeg expand -q -j $cores -d $tmp/out -t bmp $tmp/in/*.jpg"
  "djpeg, xargs -P 1|cd $tmp/in && ls | xargs -P 1 -I{} djpeg -nosmooth -bmp -outfile $tmp/out/{}.bmp {}"
  "djpeg, xargs -P $cores|cd $tmp/in && ls | xargs -P $cores -I{} djpeg -nosmooth -bmp -outfile $tmp/out/{}.bmp {}"
)
if command -v parallel >/dev/null; then
  commands+=("djpeg, parallel -j $cores|cd $tmp/in && parallel -j $cores djpeg -nosmooth -bmp -outfile $tmp/out/{}.bmp {} ::: *.jpg")
fi
# The speed-up's curve: worker counts between 1 and the cores.
for j in 2 4 8; do
  [ "$j" -lt "$cores" ] && commands+=("zivojpeg -j $j|$bin/zivojpeg expand -q -j $j -d $tmp/out -t bmp $tmp/in/*.jpg")
done
commands+=("zivojpeg -j $cores -t png|$bin/zivojpeg expand -q -j $cores -d $tmp/out -t png $tmp/in/*.jpg")

/usr/bin/python3 - "$tmp" "$rounds" "$files" "${commands[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
tmp, rounds, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
commands = [c.split("|", 1) for c in sys.argv[4:]]
times = {name: [] for name, _ in commands}
for _ in range(rounds):
    for name, command in commands:  # in turns: each command once per round
        out = os.path.join(tmp, "out")
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True)
        times[name].append(time.perf_counter() - start)
        made = len(os.listdir(out))
        assert made == files, (name, made)
shutil.rmtree(os.path.join(tmp, "out"), ignore_errors=True)
median = {name: statistics.median(t) for name, t in times.items()}
one_zivo = median[commands[0][0]]
one_djpeg = median[commands[2][0]]
print(f"medians of {rounds} rounds (BMP output unless named):")
print(f"{'command':<28} {'seconds':>8} {'files/s':>8} {'vs zivojpeg -j 1':>17} {'vs djpeg -P 1':>14}")
for name, _ in commands:
    m = median[name]
    print(f"{name:<28} {m:8.2f} {files / m:8.1f} {one_zivo / m:16.2f}x {one_djpeg / m:13.2f}x")
PY
echo "machine load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
