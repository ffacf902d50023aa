// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include "cli/options.h"

namespace tavik {

// The one thing a run does. Chosen from the options by a fixed precedence:
// Version > Report > Uuid > Cpus > Serial; `verbose` plays no part.
enum class RunMode { Version, Report, Uuid, Cpus, Serial };

RunMode choose_mode(const Options& options);

}  // namespace tavik
