// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "cli/run_mode.h"

namespace tavik {

RunMode choose_mode(const Options& options) {
  if (options.version) return RunMode::Version;
  if (options.report) return RunMode::Report;
  if (options.uuid) return RunMode::Uuid;
  if (options.cpus) return RunMode::Cpus;
  return RunMode::Serial;
}

}  // namespace tavik
