// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/version.h"

#include "source_revision.h"

namespace tavik {

std::string_view version_line() {
  static constexpr char LINE[] = "tavik-serial " TAVIK_VERSION " " TAVIK_SOURCE_REVISION "\n";
  static_assert(sizeof(TAVIK_SOURCE_REVISION) == 41, "the source revision has 40 hex digits");
  return {LINE, sizeof LINE - 1};
}

}  // namespace tavik
