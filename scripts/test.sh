#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite:
#   1. normal build (warnings as errors), all tests;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build, all tests;
#   3. ThreadSanitizer build, the concurrency tests;
#   4. libFuzzer build (clang), each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

scripts/setup.sh

build() { # build <dir> <cmake args...>
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DVOENG_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

echo "== normal build"
build build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/normal --output-on-failure -j "$JOBS"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
build build/asan -DCMAKE_BUILD_TYPE=Debug -DVOENG_SANITIZE=address -DVOENG_BUILD_TOOLS=OFF
ctest --test-dir build/asan --output-on-failure -j "$JOBS"

if grep -rqs 'LABELS.*tsan' tests; then
  echo "== ThreadSanitizer build (concurrency tests)"
  build build/tsan -DCMAKE_BUILD_TYPE=Debug -DVOENG_SANITIZE=thread -DVOENG_BUILD_TOOLS=OFF
  ctest --test-dir build/tsan --output-on-failure -L tsan
fi

if ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  echo "== fuzzing"
  CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOENG_BUILD_FUZZ=ON \
    -DVOENG_BUILD_TESTS=OFF -DVOENG_BUILD_TOOLS=OFF
  fuzz/run.sh build/fuzz
fi
echo "== all test stages passed"
