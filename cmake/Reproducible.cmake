# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Release builds are reproducible: the same commit gives the same bytes,
# whenever it is built, and with TAVIK_REPRODUCIBLE_PATHS (CMakeLists.txt)
# in whichever folder. Debug builds keep their real paths so that a debugger
# finds the sources.
#
# What could differ between two builds, and what pins it down:
# - absolute paths of the checkout and the build folder, which reach the
#   binary through __FILE__, std::source_location and the debug
#   information: with TAVIK_REPRODUCIBLE_PATHS mapped to "." and "build"
#   (the build folder's mapping comes last so that it wins when the build
#   folder lies inside the checkout); without it left to the distribution's
#   build, which maps them its own way;
# - the build id note: computed by the linker from the linked contents, so it
#   follows from the point above; asked for explicitly so that a toolchain
#   default cannot swap it for a random one;
# - time stamps and owners inside static archives: the archiver runs in
#   deterministic mode;
# - time stamps in the package: see Install.cmake (SOURCE_DATE_EPOCH, gzip -n).
set(tavik_release_config "$<NOT:$<CONFIG:Debug>>")

if(TAVIK_REPRODUCIBLE_PATHS)
  add_compile_options(
    "$<${tavik_release_config}:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<${tavik_release_config}:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
endif()
add_link_options("$<${tavik_release_config}:LINKER:--build-id=sha1>")

foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
