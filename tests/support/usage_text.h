// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>

namespace tavik::fixtures {

// The usage text for a command name, byte for byte, written out here rather
// than taken from the tool; printing it adds one more "\n".
inline std::string expected_usage(const std::string& command_name) {
  return "Usage: " + command_name +
         " [-v] [-u] [-r] [-c] [-V]\n"
         "\n"
         "Calculates a machine serial number. Requires CAP_DAC_OVERRIDE capability.\n"
         "\n"
         "Options:\n"
         "  -v, --verbose     make output verbose\n"
         "  -u, --uuid        print system-uuid instead of serial number\n"
         "  -r, --report      print full report for vendor\n"
         "  -c, --cpus        print logical CPU count\n"
         "  -V, --version     print version information, then exit\n"
         "  --help            display usage information\n";
}

}  // namespace tavik::fixtures
