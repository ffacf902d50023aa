# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# cmake -DNM=<nm> -DBINARY=<static executable> -P check_replaced_runtime.cmake
#
# Checks that a statically linked executable holds the definitions of
# runtime_faults.cpp in place of libstdc++'s. Where they take the place of
# the library's, its definitions stay in the archive, and with them the
# exception runtime that they throw through; where one is missing or no
# longer matches what the library calls, the library's comes back, and
# __cxa_throw with it. (A missing one next to those defined here usually
# stops the link first, with duplicate definitions.) Removes the binary
# when the check fails, so that the failed link runs again.
execute_process(COMMAND "${NM}" "${BINARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${BINARY}")
  message(FATAL_ERROR "tavik-serial: cannot list the symbols of ${BINARY}")
endif()

set(problems "")
foreach(forbidden __cxa_throw __cxa_allocate_exception __gxx_personality_v0)
  if(symbols MATCHES " ${forbidden}\n")
    string(APPEND problems "\n  ${forbidden} is linked (the library's throwing definitions came back)")
  endif()
endforeach()

if(problems)
  file(REMOVE "${BINARY}")
  message(FATAL_ERROR "tavik-serial: the runtime fault handlers no longer replace libstdc++'s:${problems}\n"
                      "Add the missing std::__throw_* function to src/runtime/runtime_faults.cpp.")
endif()
