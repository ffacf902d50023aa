# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Hardening of the code the project builds.
#
# The tool parses bytes written by firmware and usually runs with raised
# privileges (a file capability), so every build carries the compiler's
# exploit mitigations, and the executable is a PIE with full RELRO, BIND_NOW
# and a non-executable stack in either link style (TAVIK_STATIC_PIE, decided
# in the top-level CMakeLists.txt):
#
# - the distribution style (the default) links against the system's shared
#   libraries. LD_PRELOAD and library search paths cannot reach a privileged
#   run of it either: the kernel marks a run that gains a file capability
#   or a set-user-ID secure (AT_SECURE), and the dynamic loader then ignores
#   them (tests/e2e/loader_environment_test.cpp shows it);
# - the self-contained style is a static PIE, for the static tarballs and
#   the container image: it needs no dynamic loader and no shared library.
#
# - Everywhere: stack protector, stack clash protection, control-flow
#   protection, position-independent code.
# - Release builds (optimised, without sanitizers): _FORTIFY_SOURCE=3 (it
#   needs optimisation to see object sizes, and the sanitizers check the
#   same accesses more thoroughly), and each object's compiler switches
#   recorded for the hardening check.
# - The executable `tavik-serial`: PIE, full RELRO, non-executable stack,
#   no RPATH; as a static PIE also, for a cheaper start-up, packed relative
#   relocations (where the linker supports them) and no unused sections.
#   src/CMakeLists.txt applies them where it declares the executable
#   (tavik_harden_release_binary). Debug, sanitizer and fuzz builds stay
#   dynamic because the sanitizer runtimes need that.

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection)

# Control-flow protection has a different form on each architecture: Intel
# CET (shadow stack and indirect branch tracking) on x86, pointer
# authentication and branch target identification on arm64.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  add_compile_options(-fcf-protection=full)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  add_compile_options(-mbranch-protection=standard)
else()
  message(WARNING "tavik-serial: no control-flow protection known for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

# TAVIK_RELEASE_BUILD and TAVIK_STATIC_PIE are decided in the top-level
# CMakeLists.txt, so that this file depends on no other being read first.
if(TAVIK_RELEASE_BUILD)
  # Undefined first: some toolchains predefine a lower level.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  # Keeps each object's compiler options in a section that is never loaded,
  # so that a check of the built binary can see that every object of ours
  # was compiled with the flags above (the GNU property note cannot show it:
  # the system's static archives are not built with them all).
  add_compile_options(-frecord-gcc-switches)
  # The preprocessor's flags, which the binary does not record, are read
  # from the compile commands by the same check.
  set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
endif()

# The link-time hardening of every executable: full RELRO (BIND_NOW) and a
# non-executable stack.
add_link_options(-Wl,-z,relro,-z,now -Wl,-z,noexecstack)

# Links `target` as a self-contained static PIE. Static linking takes libc,
# libstdc++ and nettle from their archives, so the binary lists no NEEDED
# library and has no interpreter.
function(tavik_harden_release_binary target)
  target_link_options(${target} PRIVATE
    -static-pie
    # Start-up cost: a static PIE relocates itself before main, and each
    # relocated page is a page fault. Packed relative relocations (RELR)
    # shrink about 1,800 relocation entries to a few dozen, and dropping
    # the sections nothing refers to leaves fewer pages to touch.
    ${TAVIK_PACK_RELATIVE_RELOCS}
    -Wl,--gc-sections)
  set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
endfunction()

if(TAVIK_STATIC_PIE)
  message(STATUS "tavik-serial: the tool linked as a hardened static PIE")
  # Only where the linker can pack them: binutils 2.40 supports RELR on x86
  # but not on arm64, where it links anyway and says the option was ignored.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
  check_cxx_source_compiles("int main() { return 0; }" TAVIK_LINKER_PACKS_RELATIVE_RELOCS
                            FAIL_REGEX "pack-relative-relocs ignored")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(TAVIK_LINKER_PACKS_RELATIVE_RELOCS)
    set(TAVIK_PACK_RELATIVE_RELOCS -Wl,-z,pack-relative-relocs)
  endif()
  # One section per function and per object, so that the static link's
  # --gc-sections can drop what the binary never uses.
  add_compile_options(-ffunction-sections -fdata-sections)
else()
  message(STATUS "tavik-serial: the tool linked against the system's shared libraries")
  # Every executable a PIE, also where the compiler's default is not. Only
  # executables: a shared library (the tests' loader intruder) cannot be one.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-pie>")
endif()
