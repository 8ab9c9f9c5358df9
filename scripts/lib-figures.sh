#!/usr/bin/env bash
# Prints the exported-symbol count and the file size (as built and stripped)
# of a built libVoEng.so, for comparing builds and targets.
#   scripts/lib-figures.sh <path/to/libVoEng.so> [<cross triple, e.g. aarch64-linux-gnu>]
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <libVoEng.so> [<cross triple>]" >&2
  exit 2
fi
LIB=$(readlink -f "$1")
PFX=${2:+$2-}
STRIPPED=$(mktemp)
trap 'rm -f "$STRIPPED"' EXIT
"${PFX}strip" -o "$STRIPPED" "$LIB"
echo "$(basename "$LIB") ${2:-host}: $("${PFX}nm" -D --defined-only "$LIB" | wc -l) exported symbols," \
     "$(stat -c %s "$LIB") bytes, $(stat -c %s "$STRIPPED") bytes stripped"
