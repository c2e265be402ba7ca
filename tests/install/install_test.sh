#!/usr/bin/env bash
# Installs the built project into a scratch prefix, then builds a program of
# its own against it twice, through find_package(fi) and through fi.pc, and
# runs both on a PNG.
#   install_test.sh BUILD_DIR CONSUMER_DIR SAMPLE_FILE
set -euo pipefail
build=$1 consumer=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
by_cmake=$("$work/cmake-build/app" "$sample")

lib=$(dirname "$(find "$work/prefix" -name fi.pc)")
cc "$consumer/app.c" -o "$work/app-pc" $(PKG_CONFIG_PATH="$lib" pkg-config --cflags --libs fi)
by_pc=$("$work/app-pc" "$sample")

echo "find_package: $by_cmake"
echo "pkg-config:   $by_pc"
[ "$by_cmake" = "1574 PNG image" ] && [ "$by_pc" = "$by_cmake" ]
