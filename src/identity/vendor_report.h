// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "cli/line_output.h"
#include "error/error_chain.h"
#include "smbios/entry_point.h"

namespace tavik {

// Writes the three report lines, each handed to `output` as soon as its
// value is known:
//   hid = "<machine serial>"      (empty when the identity is incomplete)
//   system_uuid = "<uuid>"
//   PROC = <logical cpu count>
// A UUID or CPU-count failure ends the report with that failure; the lines
// already written stay written.
std::expected<void, ErrorChain> write_vendor_report(const SmbiosEntryPoint& entry_point,
                                                    std::span<const std::uint8_t> table, LineOutput& output);

}  // namespace tavik
