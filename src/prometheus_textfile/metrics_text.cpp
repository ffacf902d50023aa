// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "metrics_text.h"

#include "label_value.h"

namespace tavik {
namespace {

// Builds one pair, for example name "proc" and value "4" give proc="4", with the value escaped.
std::string label(std::string_view name, std::string_view value) {
  return std::string(name) + "=\"" + escaped_label_value(value) + "\"";
}

}  // namespace

std::string metrics_text(const std::expected<VendorReport, std::string>& outcome, std::time_t finished) {
  std::string text =
      "# HELP tavik_serial_info The vendor report of tavik-serial -r, its values exactly as printed.\n"
      "# TYPE tavik_serial_info gauge\n";
  // On failure the info family keeps only its HELP and TYPE lines, with no sample.
  if (outcome) {
    text += "tavik_serial_info{" + label("hid", outcome->hid) + "," + label("system_uuid", outcome->system_uuid) +
            "," + label("proc", outcome->proc) + "} 1\n";
  }
  text +=
      "# HELP tavik_serial_success Whether the last run of tavik-serial -r succeeded; reason says why it failed.\n"
      "# TYPE tavik_serial_success gauge\n";
  if (outcome) {
    text += "tavik_serial_success 1\n";
  } else {
    // The reason is bounded before it is escaped, so the escaping can add bytes past
    // LABEL_TEXT_LIMIT: a reason of 300 quotes becomes 600 bytes.
    text += "tavik_serial_success{" + label("reason", bounded_utf8(outcome.error())) + "} 0\n";
  }
  text +=
      "# HELP tavik_serial_last_run_timestamp_seconds When the last run of tavik-serial -r ended, in seconds since "
      "the epoch.\n"
      "# TYPE tavik_serial_last_run_timestamp_seconds gauge\n"
      "tavik_serial_last_run_timestamp_seconds " +
      std::to_string(finished) + "\n";
  // Every family ends in a line feed, as the format needs at the end of the text.
  return text;
}

}  // namespace tavik
