# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Run by cpack after it has written the package. cpack gives the three
# members of a .deb's outer ar archive the modes that the umask of whoever
# ran it left on their temporary files (0644 under umask 022, 0664 under
# umask 002), so the package's bytes would depend on the umask. dpkg-deb
# always writes 0644; this rewrites each member's mode field to that,
# in place. The ar format: "!<arch>\n", then per member a 60-byte header
# (name 16, date 12, uid 6, gid 6, mode 8, size 10, "`\n") and the data,
# padded to an even length.
set(tavik_ar_mode "100644  ")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "tavik-serial: ${package} is not an ar archive")
  endif()
  file(SIZE "${package}" package_size)
  set(offset 8)
  while(offset LESS package_size)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(SUBSTRING "${header}" 58 2 header_end)
    string(STRIP "${member_size}" member_size)
    if(NOT header_end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "tavik-serial: unexpected ar member header at offset ${offset} of ${package}")
    endif()
    if(NOT mode STREQUAL tavik_ar_mode)
      math(EXPR mode_offset "${offset} + 40")
      execute_process(
        COMMAND sh -c "printf '%s' \"$1\" | dd of=\"$2\" bs=1 seek=\"$3\" conv=notrunc status=none"
                sh "${tavik_ar_mode}" "${package}" ${mode_offset}
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "tavik-serial: could not set the ar member mode in ${package}")
      endif()
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
