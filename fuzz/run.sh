#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a bounded time and fails on
# any crash, leak, timeout or out-of-memory.
#
#   fuzz/run.sh <builddir>            # e.g. build/fuzz
#
# Each target runs for the seconds in fuzz/<name>/budget (60 without one);
# the budgets keep the whole stage to about three minutes.
# Environment: FUZZ_SECONDS (seconds for every target, overrides the
# budgets), FUZZ_TIMEOUT (seconds per input, default 10), FUZZ_RSS_MB
# (default 2048).
# Each target starts from its committed seeds (fuzz/<name>/corpus/); new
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
ARTIFACTS=$BUILD/fuzz-artifacts
mkdir -p "$ARTIFACTS"

status=0
found=0
for dir in "$SRC"/*/; do
  name=$(basename "$dir")
  [ -f "$dir/CMakeLists.txt" ] || continue
  exe=$(find "$BUILD" -type f -name "fuzz_$name" -perm -u+x | head -n 1)
  if [ -z "$exe" ]; then
    echo "fuzz: no executable fuzz_$name in $BUILD" >&2
    status=1
    continue
  fi
  found=$((found + 1))
  SECONDS_EACH=${FUZZ_SECONDS:-$(cat "$dir/budget" 2>/dev/null || echo 60)}
  work=$BUILD/fuzz-work/$name
  mkdir -p "$work"
  log=$BUILD/fuzz-work/$name.log
  echo "== fuzz_$name: ${SECONDS_EACH}s"
  if "$exe" "$work" "$dir/corpus" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" \
      -rss_limit_mb="$RSS_MB" -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$ARTIFACTS/$name-" >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done )' "$log" || true
  else
    echo "fuzz_$name FAILED (log: $log):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|timeout|out-of-memory' "$log" | head -n 20 >&2 || true
    status=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no targets found" >&2
  exit 1
fi
exit $status
