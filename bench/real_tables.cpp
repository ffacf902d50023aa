// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "real_tables.h"

#include "smbios_dumps.h"

namespace tavik::bench {

// Each case that dump_case_names lists is kept in that order, but only when its files load and
// locate_entry_point accepts its entry point; any other case is dropped without a message.
std::vector<RealTable> load_real_tables() {
  std::vector<RealTable> tables;
  for (const std::string& name : fixtures::dump_case_names()) {
    auto firmware = fixtures::load_dump(name);
    if (!firmware) continue;
    auto entry_point = locate_entry_point(firmware->entry_point);
    if (!entry_point) continue;
    tables.push_back(RealTable{name, std::move(*entry_point), std::move(firmware->table)});
  }
  return tables;
}

}  // namespace tavik::bench
