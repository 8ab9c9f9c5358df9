#!/usr/bin/env bash
# Rewrites the reference images of the scene image tests from the current
# engine and driver: builds scene_image in build/<dir> (default build/scene)
# and runs it with VOENG_UPDATE_REFS=1. Look at tests/scene/ref/*.png before
# committing them.
#   tests/scene/regen-refs.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD=${1:-build/scene}
cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j2 --target scene_image
mkdir -p tests/scene/ref
VOENG_UPDATE_REFS=1 ctest --test-dir "$BUILD" -R '^scene_image$' --output-on-failure
ls -l tests/scene/ref
