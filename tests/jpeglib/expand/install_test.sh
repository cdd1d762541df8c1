#!/bin/sh
# Installs the build tree under a fresh prefix and builds a small C program against the
# installed ZIVOJPEG twice, once through pkg-config and once through its CMake package, then
# runs both on a JPEG file.
set -eu
build=$1
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zivo_install_XXXXXX")
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

test -f "$prefix/include/zivojpeg.h"
test -f "$prefix/include/platform/types.h"
test -f "$prefix/include/platform/kernel.h"

convert -size 40x24 gradient:red-blue "$work/picture.ppm"
cjpeg -sample 2x2 -outfile "$work/picture.jpg" "$work/picture.ppm"

# pkg-config
pc_dir=$(dirname "$(find "$prefix" -name zivojpeg.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs zivojpeg)
cc -std=c11 -Wall -Wextra -Werror "$source_dir/install_client.c" $flags -o "$work/client_pc"
got=$("$work/client_pc" "$work/picture.jpg")
echo "pkg-config client: $got"

# CMake package
mkdir -p "$work/cmake_client"
cat > "$work/cmake_client/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(client C)
find_package(ZivoJpeg REQUIRED)
add_executable(client $source_dir/install_client.c)
target_link_libraries(client PRIVATE ZivoJpeg::zivojpeg)
CMAKE
cmake -S "$work/cmake_client" -B "$work/cmake_client/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake_client/build" >/dev/null
got_cmake=$("$work/cmake_client/build/client" "$work/picture.jpg")
echo "CMake client: $got_cmake"

test "$got" = "$got_cmake"
# Two 16-row strips: one meter call after the first, then the final (100, 100).
case "$got" in
    "40x24 24 bits, 2 meter calls") ;;
    *) echo "unexpected: $got"; exit 1 ;;
esac
rm -rf "$work"
