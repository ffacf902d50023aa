// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "cli/options.h"
#include "error/error_chain.h"
#include "os/line_output.h"

namespace tavik {

// One whole run after the command line was parsed and the version request
// answered: installs the log, reads the entry point file, locates the entry
// point, reads the table file, gives up every privilege (os/privileges.h),
// then runs the chosen mode, writing its result lines to `output`. Every failure comes back as the chain that ends the run.
std::expected<void, ErrorChain> run_tool(const Options& options, LineOutput& output);

}  // namespace tavik
