// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>

#include "smbios/entry_point.h"
#include "smbios_builder.h"

namespace tavik::fixtures {

// A located entry point and the table it describes, ready for the identity
// and UUID walks without going through entry point parsing.
struct FixtureMachine {
  SmbiosEntryPoint entry_point;
  Bytes table;
};

// "_SM3_" from major 3 on, "_SM_" below; table_length is the table's size.
FixtureMachine fixture_machine(std::uint8_t major, std::uint8_t minor, Bytes table_bytes);

}  // namespace tavik::fixtures
