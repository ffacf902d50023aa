// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <optional>

namespace tavik::testing {

// The number of online processors, counted from the kernel's own list in
// /sys/devices/system/cpu/online ("0-3,6,8-9"), without going through the C
// library. Nothing when the list cannot be read or parsed.
std::optional<std::uint32_t> online_cpus_from_sysfs();

}  // namespace tavik::testing
