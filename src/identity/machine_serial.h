// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "identity/hardware_identity.h"

namespace tavik {

// The MD5 digest of baseboard, system and chassis serial, joined with
// nothing between them.
struct MachineSerial {
  std::array<std::uint8_t, 16> digest{};

  // 32 upper-case hexadecimal digits.
  std::string to_text() const;
};

MachineSerial compute_machine_serial(const HardwareIdentity& identity);

}  // namespace tavik
