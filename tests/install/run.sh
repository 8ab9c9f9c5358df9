#!/usr/bin/env bash
# run.sh <source dir> <build dir> <scratch dir>
# Environment from the build: CXX (the build's compiler), TOOLCHAIN (its
# toolchain file, cross builds only), EMULATOR (runs the target's programs).
set -euo pipefail
SRC=$1 BUILD=$2 OUT=$3
CXX=${CXX:-g++}
PREFIX=$OUT/prefix
rm -rf "$OUT" && mkdir -p "$OUT"

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in include/VoEng/Vo3d.h include/VoEng/ctl.h include/VoEng/VoEngApi.h include/VoEng/core/VoRenderEng.h \
         share/VoEng/VoShader/VoShaderVert.vsh share/VoEng/VoShader/VoShaderFrag.vsh; do
  [ -f "$PREFIX/$f" ] || { echo "missing after install: $f"; exit 1; }
done

# The installed library carries no search path of the build machine.
LIB=$(find "$PREFIX" -name 'libVoEng.so.*.*' | head -n 1)
[ -n "$LIB" ] || { echo "missing after install: libVoEng.so"; exit 1; }
if readelf -d "$LIB" | grep -E 'RPATH|RUNPATH'; then
  echo "installed $LIB has a search path"
  exit 1
fi

run() { # runs a program of the target (through the emulator in cross builds)
  if [ -n "${EMULATOR:-}" ]; then
    # shellcheck disable=SC2086
    $EMULATOR "$@"
  else
    "$@"
  fi
}

# Every public header of the source tree is installed, and nothing else.
INC=$PREFIX/include/VoEng
diff -u <(cd "$SRC/inc" && find . -name '*.h' | sort) <(cd "$INC" && find . -type f | sort) ||
  { echo "installed headers differ from inc/ (- source, + installed)"; exit 1; }

# Each installed header compiles on its own: one translation unit per
# header, including only it, built in the application's project below.
ALONE=$OUT/headers-alone
mkdir -p "$ALONE"
NHDR=0
while IFS= read -r h; do
  printf '// Compiles only if %s includes all it needs.\n#include <%s>\n' "$h" "$h" \
    >"$ALONE/$(tr '/.' '__' <<<"$h").cpp"
  NHDR=$((NHDR + 1))
done < <(cd "$INC" && find . -name '*.h' | sed 's|^\./||' | sort)
[ "$NHDR" -gt 0 ] || { echo "no header installed under $INC"; exit 1; }

echo "-- find_package(VoEng), $NHDR headers compiled alone"
cmake -S "$SRC/tests/install/app" -B "$OUT/app" -G Ninja -DCMAKE_PREFIX_PATH="$PREFIX" \
      -DVOENG_HEADERS_ALONE_DIR="$ALONE" ${TOOLCHAIN:+-DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"} >/dev/null
# -k 0: every header that does not compile alone is reported, not just the first.
cmake --build "$OUT/app" -- -k 0 >"$OUT/app-build.log" 2>&1 || { cat "$OUT/app-build.log"; exit 1; }
run "$OUT/app/voeng-install-app" | tee "$OUT/app.log"
grep -q "install-app OK" "$OUT/app.log"

echo "-- pkg-config VoEng"
PCDIR=$(dirname "$(find "$PREFIX" -name VoEng.pc | head -n 1)")
FLAGS=$(PKG_CONFIG_PATH=$PCDIR pkg-config --cflags --libs VoEng)
# shellcheck disable=SC2086
"$CXX" -std=c++17 "$SRC/tests/install/app/main.cpp" $FLAGS -DSHADER_DIR="\"$PREFIX/share/VoEng/VoShader/\"" -o "$OUT/app-pc"
run "$OUT/app-pc" | tee "$OUT/app-pc.log"
grep -q "install-app OK" "$OUT/app-pc.log"
echo "install test passed"
