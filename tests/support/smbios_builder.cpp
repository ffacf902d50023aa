// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "smbios_builder.h"

#include <numeric>

namespace tavik::fixtures {
namespace {

// Stores the value low byte first, as SMBIOS does for every multi-byte field: 0x1234 appends 0x34,
// then 0x12.
void append_u16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Same little-endian layout as append_u16, but it overwrites two bytes already in place, so `at +
// 1` must lie inside `out`.
void put_u16(Bytes& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Writes the four bytes low first at `at` through `at + 3`: 0x000F0000 becomes 00 00 0F 00.
void put_u32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// SMBIOS marks an absent string with number 0, so an empty value gets 0, and callers then leave
// its text out of the string set.
std::uint8_t string_number(const std::string& value, std::uint8_t number) { return value.empty() ? 0 : number; }

// Zeroes the checksum byte first so its old content does not enter the sum, then picks the byte
// that brings the 8-bit total to `delta`. If the other bytes sum to 0x1F3, the low byte is 0xF3
// and the checksum becomes 0x0D, so the total is 0x200, which is 0 modulo 256. A non-zero delta
// leaves the total off by exactly delta.
void fix_checksum(Bytes& bytes, std::size_t checksum_at, std::uint8_t delta) {
  bytes[checksum_at] = 0;
  const auto sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  bytes[checksum_at] = static_cast<std::uint8_t>(0x100 - (sum & 0xFF) + delta);
}

}  // namespace

// Overrides only the header's length byte; the fields and strings are written unchanged, so the
// header can claim a length that disagrees with the bytes that follow.
Structure& Structure::with_length(std::uint8_t length) {
  length_override = length;
  return *this;
}

// Once set, bytes() writes these bytes verbatim in place of `strings`, without adding terminating
// zeros, so a test can build an unterminated or otherwise odd string set.
Structure& Structure::with_string_set(Bytes raw) {
  raw_string_set = std::move(raw);
  return *this;
}

// `offset` counts from the type byte and must be at least 4. Missing bytes are filled with zeros
// up to the index, so set(0x18, x) on an empty area grows it to 0x15 bytes.
Structure& Structure::set(std::size_t offset, std::uint8_t value) {
  const std::size_t index = offset - 4;
  if (fields.size() <= index) fields.resize(index + 1, 0);
  fields[index] = value;
  return *this;
}

// The layout is type, length, little-endian handle, formatted area, then the string set. The
// length defaults to 4 plus the formatted area: 27 for a system structure with 23 field bytes.
Bytes Structure::bytes() const {
  Bytes out;
  out.push_back(type);
  out.push_back(length_override.value_or(static_cast<std::uint8_t>(4 + fields.size())));
  append_u16(out, handle);
  out.insert(out.end(), fields.begin(), fields.end());
  // A raw string set returns at once, so none of the zeros below are added.
  if (raw_string_set) {
    out.insert(out.end(), raw_string_set->begin(), raw_string_set->end());
    return out;
  }
  // Each string is followed by its own zero, and one more zero closes the set.
  for (const std::string& s : strings) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
  }
  // An empty set still needs a zero pair, so one extra zero goes before the closing one. With
  // strings, the last string's zero and the closing zero make the pair.
  if (strings.empty()) out.push_back(0);
  out.push_back(0);
  return out;
}

// Builds a length-27 type 1 structure with strings 1 to 3 fixed. The serial is string 4 only when
// it is non-empty.
Structure system_info(const std::string& serial, const Uuid& uuid, std::uint16_t handle) {
  Structure s{.type = 1, .handle = handle};
  // Presizes the formatted area to 23 bytes, so the bytes at 19h and 1Ah exist as 0 even though
  // nothing sets them.
  s.fields.assign(27 - 4, 0);
  s.set(0x04, 1).set(0x05, 2).set(0x06, 3).set(0x07, string_number(serial, 4));
  // Copies the UUID bytes in stored order to 08h through 17h.
  for (std::size_t i = 0; i < uuid.size(); ++i) s.set(0x08 + i, uuid[i]);
  s.set(0x18, 0x06);  // wake-up type: power switch
  s.strings = {"Maker Inc.", "Model 7", "1.0"};
  if (!serial.empty()) s.strings.push_back(serial);
  return s;
}

// There is no preset area here: set(0x07, ...) grows the fields to 4 bytes, which gives length 8.
Structure baseboard_info(const std::string& serial, std::uint16_t handle) {
  Structure s{.type = 2, .handle = handle};
  s.set(0x04, 1).set(0x05, 2).set(0x06, 3).set(0x07, string_number(serial, 4));
  s.strings = {"Maker Inc.", "Board 7", "Rev A"};
  if (!serial.empty()) s.strings.push_back(serial);
  return s;
}

// The area is presized to 18 bytes, which gives length 22, and the serial is string 3.
Structure chassis_info(const std::string& serial, std::uint16_t handle) {
  Structure s{.type = 3, .handle = handle};
  s.fields.assign(22 - 4, 0);
  s.set(0x04, 1).set(0x05, 0x03).set(0x06, 2).set(0x07, string_number(serial, 3));
  s.strings = {"Maker Inc.", "Chassis 1"};
  if (!serial.empty()) s.strings.push_back(serial);
  return s;
}

// An empty formatted area, so bytes() gives type 127, length 4, the handle, and then two zeros.
Structure end_of_table(std::uint16_t handle) { return Structure{.type = 127, .handle = handle}; }

Structure other_structure(std::uint8_t type, std::uint16_t handle, Bytes fields, std::vector<std::string> strings) {
  return Structure{.type = type, .handle = handle, .fields = std::move(fields), .strings = std::move(strings)};
}

// A length below 4 cannot come from the formatted area. It goes through with_length and the area
// stays empty: length 2 gives a header claiming 2 while all 4 header bytes are still written.
Structure blank_structure(std::uint8_t type, std::uint8_t length, std::vector<std::string> strings,
                          std::uint16_t handle) {
  Structure s{.type = type,
              .handle = handle,
              .fields = Bytes(length >= 4 ? length - 4u : 0u, 0),
              .strings = std::move(strings)};
  if (length < 4) s.with_length(length);
  return s;
}

// Length 12h leaves 14 zero bytes of area. 04h names string 3 while the set holds only two
// strings.
Structure bios_with_bad_vendor() { return blank_structure(0, 0x12, {"Vendor", "1.0"}).set(0x04, 3).set(0x05, 2); }

// Cuts the 18-byte chassis area to 17 bytes, so the header length becomes 15h.
Structure chassis_without_sku(const std::string& serial) {
  Structure chassis = chassis_info(serial, 0x33);
  chassis.fields.resize(0x15 - 4);
  return chassis;
}

// An empty formatted area under a length byte of FFh.
Structure structure_past_the_table() { return other_structure(0x80, 0x40).with_length(0xFF); }

Bytes table(std::initializer_list<Structure> structures) { return table(std::vector<Structure>(structures)); }

// Concatenates each structure's bytes in the given order. No End-of-Table is added, so callers
// append end_of_table() when they want one.
Bytes table(const std::vector<Structure>& structures) {
  Bytes out;
  for (const Structure& s : structures) {
    const Bytes b = s.bytes();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

Bytes entry_point_32(std::uint8_t major, std::uint8_t minor, std::uint16_t table_length, std::uint8_t length,
                     std::uint8_t checksum_delta) {
  // The buffer is at least 31 bytes so every write below stays in range. It is then cut to
  // `length`, so a short entry point loses its tail and a long one keeps zero padding; the
  // checksum covers only the bytes that remain.
  Bytes ep(length < 31 ? 31 : length, 0);
  ep[0] = '_', ep[1] = 'S', ep[2] = 'M', ep[3] = '_';
  ep[0x05] = length;
  ep[0x06] = major;
  ep[0x07] = minor;
  put_u16(ep, 0x08, 0x100);  // maximum structure size
  const char intermediate[] = "_DMI_";
  for (int i = 0; i < 5; ++i) ep[0x10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(intermediate[i]);
  put_u16(ep, 0x16, table_length);
  put_u32(ep, 0x18, 0x000F0000);
  put_u16(ep, 0x1C, 3);
  // Packs major into the high nibble and minor into the low one: version 2.7 gives 0x27.
  ep[0x1E] = static_cast<std::uint8_t>((major << 4) | (minor & 0x0F));
  ep.resize(length);
  fix_checksum(ep, 0x04, checksum_delta);
  return ep;
}

Bytes entry_point_64(std::uint8_t major, std::uint8_t minor, std::uint32_t table_max_size, std::uint8_t length,
                     std::uint8_t checksum_delta) {
  // Same pattern with a 24-byte minimum. The anchor fills 00h to 04h and the checksum sits at 05h.
  Bytes ep(length < 24 ? 24 : length, 0);
  const char anchor[] = "_SM3_";
  for (int i = 0; i < 5; ++i) ep[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(anchor[i]);
  ep[0x06] = length;
  ep[0x07] = major;
  ep[0x08] = minor;
  ep[0x0A] = 0x01;  // entry point revision
  put_u32(ep, 0x0C, table_max_size);
  put_u32(ep, 0x10, 0x000F0000);
  ep.resize(length);
  fix_checksum(ep, 0x05, checksum_delta);
  return ep;
}

// The entry point kind is chosen from major alone. The 32-bit kind keeps only the low 16 bits of
// the table size.
Firmware firmware(std::uint8_t major, std::uint8_t minor, Bytes table_bytes) {
  const auto size = static_cast<std::uint32_t>(table_bytes.size());
  Bytes ep =
      major >= 3 ? entry_point_64(major, minor, size) : entry_point_32(major, minor, static_cast<std::uint16_t>(size));
  return Firmware{std::move(ep), std::move(table_bytes)};
}

std::vector<Structure> sample_structures() {
  // Order matters: the serials are joined base board, system, chassis, the order SAMPLE_SERIAL was
  // computed from.
  return {baseboard_info("BOARD-1"), system_info("SYSTEM-1", SAMPLE_UUID), chassis_info("CHASSIS-1")};
}

// Adds End-of-Table after the three sample structures and wraps them in a 3.2 "_SM3_" entry point
// whose maximum table size is the table's byte count.
Firmware sample_firmware() {
  std::vector<Structure> structures = sample_structures();
  structures.push_back(end_of_table());
  return firmware(3, 2, table(structures));
}

}  // namespace tavik::fixtures
