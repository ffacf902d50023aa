// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>

namespace tavik {

// The tavik-serial binary installed with this writer: TAVIK_TOOL_FROM_WRITER
// (set by the build) taken from the folder the running writer is in, or as
// it is where the build named an absolute folder. Empty when the writer
// cannot read where it runs from.
std::string installed_tool();

}  // namespace tavik
