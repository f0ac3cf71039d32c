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
# RORAZERE_WERROR=1 (the test command, CI): the project's warnings are errors.
if [ "${RORAZERE_WERROR:-0}" = 1 ]; then
  extra+=(-DRORAZERE_WERROR=ON)
fi
if [ ! -f "$build_dir/build.ninja" ] || [ "${RORAZERE_WERROR:-0}" = 1 ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
fi
cmake --build "$build_dir"
