// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The firmware tables of real machines, from the dumps folder that the
// fixtures library reads (tests/support/smbios_dumps.h).

#include <cstdint>
#include <string>
#include <vector>

#include "smbios/entry_point.h"

namespace tavik::bench {

struct RealTable {
  std::string name;
  SmbiosEntryPoint entry_point;
  std::vector<std::uint8_t> table;
};

// Every capture whose entry point is located, in name order. Empty when the
// folder is absent; captures without a valid entry point are left out.
std::vector<RealTable> load_real_tables();

}  // namespace tavik::bench
