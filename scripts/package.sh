#!/usr/bin/env bash
# Builds the Debian package of rorazere from the build tree (build/, or
# $RORAZERE_BUILD_DIR) and prints the path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${RORAZERE_BUILD_DIR:-build}
./scripts/build.sh >&2
rm -f "$build_dir"/package/rorazere_*.deb
(cd "$build_dir" && cpack -G DEB -B "$PWD/package" >&2)
ls "$build_dir"/package/rorazere_*.deb
