// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "entry_point_properties.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <variant>

#include "smbios/entry_point.h"

namespace tavik::fixtures {
namespace {

using Bytes = std::span<const std::uint8_t>;
using Kind = EntryPointError::Kind;

// What the model expects: an accepted entry point or a failure.
struct ExpectedAccept {
  // Bits64 when the anchor found was "_SM3_", Bits32 when it was "_SM_".
  EntryPointFormat format;
  std::uint8_t major;
  std::uint8_t minor;
  // Read little-endian: four bytes at offset 0x0C for "_SM3_", two bytes at offset 0x16 for
  // "_SM_".
  std::uint32_t table_length;
  // A view into the caller's file, not a copy: the first `length` bytes counted from the anchor.
  Bytes bytes;
};
using Expected = std::variant<ExpectedAccept, EntryPointError>;

// False when fewer bytes remain than the anchor has, so a cut-off anchor at the end of the file
// never matches. "_SM3_" never matches as "_SM_", because its fourth byte is '3', not '_'.
bool starts_with(Bytes bytes, std::string_view anchor) {
  return bytes.size() >= anchor.size() && std::memcmp(bytes.data(), anchor.data(), anchor.size()) == 0;
}

// Byte `at + i` goes to bits 8*i, so the bytes 00 04 give 0x400. Callers read only after the
// length checks: offset 0x0C+4 reaches 16 of at least 24 bytes, and 0x16+2 reaches 24 of at least
// 31.
std::uint32_t little_endian(Bytes bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

// The value is narrowed to one byte. It fits here: an available count is reported only when it is
// below the minimum or below a length byte, and both are under 256.
EntryPointError error(Kind kind, std::size_t value) {
  return EntryPointError{kind, static_cast<std::uint8_t>(value)};
}

// The checks run in a fixed order, and the first failure wins. Bytes left from the anchor are
// checked against the layout's least, then the length byte against it, then the major version,
// then the length byte against the bytes left, then the sum. Example: 35 bytes left, length byte
// 40, major 2 gives SizeInvalid 35.
Expected model_entry_point(Bytes from_anchor, bool is_64) {
  const std::size_t minimum = is_64 ? 24 : 31;
  const std::size_t available = from_anchor.size();
  if (available < minimum) return error(Kind::SizeInvalid, available);
  // The length byte lies within the minimum, so it is readable once the check above has passed.
  const std::uint8_t length = from_anchor[is_64 ? 6 : 5];
  if (length < minimum) return error(Kind::SizeInvalid, length);
  const std::uint8_t major = from_anchor[is_64 ? 7 : 6];
  if (major < 2) return error(Kind::VersionBelowTwo, major);
  // This reports the bytes available, not the length byte: length byte 40 with 31 bytes gives 31.
  if (length > available) return error(Kind::SizeInvalid, available);
  unsigned sum = 0;
  // The sum covers the declared length, not the layout's least, so a 25th byte counts. A total of
  // 261 gives a remainder of 5, and 5 is what gets reported.
  for (std::size_t i = 0; i < length; ++i) sum += from_anchor[i];
  if (sum % 256 != 0) return error(Kind::ChecksumInvalid, sum % 256);
  return ExpectedAccept{
      .format = is_64 ? EntryPointFormat::Bits64 : EntryPointFormat::Bits32,
      .major = major,
      .minor = from_anchor[is_64 ? 8 : 7],
      .table_length = is_64 ? little_endian(from_anchor, 0x0C, 4) : little_endian(from_anchor, 0x16, 2),
      .bytes = from_anchor.first(length),
  };
}

// Only offsets that are multiples of 16 are tried. The first anchor found decides the result, even
// when a good entry point follows it.
Expected model_locate(Bytes file) {
  for (std::size_t at = 0; at < file.size(); at += 16) {
    const Bytes from_anchor = file.subspan(at);
    if (starts_with(from_anchor, "_SM_")) return model_entry_point(from_anchor, false);
    if (starts_with(from_anchor, "_SM3_")) return model_entry_point(from_anchor, true);
  }
  // No step held either anchor, which includes an empty file. The value is 0.
  return EntryPointError{Kind::AnchorNotFound, 0};
}

// The texts are written out here separately, so that text() is checked against something it does
// not produce itself.
std::string expected_text(const EntryPointError& error) {
  switch (error.kind) {
    case Kind::AnchorNotFound:
      return "Input did not contain a valid SMBIOS entry point";
    case Kind::VersionBelowTwo:
      return "Input version number was below 2.0: " + std::to_string(error.value);
    case Kind::SizeInvalid:
      return "Input contained an invalid-sized SMBIOS entry: " + std::to_string(error.value);
    case Kind::ChecksumInvalid:
      return "SMBIOS entry point has an invalid checksum: " + std::to_string(error.value);
  }
  // Reached only for a kind outside the four cases, and gives an empty text.
  return {};
}

// Returns the first field that differs, checked in the order format, version, length, bytes.
std::optional<std::string> compare_accept(const SmbiosEntryPoint& got, const ExpectedAccept& want) {
  if (got.format != want.format) return "wrong format";
  if (got.version.major != want.major || got.version.minor != want.minor) return "wrong version";
  if (got.table_length != want.table_length) return "wrong table length";
  // Comparing sizes first keeps std::equal from reading past the end of want.bytes.
  if (got.bytes.size() != want.bytes.size() ||
      !std::equal(got.bytes.begin(), got.bytes.end(), want.bytes.begin())) {
    return "entry point bytes differ from the file's bytes at the anchor";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_entry_point_properties(Bytes entry_point_file) {
  const auto got = locate_entry_point(entry_point_file);
  const Expected want = model_locate(entry_point_file);
  if (const auto* accept = std::get_if<ExpectedAccept>(&want)) {
    // The model accepts, so any error from locate_entry_point is a mismatch.
    if (!got) return "rejected a valid entry point: " + got.error().text();
    return compare_accept(*got, *accept);
  }
  const auto& want_error = std::get<EntryPointError>(want);
  if (got) return "accepted an entry point that should fail with: " + expected_text(want_error);
  // Kind and value must match before the text is checked. A different kind or value is reported
  // with both texts side by side.
  if (got.error() != want_error) {
    return "wrong failure: got \"" + got.error().text() + "\", want \"" + expected_text(want_error) + "\"";
  }
  // Catches a text() that differs from the model's wording even though kind and value agree.
  if (got.error().text() != expected_text(want_error)) return "wrong failure text: " + got.error().text();
  return std::nullopt;
}

}  // namespace tavik::fixtures
