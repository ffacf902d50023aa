// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Fuzz target: locate_entry_point on arbitrary entry point files, compared
// with a model of its rules.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "entry_point_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto failure = tavik::fixtures::check_entry_point_properties(std::span(data, size))) {
    std::fprintf(stderr, "entry point property broken: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
