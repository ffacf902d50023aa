// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Tables of cases that the unit tests and the end-to-end tests both run:
// the unit tests on the function that holds the rule, the end-to-end tests
// through the built binary, adding only what the process shows (the
// printed line, the final error report, the status).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "smbios_builder.h"

namespace tavik::testing {

// The system UUID of a table: its text, or the failure that ends -u.
struct UuidCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  std::string uuid_text;  // empty when the run fails
  std::string failure;    // empty when a UUID is found
};

std::span<const UuidCase> uuid_cases();

// A table whose identity is incomplete: the failure that ends the serial
// number mode, and the structure error the identity walk logs first.
struct MissingStructureCase {
  const char* name;
  std::uint8_t major;
  std::uint8_t minor;
  std::vector<Structure> structures;
  std::string structure_error;  // empty when no structure error stops the walk
  std::string failure;
};

std::span<const MissingStructureCase> missing_structure_cases();

}  // namespace tavik::testing
