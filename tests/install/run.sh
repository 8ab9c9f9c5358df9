#!/usr/bin/env bash
# run.sh <source dir> <build dir> <scratch dir>
set -euo pipefail
SRC=$1 BUILD=$2 OUT=$3
PREFIX=$OUT/prefix
rm -rf "$OUT" && mkdir -p "$OUT"

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in include/VoEng/Vo3d.h include/VoEng/ctl.h include/VoEng/core/VoRenderEng.h \
         share/VoEng/VoShader/VoShaderVert.vsh share/VoEng/VoShader/VoShaderFrag.vsh; do
  [ -f "$PREFIX/$f" ] || { echo "missing after install: $f"; exit 1; }
done

echo "-- find_package(VoEng)"
cmake -S "$SRC/tests/install/app" -B "$OUT/app" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" >/dev/null
cmake --build "$OUT/app" >/dev/null
"$OUT/app/voeng-install-app" | tee "$OUT/app.log"
grep -q "install-app OK" "$OUT/app.log"

echo "-- pkg-config VoEng"
PCDIR=$(dirname "$(find "$PREFIX" -name VoEng.pc | head -n 1)")
FLAGS=$(PKG_CONFIG_PATH=$PCDIR pkg-config --cflags --libs VoEng)
g++ -std=c++17 "$SRC/tests/install/app/main.cpp" $FLAGS -DSHADER_DIR="\"$PREFIX/share/VoEng/VoShader/\"" -o "$OUT/app-pc"
"$OUT/app-pc" | tee "$OUT/app-pc.log"
grep -q "install-app OK" "$OUT/app-pc.log"
echo "install test passed"
