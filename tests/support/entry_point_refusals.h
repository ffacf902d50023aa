// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// The entry point files that are refused, each with the reason the tool
// gives: every mode of a run ends with that reason in its final error
// report (tests/unit/run_files_and_log_test.cpp).

#include <span>
#include <string>

#include "smbios_builder.h"

namespace tavik::fixtures {

struct EntryPointRefusal {
  const char* name;
  Bytes entry_point_file;
  std::string reason;  // after "Unable to find a SMBIOS entry point: "
};

std::span<const EntryPointRefusal> entry_point_refusals();

}  // namespace tavik::fixtures
