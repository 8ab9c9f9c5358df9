#!/usr/bin/env bash
# The main job: installs what is missing, builds VoEng and vo-render, and
# renders the built-in demo scene to out/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOENG_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vo-render
mkdir -p out
EGL_PLATFORM=surfaceless build/release/tools/vo-render/vo-render --size 800x480 --out out/demo.png "$@"
echo "demo render written to $PWD/out/demo.png"
