// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <optional>
#include <string>

namespace tavik {

// prometheus-textfile [-t TOOL] [-g GROUP] DIRECTORY
struct WriterOptions {
  std::string tool;   // the tavik-serial binary; another one only in tests
  std::string group;  // the group node_exporter runs as
  std::string directory;  // its textfile directory
};

inline constexpr const char* WRITER_USAGE = "usage: prometheus-textfile [-t TOOL] [-g GROUP] DIRECTORY\n";

// The options of the command line, or nothing on a usage error.
// `installed_tool` is the default TOOL.
std::optional<WriterOptions> read_writer_options(int argc, char** argv, const std::string& installed_tool);

}  // namespace tavik
