// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "cli/options.h"
#include "error/error_chain.h"
#include "os/line_output.h"
#include "smbios/table_file.h"

namespace tavik {

// The two files a run reads. The tool itself always reads FIRMWARE_FILES,
// the paths through which Linux publishes the tables: nothing on the
// command line or in the environment reaches this. The tests hand a run
// files of their own, so that what a run does with the bytes it reads is
// tested without a process around it.
struct FirmwareFiles {
  const char* entry_point;
  const char* table;
};

inline constexpr FirmwareFiles FIRMWARE_FILES{SMBIOS_ENTRY_POINT_PATH, DMI_TABLE_PATH};

// One whole run after the command line was parsed: the one dispatch on the
// mode that `options` choose. The version line needs nothing; every other
// mode installs the log, reads the entry point file, locates the entry
// point and reads the table file first. Result lines go to `output`; every
// failure comes back as the chain that ends the run.
std::expected<void, ErrorChain> run_tool(const Options& options, const FirmwareFiles& files, LineOutput& output);

}  // namespace tavik
