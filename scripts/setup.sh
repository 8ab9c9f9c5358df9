#!/usr/bin/env bash
# Installs what VoEng needs on a Debian 12 machine (only what is missing).
#   scripts/setup.sh [--arm]    --arm: also the arm64 and armhf cross builds'
#                               compilers, libraries and qemu-user
set -euo pipefail

PKGS=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-14-dev                      # fuzzing (libFuzzer)
  libglm-dev liblodepng-dev libfast-float-dev   # library dependencies
  libsimdjson-dev                               # glTF files' JSON
  libstb-dev                                    # JPEG, BMP, TGA reading (stb_image); text (stb_truetype, stb_rect_pack, stb_easy_font)
  fonts-dejavu-core                             # TrueType font for the text tests and the demo
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri  # OpenGL ES 2.0 (Mesa)
  android-liblog-dev                            # __android_log_print
  openjdk-17-jdk-headless                       # JNI headers, java, javac
  libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev libtinygltf-dev  # tests and benchmarks
)

if [ "${1:-}" = "--arm" ]; then
  PKGS+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
  for arch in arm64 armhf; do
    for p in libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri liblodepng-dev libgtest-dev android-liblog-dev libtinyobjloader-dev libtinygltf-dev libsimdjson14; do
      PKGS+=("$p:$arch")
    done
  done
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  for arch in arm64 armhf; do
    if [[ " ${missing[*]}" == *":$arch"* ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      $SUDO dpkg --add-architecture "$arch"
    fi
  done
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
