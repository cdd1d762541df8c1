#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing and benchmarking the Zivo JPEG
# system needs. Idempotent: installs only what is missing and runs `apt-get update` at most once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libfreetype-dev fonts-dejavu-core libpng-dev
  clang-14 libclang-rt-14-dev clang-format-14
  libjpeg-turbo-progs libturbojpeg0-dev libstb-dev
  libtiff-tools imagemagick python3-pil hyperfine time
  xvfb xdotool x11-utils openbox xterm wmctrl python3-xlib
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2
  echo "install-deps: run as root: apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >/tmp/zivo-apt.log 2>&1; then
  # The package lists may be missing or stale: update once, then try again.
  "${sudo[@]}" apt-get update >>/tmp/zivo-apt.log 2>&1 || true
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" >>/tmp/zivo-apt.log 2>&1; then
    echo "install-deps: apt-get could not install: ${missing[*]} (log: /tmp/zivo-apt.log)" >&2
    tail -n 20 /tmp/zivo-apt.log >&2
    exit 1
  fi
fi
echo "install-deps: done"
