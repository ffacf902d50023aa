// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "error/error_chain.h"
#include "os/line_output.h"
#include "smbios/entry_point.h"

namespace tavik {

// One printer per mode: each writes its mode's result lines to `output`, or
// fails with the chain that ends the run. Lines handed over before a
// failure stay written.

// "tavik-serial 1.5.3 <revision>\n"; reads nothing, so it cannot fail.
void print_version(LineOutput& output);

// The machine serial number: 32 upper-case hexadecimal digits.
std::expected<void, ErrorChain> print_machine_serial(const SmbiosEntryPoint& entry_point,
                                                     std::span<const std::uint8_t> table, LineOutput& output);

// The one system UUID: 32 upper-case hexadecimal digits in stored order.
std::expected<void, ErrorChain> print_system_uuid(const SmbiosEntryPoint& entry_point,
                                                  std::span<const std::uint8_t> table, LineOutput& output);

// The logical CPU count in decimal.
std::expected<void, ErrorChain> print_cpu_count(LineOutput& output);

// The three report lines, each handed to `output` as soon as its value is
// known:
//   hid = "<machine serial>"      (empty when the identity is incomplete)
//   system_uuid = "<uuid>"
//   PROC = <logical cpu count>
// A UUID or CPU-count failure ends the report with that failure; the lines
// already written stay written.
std::expected<void, ErrorChain> write_vendor_report(const SmbiosEntryPoint& entry_point,
                                                    std::span<const std::uint8_t> table, LineOutput& output);

}  // namespace tavik
