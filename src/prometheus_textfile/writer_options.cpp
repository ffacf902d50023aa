// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "writer_options.h"

#include <unistd.h>

namespace tavik {

std::optional<WriterOptions> read_writer_options(int argc, char** argv, const std::string& installed_tool) {
  WriterOptions options{.tool = installed_tool, .group = "prometheus", .directory = ""};
  int option = 0;
  // The leading "+" keeps getopt from looking past the directory.
  while ((option = ::getopt(argc, argv, "+t:g:")) != -1) {
    switch (option) {
      case 't': options.tool = ::optarg; break;
      case 'g': options.group = ::optarg; break;
      default: return std::nullopt;
    }
  }
  if (argc - ::optind != 1) return std::nullopt;
  options.directory = argv[::optind];
  return options;
}

}  // namespace tavik
