// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <string>

namespace tavik {

// Appends `value` in decimal, without leading zeros or separators, as the
// numbers inside failure texts are written.
void append_decimal(std::string& out, std::uint32_t value);

}  // namespace tavik
