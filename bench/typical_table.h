// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Synthetic firmware of any size made of the structures real tables are made
// of, for timing the walk as a table grows.

#include <cstddef>

#include "smbios_builder.h"

namespace tavik::bench {

// One base board, system and chassis structure, then repeated blocks of the
// usual other kinds (processors, caches, port connectors, slots, memory
// arrays and devices, address maps, vendor structures), then an End-of-Table,
// until the table holds at least `minimum_bytes`. SMBIOS 3.2 behind a
// "_SM3_" entry point, whose 32-bit table size fits tables of any size.
fixtures::Firmware typical_firmware(std::size_t minimum_bytes);

}  // namespace tavik::bench
