// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "error/error_chain.h"
#include "smbios/entry_point.h"

namespace tavik {

// The three Serial Number strings the machine serial number is made of, in
// the order they are digested. Owned copies of the exact table bytes.
struct HardwareIdentity {
  std::string baseboard_serial;  // type 2
  std::string system_serial;     // type 1
  std::string chassis_serial;    // type 3

  bool operator==(const HardwareIdentity&) const = default;
};

// Walks the table once; the last structure of each type wins. Stops at the
// first malformed structure (logged at Error). Fails with the message of the
// first missing structure: "DMI: missing base board", "DMI: missing system",
// "DMI: missing chassis/enclosure".
std::expected<HardwareIdentity, ErrorChain> extract_hardware_identity(const SmbiosEntryPoint& entry_point,
                                                                      std::span<const std::uint8_t> table);

}  // namespace tavik
