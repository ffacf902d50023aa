// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

// The most bytes of text that reach a label before its escaping. The
// exporter rejects a whole file for one label that is not UTF-8, and a tool
// that fails loudly must not turn its megabytes of standard error into a
// label that every scrape carries.
inline constexpr std::size_t LABEL_TEXT_LIMIT = 300;

// `text` as valid UTF-8 of at most LABEL_TEXT_LIMIT bytes: every byte that
// does not belong to a well-formed sequence becomes U+FFFD, and a longer
// text is cut at a character's start and ends in U+2026 instead.
std::string bounded_utf8(std::string_view text);

// `text` as the text exposition format writes a label value: a backslash,
// a double quote and a line feed as \\, \" and \n.
std::string escaped_label_value(std::string_view text);

}  // namespace tavik
