// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// Real firmware tables captured from real machines: one folder per case in
// TAVIK_SMBIOS_DUMPS_DIR, each holding `smbios_entry_point` and `DMI` as
// Linux publishes them. They live beside the repository, never in it; tests
// that need them skip, saying why, when the folder is absent (see
// RealDumpTest in sandbox_fixture.h).

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "smbios_builder.h"

namespace tavik::fixtures {

// The folder of the cases, as configured at build time.
std::string smbios_dumps_dir();

// Why the cases cannot be used here, or nullopt when the folder is present.
const std::optional<std::string>& dumps_unavailable_reason();

// Both files of the named case, or why they cannot be read.
std::expected<Firmware, std::string> load_dump(std::string_view case_name);

// The names of all cases, sorted; empty when the folder is absent.
std::vector<std::string> dump_case_names();

// The whole content of any file, or why it cannot be read.
std::expected<Bytes, std::string> read_whole_file(const std::string& path);

}  // namespace tavik::fixtures
