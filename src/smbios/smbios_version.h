// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>

namespace tavik {

// The SMBIOS version that an entry point declares. It decides which fields
// a structure holds and how the walk ends.
struct SmbiosVersion {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;

  constexpr bool at_least(SmbiosVersion other) const {
    return major > other.major || (major == other.major && minor >= other.minor);
  }
  bool operator==(const SmbiosVersion&) const = default;
};

}  // namespace tavik
