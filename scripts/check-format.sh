#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format (the repo's
# .clang-format) would make of it. `scripts/check-format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "格式不符 / not formatted: run scripts/check-format.sh --fix" >&2
  exit 1
fi
