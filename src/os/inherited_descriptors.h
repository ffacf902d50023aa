// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "error/error_chain.h"

namespace tavik {

// Closes every descriptor above the three standard ones, so that the
// process holds nothing but what it opens itself: a descriptor its caller
// left open (a root-owned file opened for writing, say) would otherwise
// stay usable while the untrusted table is decoded. One close_range call;
// where the kernel or a filter refuses it, the descriptors that
// /proc/self/fd lists are closed one by one. Fails with "Unable to close
// inherited descriptors" over close_range's error when neither works: the
// listing cannot be opened or read to its end, is not the process's own
// /proc, or leaves out a descriptor the process can see it holds.
std::expected<void, ErrorChain> close_inherited_descriptors();

}  // namespace tavik
