// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <ctime>
#include <expected>
#include <string>

#include "vendor_report.h"

namespace tavik {

// The metrics of one run, in the text exposition format that node_exporter's
// textfile collector reads:
//
//   tavik_serial_info{hid="...",system_uuid="...",proc="..."} 1
//   tavik_serial_success 1          or  tavik_serial_success{reason="..."} 0
//   tavik_serial_last_run_timestamp_seconds SECONDS
//
// each family with its HELP and TYPE lines. A failed run (`outcome` holds
// its reason) exports no report at all, rather than an old one; the reason
// reaches its label bounded and escaped.
std::string metrics_text(const std::expected<VendorReport, std::string>& outcome, std::time_t finished);

}  // namespace tavik
