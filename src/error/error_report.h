// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <string>

#include "error/error_chain.h"

namespace tavik {

// The final error report that ends a failed run, byte for byte:
//   "Error: <message>\n"                                   without a cause
//   "Error: <message>\n\nCaused by:\n    <cause>\n"         with a cause
// Every line break inside the cause is followed by the same four-space
// indent, so a multi-line cause stays in its block.
std::string error_report(const ErrorChain& error);

}  // namespace tavik
