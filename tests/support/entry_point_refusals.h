// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The entry point files that are refused, each with the reason the tool
// gives. The unit tests check the reason that locating the entry point
// returns; the end-to-end tests check that every mode of the built binary
// ends with that reason in its final error report.

#include <span>
#include <string>

#include "smbios_builder.h"

namespace tavik::testing {

struct EntryPointRefusal {
  const char* name;
  Bytes entry_point_file;
  std::string reason;  // after "Unable to find a SMBIOS entry point: "
};

std::span<const EntryPointRefusal> entry_point_refusals();

}  // namespace tavik::testing
