// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>

#include "error/error_chain.h"

namespace tavik {

// The number of processors currently online, as get_nprocs reports it.
std::expected<std::uint32_t, ErrorChain> logical_cpu_count();

}  // namespace tavik
