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
