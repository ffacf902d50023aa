// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <sys/types.h>

#include <expected>
#include <string_view>

#include "error/error_chain.h"

namespace tavik {

// The file the collector reads; it reads *.prom files only, so the
// temporary file, whose name does not end so, is never read half-written.
inline constexpr std::string_view METRICS_FILE_NAME = "tavik-serial.prom";

// Writes `text` as METRICS_FILE_NAME in the open folder `directory`: whole
// into a new temporary file made there, owned by root and the group
// `group`, mode 0640 (the serials are as secret as the root-only tables
// they come from), flushed to the disk, then renamed over the old one, so
// that the collector reads either the old file or the new one, never a
// part. Every step goes through the folder's descriptor or the file's own.
std::expected<void, ErrorChain> replace_metrics_file(int directory, gid_t group, std::string_view text);

// Removes METRICS_FILE_NAME from `directory`: old values must not outlive a
// run that could not replace them.
void remove_metrics_file(int directory);

}  // namespace tavik
