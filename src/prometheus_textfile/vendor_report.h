// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tavik {

// The values of the tool's vendor report (tavik-serial -r), exactly as it
// prints them.
struct VendorReport {
  std::string hid;  // 32 upper-case hex digits, or empty
  std::string system_uuid;
  std::string proc;
};

// Reads the report's three lines and nothing else:
//   hid = "<32 upper-case hex digits, or nothing>"
//   system_uuid = "<32 upper-case hex digits>"
//   PROC = <a count from 1>
// each ending in a line feed. Anything else is no report: the reason says
// which line is missing, wrong or one too many, never a half-read value.
std::expected<VendorReport, std::string> read_vendor_report(std::string_view output);

}  // namespace tavik
