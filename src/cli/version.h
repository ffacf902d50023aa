// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string_view>

namespace tavik {

// "tavik-serial 1.5.3 <40-digit source revision>\n". The program name is
// fixed, never the name the program was invoked by.
std::string_view version_line();

}  // namespace tavik
