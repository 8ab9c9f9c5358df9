# 64-bit ARM (Android's arm64-v8a) with Debian's cross compiler; run under qemu-user.
set(VOENG_CROSS_TRIPLE aarch64-linux-gnu)
set(VOENG_CROSS_PROCESSOR aarch64)
set(VOENG_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianMultiarch.cmake)
