// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "error/error_chain.h"

namespace tavik {

// The most bytes kept of each of the tool's streams; the rest is read and
// dropped, so that a tool that floods them neither blocks nor fills the
// writer's memory. A report is three short lines.
inline constexpr std::size_t STREAM_LIMIT = 64 * 1024;

// How a run of the tool ended and what it printed, each stream cut at
// STREAM_LIMIT.
struct ToolRun {
  int exit_status;    // -1 when a signal ended it
  int signal_number;  // 0 unless a signal ended it
  std::string standard_output;
  std::string standard_error;
};

// Runs `tool` -r with standard input on /dev/null and both output streams
// captured. A tool that cannot be started ends with status 127 and says why
// on its standard error, as a shell would.
std::expected<ToolRun, ErrorChain> run_tool(const std::string& tool);

}  // namespace tavik
