// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>
#include <vector>

namespace tavik::fixtures {

// The lines of a text, without their line ends; a last line without one
// counts too.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace tavik::fixtures
