# Shared part of the cross toolchains for Debian's cross compilers and
# multiarch libraries. The including file sets VOENG_CROSS_TRIPLE (e.g.
# aarch64-linux-gnu), VOENG_CROSS_PROCESSOR and VOENG_CROSS_QEMU (the
# qemu-user program that runs the target's executables).
#
# Debian keeps the target's C library under /usr/<triple> and every other
# target library in /usr/lib/<triple>; header-only packages (glm, stb,
# fast_float) serve every architecture from /usr/include. Nothing is searched
# outside these roots, so a host library can never be linked by mistake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${VOENG_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${VOENG_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VOENG_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOENG_CROSS_TRIPLE})

set(CMAKE_FIND_ROOT_PATH /usr/${VOENG_CROSS_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest and add_custom_command run the target's executables through qemu.
# No -L prefix: the program must start with the multiarch dynamic loader
# (/lib/ld-linux-*.so.*, from the same libc6:<arch> package as the libc.so.6
# it loads). The cross toolchain's loader under /usr/<triple> is another glibc
# build; paired with the multiarch libc its thread-stack bookkeeping breaks
# and pthread_create spins (arm64) or crashes (armhf).
set(CMAKE_CROSSCOMPILING_EMULATOR ${VOENG_CROSS_QEMU})
