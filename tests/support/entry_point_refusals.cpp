// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "entry_point_refusals.h"

#include <vector>

namespace tavik::fixtures {
namespace {

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Bytes zeros(std::size_t count) { return Bytes(count, 0); }

Bytes resized(Bytes bytes, std::size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

const std::string NOT_FOUND = "Input did not contain a valid SMBIOS entry point";
const std::string SIZE = "Input contained an invalid-sized SMBIOS entry: ";
const std::string VERSION = "Input version number was below 2.0: ";
const std::string CHECKSUM = "SMBIOS entry point has an invalid checksum: ";

std::vector<EntryPointRefusal> make_refusals() {
  const Bytes good = entry_point_32(2, 8, 0x400);
  return {
      // No anchor where one is sought: at multiples of 16 only.
      {"empty file", {}, NOT_FOUND},
      {"only zeros", zeros(64), NOT_FOUND},
      {"anchor at offset 8", joined(zeros(8), good), NOT_FOUND},
      {"anchor at offset 17", joined(zeros(17), good), NOT_FOUND},
      {"three bytes of \"_SM_\" at the start", {'_', 'S', 'M'}, NOT_FOUND},
      {"three bytes of \"_SM_\" at a step", joined(zeros(16), {'_', 'S', 'M'}), NOT_FOUND},
      {"four bytes of \"_SM3_\" at a step", joined(zeros(16), {'_', 'S', 'M', '3'}), NOT_FOUND},
      {"intermediate anchor alone", joined(zeros(16), {'_', 'D', 'M', 'I', '_'}), NOT_FOUND},
      // The checks then run in their order. Fewer bytes than the smallest
      // entry point, counted from the anchor:
      {"_SM_ with 20 bytes left", resized(good, 20), SIZE + "20"},
      {"_SM3_ with 23 bytes left", resized(entry_point_64(3, 2, 0x400), 23), SIZE + "23"},
      {"_SM3_ with 10 bytes left", resized(entry_point_64(3, 2, 0x400), 10), SIZE + "10"},
      {"_SM_ in the last 4 bytes", joined(zeros(16), {'_', 'S', 'M', '_'}), SIZE + "4"},
      // A length byte below the layout's size, even with bytes to spare, so
      // that the length byte is what is refused:
      {"_SM_ length byte 30", joined(entry_point_32(2, 8, 0x400, 30), zeros(10)), SIZE + "30"},
      {"_SM3_ length byte 23", joined(entry_point_64(3, 2, 0x400, 23), zeros(10)), SIZE + "23"},
      {"length byte checked before version", joined(entry_point_32(1, 0, 0x400, 30), zeros(10)), SIZE + "30"},
      // The version:
      {"_SM_ major 1", entry_point_32(1, 9, 0x400), VERSION + "1"},
      {"_SM3_ major 0", entry_point_64(0, 0, 0x400), VERSION + "0"},
      {"version checked before the length fits", with_byte(entry_point_32(1, 0, 0x400), 0x05, 40), VERSION + "1"},
      {"_SM_ major 1 cut short", resized(entry_point_32(1, 0, 0x400, 40), 35), VERSION + "1"},
      // A length byte larger than what is there:
      {"_SM_ length byte 32 with 31 bytes", with_byte(good, 0x05, 32), SIZE + "31"},
      {"_SM_ length byte 40 with 31 bytes", with_byte(good, 0x05, 40), SIZE + "31"},
      {"_SM_ length byte 40 in 35 bytes", resized(entry_point_32(2, 8, 0x400, 40), 35), SIZE + "35"},
      {"_SM3_ length byte 255 with 24 bytes", with_byte(entry_point_64(3, 0, 0x400), 0x06, 255), SIZE + "24"},
      // The checksum:
      {"_SM_ sum 5", entry_point_32(2, 8, 0x400, 31, 5), CHECKSUM + "5"},
      {"_SM3_ sum 200", entry_point_64(3, 2, 0x400, 24, 200), CHECKSUM + "200"},
      {"_SM3_ sum 255", entry_point_64(3, 2, 0x400, 24, 255), CHECKSUM + "255"},
      // Summed over the length its byte declares, not the layout's least:
      // here only the 25th byte breaks the sum.
      {"_SM3_ of 25 bytes, the last one off", with_byte(entry_point_64(3, 2, 0x400, 25), 24, 7), CHECKSUM + "7"},
      // The first anchor decides, even with a good entry point behind it.
      {"bad sum at 0, good one at 32", joined(joined(entry_point_32(2, 8, 0x400, 31, 7), {0}), good), CHECKSUM + "7"},
      {"bad version at 0, good one at 16", joined(resized(entry_point_32(1, 0, 0x400), 16), good), VERSION + "1"},
  };
}

}  // namespace

std::span<const EntryPointRefusal> entry_point_refusals() {
  static const std::vector<EntryPointRefusal> refusals = make_refusals();
  return refusals;
}

}  // namespace tavik::fixtures
