// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "error/error_chain.h"

namespace tavik {

// Puts /dev/null on descriptor 0. The tool never reads its standard input,
// and a privileged run must not keep a file that its caller could not open
// (a root-only file handed over as `< /etc/shadow`) readable while it
// decodes. Fails with "Unable to put /dev/null on standard input" over the
// operating-system error.
std::expected<void, ErrorChain> detach_standard_input();

}  // namespace tavik
