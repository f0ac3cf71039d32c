#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs each one for the
# given number of seconds on a copy of its seed corpus in fuzz/corpus/<name>/.
# A crash, leak or timeout fails the script and leaves the reproducer in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DRORAZERE_FUZZ=ON
fi
cmake --build build-fuzz
mkdir -p build-fuzz/artifacts
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  work=build-fuzz/corpus/$name
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$name" ]; then cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true; fi
  echo "== $name: ${seconds}s"
  ./build-fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/artifacts/"$name"- -print_final_stats=0 "$work" 2>&1 | tail -n 3
  test "${PIPESTATUS[0]}" -eq 0
done
