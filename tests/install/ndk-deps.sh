#!/usr/bin/env bash
# ndk-deps.sh <source dir> <scratch dir>
# The README's Android NDK recipe, on this machine: the library (VoEng only)
# builds with every header-only dependency taken from a copy in a scratch
# folder through its variable (ndk/CMakeLists.txt sets them as an app
# would), while the system copies under /usr/include are hidden from the
# compiler: each of their headers is shadowed by one that stops the build.
# A first configuration leaves every variable out and shows that this
# hiding works; the README's table must name the same variables.
# Environment: CC, CXX (the build's compilers).
set -euo pipefail
SRC=$1 OUT=$2
TP=$OUT/third_party HIDE=$OUT/hidden
rm -rf "$OUT" && mkdir -p "$TP" "$HIDE"

# name, variable, system folder, where the copy goes under third_party/
# (the variable names the folder holding <name>/). stb: only the headers the
# library includes, as an app would copy them out of stb's repository.
DEPS=(
  "glm VOENG_GLM_INCLUDE_DIR /usr/include/glm glm"
  "fast_float VOENG_FAST_FLOAT_INCLUDE_DIR /usr/include/fast_float fast_float/include"
  "stb VOENG_STB_INCLUDE_DIR /usr/include/stb stb"
)
STB_USED=$(cd "$SRC/src" && grep -rhoE '#include <stb/[A-Za-z_]+\.h>' . | sed -E 's|.*<stb/(.*)>|\1|' | sort -u | xargs)
[ -n "$STB_USED" ] || { echo "no stb header included under src/"; exit 1; }
# lodepng and simdjson keep the system libraries (Debian ships no
# lodepng.cpp nor simdjson.cpp); their variables are still the README's.
README_ONLY="VOENG_LODEPNG_SOURCE_DIR VOENG_SIMDJSON_SOURCE_DIR"

VARS=()
for d in "${DEPS[@]}"; do
  read -r name var sys dest <<<"$d"
  VARS+=("$var")
  mkdir -p "$TP/$dest/$name"
  if [ "$name" = stb ]; then
    for h in $STB_USED; do cp "$sys/$h" "$TP/$dest/stb/"; done
  else
    cp -r "$sys/." "$TP/$dest/$name/"
  fi
  # The shadow: every system header of the dependency, stopping the build.
  (cd "$sys" && find . -type f) | while IFS= read -r f; do
    mkdir -p "$(dirname "$HIDE/$name/$f")"
    printf '#error "system copy %s used: %s not taken"\n' "$sys/${f#./}" "$var" >"$HIDE/$name/$f"
  done
done

echo "-- the README's NDK table and recipe name the variables this build sets"
NDK=$(sed -n '/^### Android NDK/,/^##/p' "$SRC/README.md")
want=$(printf '%s\n' "${VARS[@]}" $README_ONLY | sort)
table=$(grep '^|' <<<"$NDK" | grep -o '`VOENG_[A-Z_]*`' | tr -d '`' | sort -u)
recipe=$(grep -o 'set(VOENG_[A-Z_]*' <<<"$NDK" | sed 's/^set(//' | sort -u)
app=$(grep -o '^set(VOENG_[A-Z_]*_DIR' "$SRC/tests/install/ndk/CMakeLists.txt" | sed 's/^set(//' | sort -u)
for what in table recipe; do
  diff -u <(echo "$want") <(echo "${!what}") || { echo "README's NDK $what differs (- wanted, + README)"; exit 1; }
done
diff -u <(printf '%s\n' "${VARS[@]}" | sort) <(echo "$app") || { echo "ndk/CMakeLists.txt sets other variables"; exit 1; }

configure() { # configure <build dir> [cmake args...]
  cmake -S "$SRC/tests/install/ndk" -B "$1" -G Ninja -DVOENG_SOURCE_DIR="$SRC" -DTHIRD_PARTY="$TP" \
        -DCMAKE_CXX_FLAGS="-isystem $HIDE" \
        -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g0 "${@:2}" >"$1.log" 2>&1 ||
    { cat "$1.log"; exit 1; }
}

echo "-- every variable left out: the system copies do not serve"
configure "$OUT/without" -DLEAVE_OUT="$(IFS=';'; echo "${VARS[*]}")" -DVOENG_UNITY_BUILD=OFF
# The objects of the sources that include a dependency's header themselves.
objs=()
for d in "${DEPS[@]}"; do
  read -r name _ <<<"$d"
  f=$(cd "$SRC" && grep -rl "#include <$name/" src --include='*.cpp' | sort | sed -n 1p)
  o=$(ninja -C "$OUT/without" -t targets all | grep -o "^[^:]*/$f\.o" | sed -n 1p || true)
  [ -n "$o" ] || { echo "no object of a source including <$name/...>"; exit 1; }
  objs+=("$o")
done
if ninja -C "$OUT/without" -k 0 "${objs[@]}" >"$OUT/without-build.log" 2>&1; then
  echo "built without the variables: the system copies are not hidden"; exit 1
fi
for v in "${VARS[@]}"; do
  grep -q "$v not taken" "$OUT/without-build.log" || { cat "$OUT/without-build.log"; echo "$v: no system header stopped"; exit 1; }
done

echo "-- a stb folder without one of the headers the library uses is refused"
PART=$OUT/third_party_part
mkdir -p "$PART/stb/stb"
ln -s "$TP/glm" "$PART/glm" && ln -s "$TP/fast_float" "$PART/fast_float"
last=${STB_USED##* }
for h in ${STB_USED% *}; do cp "$TP/stb/stb/$h" "$PART/stb/stb/"; done
if cmake -S "$SRC/tests/install/ndk" -B "$OUT/part" -G Ninja -DVOENG_SOURCE_DIR="$SRC" -DTHIRD_PARTY="$PART" \
         >"$OUT/part.log" 2>&1; then
  echo "configured with stb/$last missing"; exit 1
fi
# (CMake wraps the message: joined into one line first)
tr -s '\n ' ' ' <"$OUT/part.log" | grep -q "VOENG_STB_INCLUDE_DIR ([^)]*) lacks stb/$last" ||
  { cat "$OUT/part.log"; exit 1; }

echo "-- every variable set: libVoEng.so builds from the copies"
configure "$OUT/with" -DVOENG_UNITY_BUILD=ON
cmake --build "$OUT/with" --target VoEng -j 2 >"$OUT/with-build.log" 2>&1 || { cat "$OUT/with-build.log"; exit 1; }
ls "$OUT"/with/VoEng/libVoEng.so* >/dev/null
echo "NDK dependency recipe passed"
