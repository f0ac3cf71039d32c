#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the GoogleTest and Qt
# tests under CTest, then each libFuzzer target for a bounded time on its seed
# corpus. Exits non-zero when any test fails or none ran.
#   RORAZERE_SANITIZE=1   build and test with AddressSanitizer + UBSan (build-asan/)
#   RORAZERE_FUZZ_SECONDS seconds per fuzz target (default 30; 0 skips fuzzing)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build_dir=build
[ "${RORAZERE_SANITIZE:-0}" = 1 ] && build_dir=build-asan
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600

fuzz_seconds=${RORAZERE_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" != 0 ] && compgen -G "fuzz/*_fuzz.cpp" > /dev/null; then
  ./scripts/fuzz.sh "$fuzz_seconds"
fi
echo "全部测试通过 / all tests passed"
