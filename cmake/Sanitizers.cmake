# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026 The tavik-serial authors
# The instrumentation of a sanitized or fuzz build, for every object of it
# (the tool and its library included): AddressSanitizer and
# UndefinedBehaviorSanitizer, and libFuzzer's coverage feedback.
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
