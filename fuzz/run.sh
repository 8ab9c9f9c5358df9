#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a bounded time and fails on
# any crash, leak, timeout or out-of-memory.
#
#   fuzz/run.sh <builddir>            # e.g. build/fuzz
#
# Each target runs for the seconds in fuzz/<name>/budget (60 without one),
# JOBS targets at a time (default: number of cores).
# Environment: FUZZ_SECONDS (seconds for every target, overrides the
# budgets), FUZZ_TIMEOUT (seconds per input, default 10), FUZZ_RSS_MB
# (default 2048).
# First every target replays each of its committed seeds (fuzz/<name>/corpus/)
# once, so that a regression on a known input fails at once, not by chance;
# then each target fuzzes, starting from those seeds; new
# inputs go to <builddir>/fuzz-work/<name>/ (kept between runs), findings to
# <builddir>/fuzz-artifacts/.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <builddir>" >&2
  exit 2
fi
SRC=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$1" && pwd)
TIMEOUT=${FUZZ_TIMEOUT:-10}
RSS_MB=${FUZZ_RSS_MB:-2048}
JOBS=${JOBS:-$(nproc)}
ARTIFACTS=$BUILD/fuzz-artifacts
mkdir -p "$ARTIFACTS"

# run_target <name> <dir> <exe>: one target for its budget; prints its
# figures or its findings and returns non-zero on a finding.
run_target() {
  local name=$1 dir=$2 exe=$3 seconds work log
  seconds=${FUZZ_SECONDS:-$(cat "$dir/budget" 2>/dev/null || echo 60)}
  work=$BUILD/fuzz-work/$name
  log=$BUILD/fuzz-work/$name.log
  mkdir -p "$work"
  if "$exe" "$work" "$dir/corpus" -max_total_time="$seconds" -timeout="$TIMEOUT" \
      -rss_limit_mb="$RSS_MB" -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$ARTIFACTS/$name-" >"$log" 2>&1; then
    echo "== fuzz_$name: ${seconds}s"
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log" || true
  else
    echo "fuzz_$name FAILED (log: $log):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|timeout|out-of-memory' "$log" | head -n 20 >&2 || true
    return 1
  fi
}

# replay_seeds <name> <dir> <exe>: runs the target once on every seed file.
replay_seeds() {
  local name=$1 dir=$2 exe=$3 log
  log=$BUILD/fuzz-work/$name.replay.log
  if "$exe" -timeout="$TIMEOUT" -rss_limit_mb="$RSS_MB" -artifact_prefix="$ARTIFACTS/$name-seed-" \
      "$dir"/corpus/* >"$log" 2>&1; then
    echo "== fuzz_$name: $(ls "$dir"/corpus | wc -l) seeds replayed"
  else
    echo "fuzz_$name FAILED on a committed seed (log: $log):" >&2
    grep -E 'Running:|ERROR|SUMMARY' "$log" | tail -n 20 >&2 || true
    return 1
  fi
}

# The targets, longest budgets first: "name dir exe" per line.
status=0
targets=()
mkdir -p "$BUILD/fuzz-work"
for dir in $(for d in "$SRC"/*/; do
               [ -f "$d/CMakeLists.txt" ] && echo "$(cat "$d/budget" 2>/dev/null || echo 60) $d"
             done | sort -rn | cut -d' ' -f2-); do
  name=$(basename "$dir")
  exe=$(find "$BUILD" -type f -name "fuzz_$name" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "fuzz: no executable fuzz_$name in $BUILD" >&2
    status=1
    continue
  fi
  targets+=("$name $dir $exe")
done
found=${#targets[@]}

# Every target's seeds first.
for t in "${targets[@]}"; do
  replay_seeds $t || status=1
done

# Then the fuzzing, side by side, JOBS at a time (each is single-threaded).
names=()
for t in "${targets[@]}"; do
  read -r name dir exe <<<"$t"
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
    wait -n || true
  done
  rm -f "$BUILD/fuzz-work/$name.ok"
  (run_target "$name" "$dir" "$exe" && touch "$BUILD/fuzz-work/$name.ok") &
  names+=("$name")
done
wait
for name in "${names[@]}"; do
  [ -f "$BUILD/fuzz-work/$name.ok" ] || status=1
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no targets found" >&2
  exit 1
fi
exit $status
