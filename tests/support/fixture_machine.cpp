// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "fixture_machine.h"

#include <utility>

namespace tavik::fixtures {

// Only format, version and table_length are set, with table_length being the size of the table
// passed in. The other fields of SmbiosEntryPoint keep their defaults.
FixtureMachine fixture_machine(std::uint8_t major, std::uint8_t minor, Bytes table_bytes) {
  SmbiosEntryPoint entry_point{
      .format = major >= 3 ? EntryPointFormat::Bits64 : EntryPointFormat::Bits32,
      .version = {.major = major, .minor = minor},
      .table_length = static_cast<std::uint32_t>(table_bytes.size()),
  };
  return FixtureMachine{std::move(entry_point), std::move(table_bytes)};
}

}  // namespace tavik::fixtures
