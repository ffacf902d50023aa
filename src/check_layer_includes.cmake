# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# cmake -DFOLDER=<folder> -DALLOWED=<layer|...> -DLAYERS=<layer|...>
#       -DSOURCES=<file|...> -DSTAMP=<file> -P check_layer_includes.cmake
#
# The include roots (CMakeLists.txt) keep a layer from naming a higher one
# as "layer/file.h", but they cannot stop a path that climbs: a quoted
# include is looked up in the including file's own folder first, so
# "../identity/hex_text.h" in src/smbios reaches src/identity, and
# <smbios/../identity/hex_text.h> climbs out through the include root's
# link. So every include of the folder's files is read here, and the build
# stops at one that climbs with "..", or that names a layer other than the
# folder's own and those beneath it. Includes without a folder name a file
# of the same folder or of the system.
cmake_minimum_required(VERSION 3.25)

foreach(list ALLOWED LAYERS SOURCES)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()

set(problems "")
foreach(source IN LISTS SOURCES)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">]")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      string(APPEND problems "\n  ${source}: #include of ${path} climbs out of its folder")
      continue()
    endif()
    if(path MATCHES "^([^/]+)/")
      set(named "${CMAKE_MATCH_1}")
      if(named IN_LIST LAYERS AND NOT named IN_LIST ALLOWED)
        string(APPEND problems "\n  ${source}: #include of ${path} reaches up from ${FOLDER} to ${named}")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  file(REMOVE "${STAMP}")
  string(JOIN ", " allowed_text ${ALLOWED})
  message(FATAL_ERROR "tavik-serial: src/${FOLDER} may include only ${allowed_text}:${problems}")
endif()
# Ninja makes the folder of each output before its command runs; the
# Makefile generators do not, so the stamp's folder is made here.
get_filename_component(stamp_folder "${STAMP}" DIRECTORY)
file(MAKE_DIRECTORY "${stamp_folder}")
file(TOUCH "${STAMP}")
