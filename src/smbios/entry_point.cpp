// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/entry_point.h"

#include <cstring>
#include <string_view>

#include "smbios/decimal_text.h"

namespace tavik {
namespace {

// Where the fields the tool reads lie in each entry point layout.
struct EntryPointLayout {
  std::string_view anchor;
  std::size_t minimum_length;
  std::size_t length_at;
  std::size_t major_at;
  std::size_t minor_at;
  std::size_t table_length_at;
  std::size_t table_length_size;  // 2 or 4 bytes, little-endian
};

constexpr EntryPointLayout LAYOUT_32{"_SM_", 31, 0x05, 0x06, 0x07, 0x16, 2};
constexpr EntryPointLayout LAYOUT_64{"_SM3_", 24, 0x06, 0x07, 0x08, 0x0C, 4};

// The firmware places the entry point on a 16-byte boundary; an anchor
// anywhere else is not an entry point.
constexpr std::size_t ANCHOR_STEP = 16;

bool has_anchor(std::span<const std::uint8_t> bytes, std::string_view anchor) {
  return bytes.size() >= anchor.size() && std::memcmp(bytes.data(), anchor.data(), anchor.size()) == 0;
}

std::uint32_t read_little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

std::uint8_t byte_sum(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  return static_cast<std::uint8_t>(sum);
}

EntryPointError failure(EntryPointError::Kind kind, std::size_t value) {
  // Every caller passes a count or byte below 256: a shortfall is smaller
  // than a length byte.
  return EntryPointError{kind, static_cast<std::uint8_t>(value)};
}

// Checks the entry point that starts at the anchor, in a fixed order: the
// first failed check is the one reported.
std::expected<SmbiosEntryPoint, EntryPointError> check_entry_point(std::span<const std::uint8_t> from_anchor,
                                                                   EntryPointFormat format,
                                                                   const EntryPointLayout& layout) {
  using Kind = EntryPointError::Kind;
  const std::size_t available = from_anchor.size();
  if (available < layout.minimum_length) return std::unexpected(failure(Kind::SizeInvalid, available));
  const std::uint8_t length = from_anchor[layout.length_at];
  if (length < layout.minimum_length) return std::unexpected(failure(Kind::SizeInvalid, length));
  const std::uint8_t major = from_anchor[layout.major_at];
  if (major < 2) return std::unexpected(failure(Kind::VersionBelowTwo, major));
  if (length > available) return std::unexpected(failure(Kind::SizeInvalid, available));
  const auto entry_bytes = from_anchor.first(length);
  if (const std::uint8_t sum = byte_sum(entry_bytes); sum != 0)
    return std::unexpected(failure(Kind::ChecksumInvalid, sum));

  return SmbiosEntryPoint{
      .format = format,
      .version = {.major = major, .minor = from_anchor[layout.minor_at]},
      .table_length = read_little_endian(from_anchor, layout.table_length_at, layout.table_length_size),
      .bytes = {entry_bytes.begin(), entry_bytes.end()},
  };
}

}  // namespace

std::string EntryPointError::text() const {
  std::string out;
  switch (kind) {
    case Kind::AnchorNotFound:
      return "Input did not contain a valid SMBIOS entry point";
    case Kind::VersionBelowTwo:
      out = "Input version number was below 2.0: ";
      break;
    case Kind::SizeInvalid:
      out = "Input contained an invalid-sized SMBIOS entry: ";
      break;
    case Kind::ChecksumInvalid:
      out = "SMBIOS entry point has an invalid checksum: ";
      break;
  }
  append_decimal(out, value);
  return out;
}

std::expected<SmbiosEntryPoint, EntryPointError> locate_entry_point(std::span<const std::uint8_t> bytes) {
  // The first anchor decides: a broken entry point is reported, not skipped
  // in favour of a later one.
  for (std::size_t at = 0; at < bytes.size(); at += ANCHOR_STEP) {
    const auto from_anchor = bytes.subspan(at);
    if (has_anchor(from_anchor, LAYOUT_32.anchor))
      return check_entry_point(from_anchor, EntryPointFormat::Bits32, LAYOUT_32);
    if (has_anchor(from_anchor, LAYOUT_64.anchor))
      return check_entry_point(from_anchor, EntryPointFormat::Bits64, LAYOUT_64);
  }
  return std::unexpected(EntryPointError{EntryPointError::Kind::AnchorNotFound});
}

}  // namespace tavik
