// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "label_value.h"

namespace tavik {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";     // U+2026

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the well-formed UTF-8 sequence at the start of `text`
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), or
// 0 when it does not start with one.
std::size_t sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  // The allowed range of the second byte; the lead bytes below narrow it, and any byte in it is
  // also a continuation byte.
  unsigned char second_low = 0x80U;
  unsigned char second_high = 0xBFU;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    // E0 needs a second byte of at least A0, or the form is overlong; ED stops at 9F, short of the
    // surrogates.
    if (lead == 0xE0U) second_low = 0xA0U;
    if (lead == 0xEDU) second_high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    // F0 needs at least 90 to not be overlong; F4 stops at 8F, so nothing goes above U+10FFFF.
    if (lead == 0xF0U) second_low = 0x90U;
    if (lead == 0xF4U) second_high = 0x8FU;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is invalid, not read past the end.
  if (text.size() < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  for (std::size_t index = 2; index < length; ++index) {
    if (!is_continuation(byte(index))) return 0;
  }
  return length;
}

}  // namespace

std::string bounded_utf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    // Each byte that starts no valid sequence becomes one U+FFFD and is skipped alone: "\xC3("
    // gives U+FFFD, then "(".
    valid += length == 0 ? REPLACEMENT : text.substr(0, length);
    text.remove_prefix(length == 0 ? 1 : length);
  }
  if (valid.size() <= LABEL_TEXT_LIMIT) return valid;
  // Leaves room for the three ellipsis bytes; `valid[cut]` is the first byte dropped, moved back
  // over continuation bytes until it is a lead byte, so no character is split.
  std::size_t cut = LABEL_TEXT_LIMIT - ELLIPSIS.size();
  while (is_continuation(static_cast<unsigned char>(valid[cut]))) --cut;
  valid.resize(cut);
  valid += ELLIPSIS;
  return valid;
}

// Escapes only backslash, double quote and newline; every other byte, UTF-8 included, is copied as
// it is.
std::string escaped_label_value(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char character : text) {
    switch (character) {
      case '\\': escaped += "\\\\"; break;
      case '"': escaped += "\\\""; break;
      case '\n': escaped += "\\n"; break;
      default: escaped += character; break;
    }
  }
  return escaped;
}

}  // namespace tavik
