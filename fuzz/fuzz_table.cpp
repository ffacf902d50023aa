// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Fuzz target: an entry point file and a table file packed into one input
// (see split_firmware_input), run through everything the modes do with a
// table: the walk, the identity, the machine serial, the UUIDs and the
// vendor report, checking their properties.
//
// The diagnostic log is not installed: it is process-wide, and with it off
// the identity walk formats no log line.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "table_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto failure = tavik::fixtures::check_table_properties(std::span(data, size))) {
    std::fprintf(stderr, "table property broken: %s\n", failure->c_str());
    std::abort();
  }
  return 0;
}
