// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios/structure_decoding.h"

#include <algorithm>
#include <string_view>

#include "smbios/string_set.h"

namespace tavik {
namespace {

constexpr SmbiosVersion ALWAYS{2, 0};

// A string field of a structure layout and the version that introduced it.
struct StringField {
  std::uint8_t offset;
  SmbiosVersion since = ALWAYS;
};

// The string fields of each decoded type, in the order they are checked.
constexpr StringField BIOS_STRINGS[] = {{0x04}, {0x05}, {0x08}};
constexpr StringField SYSTEM_STRINGS[] = {{0x04}, {0x05}, {0x06}, {0x07}, {0x19, {2, 4}}, {0x1A, {2, 4}}};
// Asset Tag (08h) and Location in Chassis (0Ah) come first. They exist only
// in structures long enough to hold them, which the rule for fields beyond
// the formatted area already covers.
constexpr StringField BASEBOARD_STRINGS[] = {{0x08}, {0x0A}, {0x04}, {0x05}, {0x06}, {0x07}};
// The SKU Number from 2.7 on lies behind the contained elements and is
// checked first, apart (see check_enclosure_sku_number).
constexpr StringField ENCLOSURE_STRINGS[] = {{0x04}, {0x06}, {0x07}, {0x08}};
constexpr StringField PROCESSOR_STRINGS[] = {{0x04}, {0x07}, {0x10}, {0x20, {2, 3}}, {0x21, {2, 3}}, {0x22, {2, 3}}};
// A 2.0 Cache structure is passed over unchecked: the tool uses none of its
// fields, so checking them could only stop a walk for nothing.
constexpr StringField CACHE_STRINGS[] = {{0x04, {2, 1}}};
constexpr StringField MEMORY_DEVICE_STRINGS[] = {{0x10, {2, 1}}, {0x11, {2, 1}}, {0x17, {2, 3}}, {0x18, {2, 3}},
                                                 {0x19, {2, 3}}, {0x1A, {2, 3}}, {0x2B, {3, 3}}};

struct TypeLayout {
  std::uint8_t type;
  StructureKind kind;
  std::string_view kind_name;
  std::span<const StringField> strings;
};

constexpr TypeLayout DECODED_TYPES[] = {
    {0, StructureKind::OtherKind, "Bios", BIOS_STRINGS},
    {1, StructureKind::System, "System", SYSTEM_STRINGS},
    {2, StructureKind::BaseBoard, "BaseBoard", BASEBOARD_STRINGS},
    {3, StructureKind::Enclosure, "Enclosure", ENCLOSURE_STRINGS},
    {4, StructureKind::OtherKind, "Processor", PROCESSOR_STRINGS},
    {7, StructureKind::OtherKind, "Cache", CACHE_STRINGS},
    {17, StructureKind::OtherKind, "MemoryDevice", MEMORY_DEVICE_STRINGS},
};

constexpr std::uint8_t SERIAL_NUMBER_AT = 0x07;
constexpr std::uint8_t UUID_AT = 0x08;
constexpr SmbiosVersion UUID_SINCE{2, 1};
constexpr std::uint8_t CONTAINED_ELEMENT_COUNT_AT = 0x13;
constexpr std::uint8_t CONTAINED_ELEMENT_LENGTH_AT = 0x14;
constexpr std::uint8_t CONTAINED_ELEMENTS_AT = 0x15;
constexpr SmbiosVersion ENCLOSURE_SKU_SINCE{2, 7};

// Real firmware often declares a version whose layout is longer than the
// structures it writes (Processor and Memory Device structures of older
// layouts, System structures of VMware guests). A field beyond the
// formatted area is absent, and an absent string field is string number 0,
// rather than a failure that would stop the walk on healthy machines.
std::uint8_t field_byte(const StructureBytes& structure, std::size_t offset) {
  return offset < structure.formatted.size() ? structure.formatted[offset] : 0;
}

std::uint16_t handle_of(const StructureBytes& structure) {
  return static_cast<std::uint16_t>(structure.formatted[2] | (structure.formatted[3] << 8));
}

StructureError bad_string_number(const TypeLayout& layout, const StructureBytes& structure, std::uint8_t number) {
  return StructureError{.kind = StructureError::Kind::BadStringNumber,
                        .kind_name = layout.kind_name,
                        .handle = handle_of(structure),
                        .string_number = number};
}

// A string number is valid when the set holds that string (0, the empty
// string, always is): the check and the lookup are one and the same.
std::expected<SmbiosString, StructureError> string_field(const TypeLayout& layout, const StructureBytes& structure,
                                                         std::uint8_t number) {
  const auto found = find_string(structure.string_set, number);
  if (!found) return std::unexpected(bad_string_number(layout, structure, number));
  return *found;
}

// The SKU Number's string number follows the n contained element records of
// m bytes each. Unlike other fields, a structure too short to hold it fails:
// the offset carried is counted from the end of the header.
std::expected<void, StructureError> check_enclosure_sku_number(const TypeLayout& layout,
                                                               const StructureBytes& structure) {
  const std::uint32_t records = std::uint32_t{field_byte(structure, CONTAINED_ELEMENT_COUNT_AT)} *
                                field_byte(structure, CONTAINED_ELEMENT_LENGTH_AT);
  const std::uint32_t sku_at = CONTAINED_ELEMENTS_AT + records;
  if (structure.formatted.size() <= sku_at) {
    return std::unexpected(
        StructureError{.kind = StructureError::Kind::BeyondTable, .offset = sku_at - 4, .length = 1});
  }
  if (auto sku = string_field(layout, structure, structure.formatted[sku_at]); !sku)
    return std::unexpected(sku.error());
  return {};
}

std::expected<void, StructureError> check_string_fields(const TypeLayout& layout, const StructureBytes& structure,
                                                        SmbiosVersion version) {
  if (layout.type == 3 && version.at_least(ENCLOSURE_SKU_SINCE)) {
    if (auto sku = check_enclosure_sku_number(layout, structure); !sku) return sku;
  }
  for (const StringField& field : layout.strings) {
    if (!version.at_least(field.since)) continue;
    if (auto checked = string_field(layout, structure, field_byte(structure, field.offset)); !checked)
      return std::unexpected(checked.error());
  }
  return {};
}

std::optional<SmbiosUuid> system_uuid(const StructureBytes& structure, SmbiosVersion version) {
  if (!version.at_least(UUID_SINCE) || structure.formatted.size() < UUID_AT + SmbiosUuid{}.size()) return std::nullopt;
  SmbiosUuid uuid;
  std::copy_n(structure.formatted.begin() + UUID_AT, uuid.size(), uuid.begin());
  return uuid;
}

}  // namespace

std::expected<SmbiosStructure, StructureError> decode_structure(const StructureBytes& structure,
                                                                SmbiosVersion version) {
  SmbiosStructure decoded{.type = structure.formatted[0], .handle = handle_of(structure)};
  const auto layout = std::ranges::find(DECODED_TYPES, decoded.type, &TypeLayout::type);
  if (layout == std::end(DECODED_TYPES)) return decoded;

  if (auto checked = check_string_fields(*layout, structure, version); !checked)
    return std::unexpected(checked.error());
  decoded.kind = layout->kind;
  if (decoded.kind == StructureKind::OtherKind) return decoded;

  const auto serial_number = string_field(*layout, structure, field_byte(structure, SERIAL_NUMBER_AT));
  if (!serial_number) return std::unexpected(serial_number.error());
  decoded.serial_number = *serial_number;
  if (decoded.kind == StructureKind::System) decoded.uuid = system_uuid(structure, version);
  return decoded;
}

}  // namespace tavik
