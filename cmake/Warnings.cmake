# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# Warnings every target of the project is built with. The test configuration
# turns them into errors so that a new warning cannot slip into main.
add_library(tavik_warnings INTERFACE)
target_compile_options(tavik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  # Designated initializers leave members at their defaults on purpose.
  -Wno-missing-field-initializers)
if(TAVIK_WERROR)
  target_compile_options(tavik_warnings INTERFACE -Werror)
endif()

# TAVIK_SANITIZED is decided in the top-level CMakeLists.txt.
if(TAVIK_SANITIZED)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVIK_BUILD_FUZZERS)
  # Coverage feedback for libFuzzer in every object, the library's included;
  # only the fuzz targets link libFuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
