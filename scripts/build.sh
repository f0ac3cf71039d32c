#!/usr/bin/env bash
# Configures and builds into build/ (Ninja; ccache when present). Incremental.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${RORAZERE_BUILD_DIR:-build}
extra=()
if [ "${RORAZERE_SANITIZE:-0}" = 1 ]; then
  build_dir=${RORAZERE_BUILD_DIR:-build-asan}
  extra+=(-DRORAZERE_SANITIZE=ON)
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
fi
cmake --build "$build_dir"
