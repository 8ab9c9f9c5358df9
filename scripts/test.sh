#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite, each
# stage from its preset in CMakePresets.json:
#   normal  native build (warnings as errors), all tests;
#   asan    AddressSanitizer + UndefinedBehaviorSanitizer build, all tests;
#   tsan    ThreadSanitizer build, the concurrency tests (label "tsan");
#   fuzz    libFuzzer build (clang), each fuzz target for a bounded time;
#   arm64   64-bit ARM cross build, all tests under qemu-user (Mesa softpipe);
#   armhf   32-bit ARM cross build, the same.
# Every stage runs even when an earlier one failed; the last line is the
# overall tally "N passed, N failed" (a failed build or fuzz target counts as
# one failure) and the exit status is non-zero when anything failed.
#
# --no-arm leaves the two ARM stages out (and their packages uninstalled).
#
#   scripts/test.sh [--no-arm] [STAGE...]     e.g. scripts/test.sh normal arm64
# Environment: JOBS (default: number of cores), VOENG_TEST_ARM=0 (= --no-arm).
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
ARM=${VOENG_TEST_ARM:-1}
STAGES=()
for a in "$@"; do
  case $a in
    --no-arm) ARM=0 ;;
    --arm) ARM=1 ;;
    normal|asan|tsan|fuzz|arm64|armhf) STAGES+=("$a") ;;
    *) echo "usage: $0 [--no-arm] [normal|asan|tsan|fuzz|arm64|armhf ...]" >&2; exit 2 ;;
  esac
done
if [ ${#STAGES[@]} -eq 0 ]; then
  STAGES=(normal asan tsan fuzz)
  [ "$ARM" = 1 ] && STAGES+=(arm64 armhf)
fi

SETUP_ARGS=()
for s in "${STAGES[@]}"; do
  case $s in arm64|armhf) SETUP_ARGS=(--arm) ;; esac
done
scripts/setup.sh "${SETUP_ARGS[@]}" || exit 1

START=$SECONDS
PASSED=0 FAILED=0
SUMMARY=()

# CPU_NOW: user + system CPU seconds of all finished child processes. The
# builtin `times` must run in this shell (a $(...) subshell has no children).
CPU_FILE=$(mktemp)
trap 'rm -f "$CPU_FILE"' EXIT
cpu_now() {
  times >"$CPU_FILE"
  CPU_NOW=$(tail -n 1 "$CPU_FILE" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] } printf "%d", n }')
}

run_ctest() { # run_ctest <preset> [ctest args...]: runs ctest and adds up its results
  local log rc=0 line total failed
  log=$(mktemp)
  ctest --preset "$1" -j "$JOBS" "${@:2}" 2>&1 | tee "$log" || rc=$?
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  rm -f "$log"
  if [ -z "$line" ]; then
    FAILED=$((FAILED + 1))
    return 1
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  PASSED=$((PASSED + total - failed))
  FAILED=$((FAILED + failed))
  return $rc
}

build_preset() { # build_preset <preset>: configure and build; a failure counts once
  if cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$JOBS"; then
    return 0
  fi
  echo "== $1: build FAILED"
  FAILED=$((FAILED + 1))
  return 1
}

stage_normal() { build_preset normal && run_ctest normal; }
stage_asan() { build_preset asan && run_ctest asan; }
stage_tsan() { build_preset tsan && run_ctest tsan; }
stage_fuzz() {
  build_preset fuzz || return 1
  local n
  n=$(ls fuzz/*/CMakeLists.txt | wc -l)
  if fuzz/run.sh build/fuzz; then
    PASSED=$((PASSED + n))
  else
    FAILED=$((FAILED + 1))
    return 1
  fi
}
stage_arm64() { build_preset arm64 && run_ctest arm64; }
stage_armhf() { build_preset armhf && run_ctest armhf; }

for s in "${STAGES[@]}"; do
  cpu_now
  t0=$SECONDS c0=$CPU_NOW
  echo "== stage $s (at $((SECONDS - START)) s)"
  if "stage_$s"; then result=ok; else result=FAILED; fi
  cpu_now
  SUMMARY+=("$(printf '%-7s %-6s %5d s wall %6d s CPU' "$s" "$result" $((SECONDS - t0)) $((CPU_NOW - c0)))")
done

echo "== stage times (total $((SECONDS - START)) s)"
printf '%s\n' "${SUMMARY[@]}"
echo "$PASSED passed, $FAILED failed"
[ "$FAILED" -eq 0 ]
