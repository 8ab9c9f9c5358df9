# 32-bit ARM, hard float (Android's armeabi-v7a) with Debian's cross compiler;
# run under qemu-user.
set(VOENG_CROSS_TRIPLE arm-linux-gnueabihf)
set(VOENG_CROSS_PROCESSOR arm)
set(VOENG_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarch.cmake)
