// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// MD5 digests taken by coreutils' md5sum, a program that shares no code with
// the tool, so a digest the tool prints can be checked against one computed
// elsewhere.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::fixtures {

// The digest of each input, in order, as 32 upper-case hexadecimal digits
// (the form the tool prints), or why md5sum could not give them. One run of
// md5sum serves all inputs, so a long list costs one process, not one each.
std::expected<std::vector<std::string>, std::string> md5sum_upper_hex(const std::vector<std::string>& inputs);

// The same for a single input.
std::expected<std::string, std::string> md5sum_upper_hex(std::string_view bytes);

}  // namespace tavik::fixtures
