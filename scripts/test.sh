#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with the project's
# warnings as errors, and runs every test under CTest (unit, gui, e2e, install
# and the replay of every fuzz target's corpus). When clang is present, each
# libFuzzer target then fuzzes briefly. Exits non-zero when any step fails or
# no test ran.
#   RORAZERE_SANITIZE=1   build and test with AddressSanitizer + UBSan (build-asan/)
#   RORAZERE_FUZZ_SECONDS seconds of random fuzzing per target (default 10; 0 skips)
# ThreadSanitizer is a build of its own and not part of this command:
#   cmake --preset tsan && cmake --build --preset tsan && ctest --preset tsan
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
RORAZERE_WERROR=1 ./scripts/build.sh
build_dir=build
[ "${RORAZERE_SANITIZE:-0}" = 1 ] && build_dir=build-asan
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600

fuzz_seconds=${RORAZERE_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ] && command -v clang++ > /dev/null && compgen -G "fuzz/*_fuzz.cpp" > /dev/null; then
  ./scripts/fuzz.sh "$fuzz_seconds"
fi
echo "全部测试通过 / all tests passed"
