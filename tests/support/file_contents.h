// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>

namespace tavik::fixtures {

// Everything in the file open at `fd`, read from its start: what a child
// process wrote to a file that the test holds open too (the streams of a
// Sandbox run or a ToolRun).
std::string file_contents(int fd);

}  // namespace tavik::fixtures
