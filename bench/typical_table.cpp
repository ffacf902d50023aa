// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "typical_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::bench {
namespace {

using fixtures::Bytes;
using fixtures::Structure;
using fixtures::other_structure;

// Formatted areas of the sizes seen in real tables, with string fields
// pointing at the strings given, so that decoding looks every one of them up.
Structure processor(std::uint16_t handle) {
  // Each size below has the 4-byte SMBIOS header taken off, so this processor's formatted area is
  // 0x30 bytes including the header, all zero until set.
  Structure s = other_structure(4, handle, Bytes(0x30 - 4, 0),
                                {"CPU0", "Maker Inc.", "Maker CPU @ 3.00GHz", "SN-0001", "AT-0001", "PN-0001"});
  // Each string field gets the 1-based number of a string in the list above, in list order: 0x04
  // gets 1 ("CPU0"), 0x07 gets 2 ("Maker Inc."), and so on up to 0x22, which gets 6 ("PN-0001").
  s.set(0x04, 1).set(0x07, 2).set(0x10, 3).set(0x20, 4).set(0x21, 5).set(0x22, 6);
  s.set(0x05, 3).set(0x06, 0xB3).set(0x12, 0x64);  // type, family, clock: never looked at
  return s;
}

Structure cache(std::uint16_t handle, const char* designation) {
  Structure s = other_structure(7, handle, Bytes(0x1B - 4, 0), {designation});
  // Offset 0x04 is string 1, the designation; the other two bytes are set to nonzero values only.
  return s.set(0x04, 1).set(0x05, 0x80).set(0x07, 0x40);
}

Structure port_connector(std::uint16_t handle, const char* internal, const char* external) {
  Structure s = other_structure(8, handle, Bytes(0x09 - 4, 0), {internal, external});
  // Offsets 0x04 and 0x06 are strings 1 and 2, the internal and external designators.
  return s.set(0x04, 1).set(0x06, 2).set(0x08, 0x10);
}

Structure system_slot(std::uint16_t handle, const char* designation) {
  Structure s = other_structure(9, handle, Bytes(0x11 - 4, 0), {designation});
  return s.set(0x04, 1).set(0x05, 0xA5).set(0x06, 0x0D);
}

Structure memory_array(std::uint16_t handle) {
  Structure s = other_structure(16, handle, Bytes(0x17 - 4, 0));
  // This has no strings, so its string set is just the terminator.
  return s.set(0x04, 3).set(0x05, 3).set(0x0D, 4);
}

Structure memory_device(std::uint16_t handle, const char* locator, const char* serial) {
  Structure s = other_structure(17, handle, Bytes(0x28 - 4, 0),
                                {locator, "BANK 0", "Maker Memory", serial, "Not Specified", "DIMM-PART-0001"});
  // Locator, bank, maker, serial, asset tag and part number are strings 1 to 6 in that order.
  s.set(0x10, 1).set(0x11, 2).set(0x17, 3).set(0x18, 4).set(0x19, 5).set(0x1A, 6);
  return s.set(0x0C, 0x00).set(0x0D, 0x20).set(0x12, 0x1A);  // 8 GiB DDR4
}

Structure address_map(std::uint8_t type, std::uint16_t handle) {
  // Type 19 gets a 0x1F-byte formatted area and any other type 0x23, filled with 0x11 and without
  // strings.
  return other_structure(type, handle, Bytes((type == 19 ? 0x1F : 0x23) - 4, 0x11));
}

Structure vendor_structure(std::uint16_t handle) {
  // No field points at these two strings, but the walk must still step over them to reach the next
  // structure.
  return other_structure(221, handle, Bytes(0x1A - 4, 0x5A), {"Reference Code - CPU", "uCode Version"});
}

Structure boot_information(std::uint16_t handle) { return other_structure(32, handle, Bytes(0x14 - 4, 0)); }

Structure bios(std::uint16_t handle) {
  Structure s = other_structure(0, handle, Bytes(0x1A - 4, 0), {"Maker Inc.", "1.2.3", "01/02/2024"});
  // Vendor, version and date are strings 1, 2 and 3.
  return s.set(0x04, 1).set(0x05, 2).set(0x08, 3);
}

// One block of the common kinds, in the proportions real tables show.
void append_block(std::vector<Structure>& out, std::uint16_t& handle) {
  // One block has 22 structures, 1 processor, 3 caches, 6 ports, 2 slots, 1 array, 4 devices, 3
  // maps, 1 vendor and 1 boot, so `handle` advances by 22.
  out.push_back(processor(handle++));
  for (const char* level : {"L1 Cache", "L2 Cache", "L3 Cache"}) out.push_back(cache(handle++, level));
  for (const char* port : {"J1A1", "J2A1", "J3A1", "J4A1", "USB1", "USB2"}) {
    out.push_back(port_connector(handle++, port, "Keyboard"));
  }
  out.push_back(system_slot(handle++, "PCIe Slot 1"));
  out.push_back(system_slot(handle++, "PCIe Slot 2"));
  out.push_back(memory_array(handle++));
  for (const char* locator : {"DIMM A1", "DIMM A2", "DIMM B1", "DIMM B2"}) {
    out.push_back(memory_device(handle++, locator, "1A2B3C4D"));
  }
  out.push_back(address_map(19, handle++));
  out.push_back(address_map(20, handle++));
  out.push_back(address_map(20, handle++));
  out.push_back(vendor_structure(handle++));
  out.push_back(boot_information(handle++));
}

// The total serialized size of the structures, headers and string sets included.
std::size_t byte_size(const std::vector<Structure>& structures) {
  std::size_t size = 0;
  for (const Structure& s : structures) size += s.bytes().size();
  return size;
}

}  // namespace

// With minimum_bytes 0 the loop never runs, and the table holds only BIOS, system, baseboard,
// chassis and End-of-Table.
fixtures::Firmware typical_firmware(std::size_t minimum_bytes) {
  std::uint16_t handle = 0;
  std::vector<Structure> structures = {
      bios(handle++),
      fixtures::system_info("SYSTEM-SERIAL-0001", fixtures::SAMPLE_UUID, handle++),
      fixtures::baseboard_info("BOARD-SERIAL-0001", handle++),
      fixtures::chassis_info("CHASSIS-SERIAL-0001", handle++),
  };
  std::vector<Structure> block;
  append_block(block, handle);
  // Measured once on a sample block, which also uses up 22 handles. This is valid because a
  // block's size does not depend on its handles, so each later block adds exactly block_bytes.
  const std::size_t block_bytes = byte_size(block);
  // The End-of-Table is counted in advance, so once the loop stops the finished table is at least
  // minimum_bytes.
  std::size_t size = byte_size(structures) + fixtures::end_of_table().bytes().size();
  while (size < minimum_bytes) {
    // Handles wrap on very large tables; nothing relies on them being unique.
    block.clear();
    append_block(block, handle);
    structures.insert(structures.end(), block.begin(), block.end());
    size += block_bytes;
  }
  // It takes the next handle after the last block.
  structures.push_back(fixtures::end_of_table(handle));
  return fixtures::firmware(3, 2, fixtures::table(structures));
}

}  // namespace tavik::bench
