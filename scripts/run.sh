#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program. On a machine
# without a display it says so and runs the headless front end on the sample
# pictures that come with the program instead.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/rorazere "$@"
fi
echo "没有图形显示，改为运行命令行版 rorazere-batch / no display: running the headless front end instead"
if [ -x ./build/rorazere-batch ]; then
  out=$(mktemp -d /tmp/rorazere-samples-XXXXXX)
  exec ./build/rorazere-batch --output "$out" ./resources/samples
else
  echo "rorazere-batch 尚未构建 / rorazere-batch is not built yet" >&2
  exit 1
fi
