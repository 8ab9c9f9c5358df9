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

START=$SECONDS
stage() { echo "== $* (at $((SECONDS - START)) s)"; }

configure() { # configure <dir> <cmake args...>
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DVOENG_WERROR=ON "$@" >/dev/null
}
build() { # build <dir> <cmake args...>: configure, then build everything
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}

PASSED=0 FAILED=0
run_ctest() { # run_ctest <ctest args...>: runs ctest and adds up its results
  local log
  log=$(mktemp)
  local rc=0
  ctest --output-on-failure "$@" 2>&1 | tee "$log" || rc=$?
  local line total failed
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  PASSED=$((PASSED + ${total:-0} - ${failed:-0}))
  FAILED=$((FAILED + ${failed:-0}))
  return $rc
}

stage "normal build"
build build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest --test-dir build/normal -j "$JOBS"

stage "AddressSanitizer + UndefinedBehaviorSanitizer build"
build build/asan -DCMAKE_BUILD_TYPE=Debug -DVOENG_SANITIZE=address -DVOENG_BUILD_TOOLS=OFF
run_ctest --test-dir build/asan -j "$JOBS"

# The concurrency tests (ctest label "tsan"); only their executables are built.
TSAN_TARGETS=(scene_draw_mutex model_obj_threaded)
stage "ThreadSanitizer build (concurrency tests)"
configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DVOENG_SANITIZE=thread -DVOENG_BUILD_TOOLS=OFF
cmake --build build/tsan -j "$JOBS" --target "${TSAN_TARGETS[@]}"
run_ctest --test-dir build/tsan -L tsan

if ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  stage "fuzzing"
  CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOENG_BUILD_FUZZ=ON \
    -DVOENG_BUILD_TESTS=OFF -DVOENG_BUILD_TOOLS=OFF
  fuzz/run.sh build/fuzz
  PASSED=$((PASSED + $(ls fuzz/*/CMakeLists.txt | wc -l)))
fi
stage "all test stages passed"
echo "$PASSED passed, $FAILED failed"
