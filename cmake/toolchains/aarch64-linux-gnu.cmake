# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Cross-builds for arm64 on a Debian amd64 machine with Debian's multiarch
# packages: g++-aarch64-linux-gnu, and the arm64 libraries (nettle-dev:arm64,
# libgtest-dev:arm64) installed beside the machine's own under
# /usr/lib/aarch64-linux-gnu. A native arm64 build needs no toolchain file.
# The presets release-arm64 and tests-arm64 use it:
#
#   cmake --preset release-arm64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch: arm64 libraries sit in the machine's own prefix, in their
# architecture's folder, and the amd64 ones beside them must never be found.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The distribution style finds nettle through pkg-config: the machine's own
# pkg-config, reading the arm64 libraries' files alone.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Tests built for arm64 run here under user-mode emulation.
find_program(TAVIK_AARCH64_EMULATOR NAMES qemu-aarch64-static qemu-aarch64)
if(TAVIK_AARCH64_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TAVIK_AARCH64_EMULATOR}")
endif()
