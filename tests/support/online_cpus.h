// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavik::fixtures {

// The number of online processors, counted from the kernel's own list in
// /sys/devices/system/cpu/online ("0-3,6,8-9"), without going through the C
// library. Nothing when the list cannot be read or parsed.
std::optional<std::uint32_t> online_cpus_from_sysfs();

// That count as the tool prints it, in decimal with its "\n"; a text no
// count can match when the list cannot be read, so that a comparison with
// it fails rather than passes on a count taken some other way.
std::string online_cpus_line();

// The vendor report as the tool prints it for a hid and a UUID text, with
// the processor count from the kernel's list.
inline std::string expected_vendor_report(const std::string& hid, const std::string& uuid_text) {
  return "hid = \"" + hid + "\"\nsystem_uuid = \"" + uuid_text + "\"\nPROC = " + online_cpus_line();
}

}  // namespace tavik::fixtures
