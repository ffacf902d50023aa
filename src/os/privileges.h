// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "error/error_chain.h"

namespace tavik {

// Empties the effective, permitted and inheritable capability sets of the
// process (which, single-threaded, is its one thread), so that nothing it
// does afterwards has a privilege. The ambient set empties with them. A
// process that holds no capability always succeeds. Fails with
// "Unable to drop capabilities" over the operating-system error only when
// the sets could not be emptied and some capability may still be held.
std::expected<void, ErrorChain> drop_all_capabilities();

}  // namespace tavik
