// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "table_properties.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <variant>

#include "cli/mode_printers.h"
#include "identity/cpu_count.h"
#include "identity/hardware_identity.h"
#include "identity/machine_serial.h"
#include "identity/system_uuid.h"
#include "os/line_output.h"
#include "smbios/entry_point.h"
#include "smbios/structure_walk.h"
#include "test_hex.h"

namespace tavik::fixtures {
namespace {

using ByteSpan = std::span<const std::uint8_t>;
using Failure = std::optional<std::string>;

// ---- The entry point -------------------------------------------------------

// The offset of the first anchor on a 16-byte step, and whether it is the
// 64-bit one.
std::optional<std::pair<std::size_t, bool>> first_anchor(ByteSpan file) {
  // Looks only at 16-byte boundaries and tries "_SM_" before "_SM3_" at each one, and the first
  // match wins. A file with "_SM3_" at 0 and "_SM_" at 16 reports offset 0 as 64-bit.
  for (std::size_t at = 0; at < file.size(); at += 16) {
    // `left` keeps memcmp from reading past the end of a short tail.
    const std::size_t left = file.size() - at;
    if (left >= 4 && std::memcmp(file.data() + at, "_SM_", 4) == 0) return std::pair{at, false};
    if (left >= 5 && std::memcmp(file.data() + at, "_SM3_", 5) == 0) return std::pair{at, true};
  }
  return std::nullopt;
}

// Sets the checksum byte so that the entry point's bytes add up to zero.
void mend_checksum(std::vector<std::uint8_t>& file) {
  // Finds the anchor the same way as first_anchor. The length byte is at 05h for "_SM_" and 06h
  // for "_SM3_", with the checksum one byte before it.
  const auto anchor = first_anchor(file);
  if (!anchor) return;
  const auto [at, is_64] = *anchor;
  const std::size_t length_at = at + (is_64 ? 6 : 5);
  const std::size_t checksum_at = at + (is_64 ? 5 : 4);
  // With the length byte outside the file there is nothing to mend.
  if (length_at >= file.size()) return;
  // The sum runs to the claimed length or the file's end, whichever comes first, and includes the
  // current checksum byte. Subtracting it makes those bytes total 0 modulo 256: a sum of 0x205
  // with checksum 0x10 gives 0x0B, and the new total is 0x200.
  const std::size_t end = std::min(file.size(), at + file[length_at]);
  unsigned sum = 0;
  for (std::size_t i = at; i < end; ++i) sum += file[i];
  file[checksum_at] = static_cast<std::uint8_t>(file[checksum_at] - sum);
}

// ---- Hexadecimal texts -------------------------------------------------------

Failure check_hex_text(std::string_view what, const std::string& text, ByteSpan bytes) {
  // UUIDs and serials are 16 bytes, so the text must be exactly 32 characters and equal hex() of
  // the bytes.
  if (text.size() != 32) return std::string(what) + " text is not 32 characters: " + text;
  if (text != hex(bytes)) return std::string(what) + " text is not the upper-case hex of its bytes: " + text;
  return std::nullopt;
}

// ---- The walk ----------------------------------------------------------------

std::uint16_t handle_at(ByteSpan table, std::size_t offset) {
  // Reads the little-endian handle from header bytes 2 and 3. The caller must have checked that
  // offset + 4 lies inside the table.
  return static_cast<std::uint16_t>(table[offset + 2] | (table[offset + 3] << 8));
}

// The names the BadStringNumber message must use for each type. Any other type gives an empty
// view, which check_error rejects.
std::string_view kind_name_of(std::uint8_t type) {
  switch (type) {
    case 0: return "Bios";
    case 1: return "System";
    case 2: return "BaseBoard";
    case 3: return "Enclosure";
    case 4: return "Processor";
    case 7: return "Cache";
    case 17: return "MemoryDevice";
    default: return {};
  }
}

// Only types 1, 2 and 3 get their own kind; every other type, End-of-Table included, is OtherKind.
StructureKind kind_of(std::uint8_t type) {
  switch (type) {
    case 1: return StructureKind::System;
    case 2: return StructureKind::BaseBoard;
    case 3: return StructureKind::Enclosure;
    default: return StructureKind::OtherKind;
  }
}

// Rebuilds the message from the error's own fields, so check_error can confirm that text() formats
// them this way. BeyondTable with offset 17 and length 1 gives the chassis_without_sku message.
std::string expected_text(const StructureError& error) {
  using Kind = StructureError::Kind;
  switch (error.kind) {
    case Kind::BeyondTable:
      return "Structure at offset " + std::to_string(error.offset) + " with length " +
             std::to_string(error.length) + " extends beyond SMBIOS";
    case Kind::StringsUnterminated:
      return "Structure at offset " + std::to_string(error.offset) + " with unterminated strings";
    case Kind::BadStringNumber:
      return "Structure " + std::string(error.kind_name) + " with handle " + std::to_string(error.handle) +
             " has invalid string index " + std::to_string(error.string_number);
  }
  // Reached only for a kind value outside the three cases.
  return {};
}

bool version_at_least(const StructureWalk& walk, std::uint8_t major, std::uint8_t minor) {
  // Compares majors first and minors only when the majors are equal, so 3.0 counts as at least 2.1
  // even though its minor is smaller.
  return walk.version.major > major || (walk.version.major == major && walk.version.minor >= minor);
}

// One call of next_structure with the walk's position before and after.
struct Step {
  WalkStep result;
  // The walk's offset before next_structure; `to` is the offset after it. Equal values mean the
  // walk could not move past the structure.
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// A string value lies in the structure's string set, which starts after the
// formatted area and ends before the closing zero pair, and holds no zero.
Failure check_string_in_set(std::string_view field, SmbiosString value, ByteSpan table, const Step& step) {
  // An empty value passes without position checks. The set begins at the length byte, or at 4 when
  // the length byte claims less, and ends where the walk resumed.
  if (value.empty()) return std::nullopt;
  const std::uint8_t* set_begin = table.data() + step.from + std::max<std::uint8_t>(table[step.from + 1], 4);
  const std::uint8_t* set_end = table.data() + step.to;
  // Pointer comparisons, so the value must point into `table` itself, not into a copy.
  if (value.data() < set_begin || value.data() + value.size() > set_end) {
    return std::string(field) + " does not lie in the string set of the structure at offset " +
           std::to_string(step.from);
  }
  // An SMBIOS string ends at its first zero, so a zero inside the value means the walk took too
  // many bytes.
  if (std::find(value.begin(), value.end(), 0) != value.end()) return std::string(field) + " holds a zero byte";
  return std::nullopt;
}

// The strings of the structure at `step`, found independently of the walk:
// the string set split at every zero byte, empty pieces dropped.
std::vector<SmbiosString> strings_of(ByteSpan table, const Step& step) {
  // Splits the bytes from set_begin up to step.to at every zero. The closing zero pair produces an
  // empty piece, which is dropped: "A\0BC\0\0" gives "A" and "BC".
  std::vector<SmbiosString> strings;
  const std::size_t set_begin = step.from + std::max<std::size_t>(table[step.from + 1], 4);
  std::size_t start = set_begin;
  for (std::size_t at = set_begin; at < step.to; ++at) {
    if (table[at] != 0) continue;
    if (at > start) strings.push_back(table.subspan(start, at - start));
    start = at + 1;
  }
  return strings;
}

// The serial number is the string its field (07h) names, or empty for
// string number 0 or a structure too short to hold the field.
Failure check_serial_number(const SmbiosStructure& structure, ByteSpan table, const Step& step) {
  // Only the three identity kinds carry a serial.
  if (structure.kind == StructureKind::OtherKind) return std::nullopt;
  const std::string where = " of the structure at offset " + std::to_string(step.from);
  const std::uint8_t length = table[step.from + 1];
  // A length of 7 or less leaves no 07h byte in the formatted area, so the field counts as string
  // number 0.
  const std::uint8_t number = length > 7 ? table[step.from + 7] : 0;
  if (number == 0) {
    if (!structure.serial_number.empty()) return "serial number for string number 0" + where;
    return std::nullopt;
  }
  const auto strings = strings_of(table, step);
  // A number above the string count names no string, so yielding this structure with a serial is a
  // finding.
  if (number > strings.size()) return "serial number string " + std::to_string(number) + " does not exist" + where;
  const SmbiosString want = strings[number - 1U];
  // Compares pointers and sizes, not text, so the serial must be the very bytes of string `number`
  // in the table.
  if (structure.serial_number.data() != want.data() || structure.serial_number.size() != want.size()) {
    return "serial number is not string " + std::to_string(number) + where;
  }
  return std::nullopt;
}

Failure check_structure(const SmbiosStructure& structure, ByteSpan table, const StructureWalk& walk,
                        const Step& step) {
  const std::string where = " of the structure at offset " + std::to_string(step.from);
  // These two bounds checks come first because every check after them reads table[step.from +
  // ...].
  if (step.to <= step.from) return "offset did not move past the yielded structure at " + std::to_string(step.from);
  if (std::size_t{step.from} + 4 > table.size()) return "structure yielded from a header beyond the table bytes";
  if (structure.type != table[step.from]) return "wrong type" + where;
  if (structure.handle != handle_at(table, step.from)) return "wrong handle" + where;
  if (structure.kind != kind_of(structure.type)) return "wrong kind" + where;
  if (structure.kind == StructureKind::OtherKind && !structure.serial_number.empty()) {
    return "serial number on a structure of another kind" + where;
  }
  if (auto failure = check_string_in_set("serial number", structure.serial_number, table, step)) return failure;
  if (auto failure = check_serial_number(structure, table, step)) return failure;

  // A UUID must come from a System structure under SMBIOS 2.1 or later whose length reaches 18h,
  // which covers 08h through 17h, and must equal those 16 bytes. A System structure meeting all
  // three conditions but yielding no UUID is also a finding.
  const std::uint8_t length = table[step.from + 1];
  if (structure.uuid) {
    if (structure.kind != StructureKind::System) return "UUID on a structure that is not System" + where;
    if (!version_at_least(walk, 2, 1)) return "UUID under SMBIOS 2.0" + where;
    if (length < 0x18) return "UUID taken from beyond the formatted area" + where;
    if (!std::equal(structure.uuid->begin(), structure.uuid->end(), table.begin() + step.from + 8)) {
      return "UUID bytes differ from the bytes at 08h" + where;
    }
  } else if (structure.kind == StructureKind::System && version_at_least(walk, 2, 1) && length >= 0x18) {
    return "no UUID although the structure holds one" + where;
  }
  return std::nullopt;
}

Failure check_error(const StructureError& error, ByteSpan table, const Step& step) {
  using Kind = StructureError::Kind;
  // The text is checked first; the remaining checks depend on whether the walk moved.
  if (error.text() != expected_text(error)) return "wrong failure text: " + error.text();
  if (step.to == step.from) {
    // Could not step past the structure: only the two stepping failures,
    // carrying the structure's own offset.
    if (error.kind == Kind::BadStringNumber) return "string number failure without moving past the structure";
    if (error.offset != step.from) return "stepping failure names another offset: " + error.text();
    // When the header itself lies past the bytes, there is no length byte to compare, so only the
    // offset is checked.
    const bool header_in_bytes = std::size_t{step.from} + 4 <= table.size();
    if (error.kind == Kind::BeyondTable && header_in_bytes && error.length != table[step.from + 1]) {
      return "beyond-table failure does not carry the length byte: " + error.text();
    }
    return std::nullopt;
  }
  // Stepped past the structure, then its decoding failed.
  const std::string where = " of the structure at offset " + std::to_string(step.from);
  if (error.kind == Kind::StringsUnterminated) return "unterminated strings after moving on" + where;
  if (error.kind == Kind::BeyondTable) {
    // The only decoding failure of this kind accepted is a chassis that ends before a field,
    // reported with length 1, as chassis_without_sku builds.
    if (table[step.from] != 3 || error.length != 1) return "decoding beyond-table failure on a non-enclosure" + where;
    return std::nullopt;
  }
  if (error.kind_name != kind_name_of(table[step.from]) || error.kind_name.empty()) {
    return "wrong kind name \"" + std::string(error.kind_name) + "\"" + where;
  }
  if (error.handle != handle_at(table, step.from)) return "wrong handle in failure" + where;
  // String number 0 means "no string" and is never invalid. Every number up to the string count
  // exists, so only larger numbers may be reported.
  if (error.string_number == 0) return "string number 0 reported as invalid" + where;
  if (error.string_number <= strings_of(table, step).size()) {
    return "string number " + std::to_string(error.string_number) + " reported as invalid but it exists" + where;
  }
  return std::nullopt;
}

// Walks the whole table, checking each step; returns the steps up to and
// including the end of the table.
std::variant<std::vector<Step>, std::string> walk_and_check(const SmbiosEntryPoint& entry_point, ByteSpan table) {
  // The walk must start at offset 0 with the entry point's table length.
  StructureWalk walk = walk_structures(entry_point, table);
  if (walk.offset != 0 || walk.table_length != entry_point.table_length) return std::string("walk does not start at 0");
  // Every step that yields something moves past at least a zero pair, so
  // the number of such steps is bounded by half the table's size; a few more
  // calls are allowed for failures that cannot be stepped past.
  const std::size_t bound = table.size() / 2 + 8;
  std::vector<Step> steps;
  bool stuck = false;
  bool end_after_this = false;
  while (true) {
    // Checked before each call, so at most bound + 1 steps are recorded before the walk is judged
    // endless.
    if (steps.size() > bound) return "walk did not end within " + std::to_string(bound) + " calls";
    Step step{.from = walk.offset};
    // table_length may shrink during the walk but never grow.
    const std::uint32_t length_before = walk.table_length;
    step.result = next_structure(walk);
    step.to = walk.offset;
    steps.push_back(step);

    if (step.to < step.from) return std::string("offset moved backwards");
    if (step.to > table.size()) return std::string("offset moved past the table bytes");
    if (walk.table_length > length_before) return std::string("table length grew");
    // EndOfTable ends the loop before the checks below, so reaching the end is always accepted.
    if (std::holds_alternative<EndOfTable>(step.result)) break;
    // Under SMBIOS 3 or later, the call right after a type 127 structure must return EndOfTable.
    if (end_after_this) return std::string("walk went on after End-of-Table under SMBIOS 3 or later");
    // Once a failure could not be stepped past, each later call must neither move nor yield a
    // structure; it may only report a failure again.
    if (stuck && (step.to != step.from || std::holds_alternative<SmbiosStructure>(step.result))) {
      return "walk yielded a structure behind one it could not step past, at offset " + std::to_string(step.from);
    }
    Failure failure;
    if (const auto* structure = std::get_if<SmbiosStructure>(&step.result)) {
      failure = check_structure(*structure, table, walk, step);
      end_after_this = structure->type == 127 && walk.version.major > 2;
    } else {
      failure = check_error(std::get<StructureError>(step.result), table, step);
      // `stuck` latches: once true, it stays true.
      stuck = stuck || step.to == step.from;
    }
    if (failure) return *failure;
  }
  // Two more calls after the end must both return EndOfTable, so the walk stays at its end.
  for (int i = 0; i < 2; ++i) {
    if (!std::holds_alternative<EndOfTable>(next_structure(walk))) return std::string("end of table not repeated");
  }
  return steps;
}

// ---- What the modes compute, from the checked steps ---------------------------

std::string as_text(SmbiosString bytes) { return {bytes.begin(), bytes.end()}; }

// The last serial of each kind before the first failure, or the message of
// the first one missing.
std::variant<HardwareIdentity, std::string> model_identity(const std::vector<Step>& steps) {
  // Slots follow HardwareIdentity's order: base board, system, chassis. A later structure of a
  // kind overwrites an earlier one, and the first failure or the end stops the scan. Missing slots
  // are checked in order, so with neither a base board nor a system, the base board message is
  // expected.
  std::optional<std::string> slots[3];
  for (const Step& step : steps) {
    const auto* structure = std::get_if<SmbiosStructure>(&step.result);
    if (structure == nullptr) break;
    switch (structure->kind) {
      case StructureKind::BaseBoard: slots[0] = as_text(structure->serial_number); break;
      case StructureKind::System: slots[1] = as_text(structure->serial_number); break;
      case StructureKind::Enclosure: slots[2] = as_text(structure->serial_number); break;
      case StructureKind::OtherKind: break;
    }
  }
  if (!slots[0]) return std::string("DMI: missing base board");
  if (!slots[1]) return std::string("DMI: missing system");
  if (!slots[2]) return std::string("DMI: missing chassis/enclosure");
  return HardwareIdentity{*slots[0], *slots[1], *slots[2]};
}

// Unlike model_identity, this keeps going past failures and takes the UUID of every yielded
// structure, in table order.
std::vector<SystemUuid> model_uuids(const std::vector<Step>& steps) {
  std::vector<SystemUuid> uuids;
  for (const Step& step : steps) {
    const auto* structure = std::get_if<SmbiosStructure>(&step.result);
    if (structure != nullptr && structure->uuid) uuids.push_back(SystemUuid{*structure->uuid});
  }
  return uuids;
}

// Expected hid value: the serial text, or empty for an incomplete identity.
std::variant<std::string, Failure> check_identity(const SmbiosEntryPoint& entry_point, ByteSpan table,
                                                  const std::vector<Step>& steps) {
  // When the model fails, the tool must fail with the same message and no cause, and the expected
  // hid is then empty.
  const auto want = model_identity(steps);
  const auto got = extract_hardware_identity(entry_point, table);
  if (const auto* message = std::get_if<std::string>(&want)) {
    if (got) return Failure("identity taken although it should fail with: " + *message);
    if (got.error().message() != *message || got.error().cause()) {
      return Failure("wrong identity failure: " + got.error().message());
    }
    return std::string();
  }
  if (!got) return Failure("identity failed: " + got.error().message());
  if (*got != std::get<HardwareIdentity>(want)) return Failure(std::string("wrong identity strings"));
  // Computed twice, to confirm that the same identity always gives the same text.
  const MachineSerial serial = compute_machine_serial(*got);
  const std::string text = serial.to_text();
  if (auto failure = check_hex_text("machine serial", text, serial.digest)) return failure;
  if (compute_machine_serial(*got).to_text() != text) return Failure(std::string("machine serial not stable"));
  return text;
}

// Expected system_uuid value, or the expected failure message.
std::variant<std::string, Failure> check_uuids(const SmbiosEntryPoint& entry_point, ByteSpan table,
                                               const std::vector<Step>& steps, std::string& failure_message) {
  // The tool's collection must equal the model's, order included. With zero or several UUIDs, the
  // expected message goes back through failure_message and the returned text is empty.
  const std::vector<SystemUuid> want = model_uuids(steps);
  if (collect_system_uuids(entry_point, table) != want) return Failure(std::string("wrong UUID collection"));
  const auto got = take_system_uuid(entry_point, table);
  if (want.size() != 1) {
    const std::string message =
        want.empty() ? "DMI contains no system-uuid" : "DMI contains multiple system-uuid's";
    if (got || got.error().message() != message || got.error().cause()) {
      return Failure("UUID rule broken: want \"" + message + "\"");
    }
    failure_message = message;
    return std::string();
  }
  if (!got || *got != want.front()) return Failure(std::string("wrong system UUID taken"));
  const std::string text = got->to_text();
  if (auto failure = check_hex_text("system UUID", text, got->bytes)) return failure;
  return text;
}

// Keeps every write; each must be one whole line.
class CollectedLines final : public LineOutput {
 public:
  void write_lines(std::string_view lines) override {
    // A write is whole only when its single newline is its last byte: "a\n" passes, while "a\nb\n"
    // and "a" do not. The flag never returns to true, and each write is kept as given.
    if (lines.empty() || lines.back() != '\n' || lines.find('\n') != lines.size() - 1) whole_lines = false;
    written.emplace_back(lines);
  }
  std::vector<std::string> written;
  bool whole_lines = true;
};

Failure check_vendor_report(const SmbiosEntryPoint& entry_point, ByteSpan table, const std::string& hid,
                            const std::string& uuid, const std::string& uuid_failure) {
  // The hid line always comes first. The system_uuid and PROC lines follow only when a UUID was
  // taken, and then the result must be a success; otherwise the report must stop after the hid
  // line and fail with the UUID message.
  std::vector<std::string> want = {"hid = \"" + hid + "\"\n"};
  if (uuid_failure.empty()) {
    // The count comes from the machine running the test, not from the table.
    const auto count = logical_cpu_count();
    if (!count) return "CPU count failed: " + count.error().message();
    want.push_back("system_uuid = \"" + uuid + "\"\n");
    want.push_back("PROC = " + std::to_string(*count) + "\n");
  }
  CollectedLines output;
  const auto result = write_vendor_report(entry_point, table, output);
  if (!output.whole_lines) return std::string("report handed over something other than one whole line");
  // The written lines must equal the expected lines in the same order.
  if (output.written != want) return "wrong report lines, first: " + (output.written.empty() ? "" : output.written[0]);
  if (uuid_failure.empty() != result.has_value()) return std::string("wrong report result");
  if (!result && result.error().message() != uuid_failure) return "wrong report failure: " + result.error().message();
  return std::nullopt;
}

}  // namespace

// The first byte gives the entry point's length, clamped to what follows, and the rest is the
// table. 03 AA BB CC DD gives AA BB CC and DD; 09 AA gives AA and an empty table; empty input
// gives two empty spans.
FirmwareInput split_firmware_input(ByteSpan input) {
  if (input.empty()) return {};
  const std::size_t length = std::min<std::size_t>(input[0], input.size() - 1);
  return {input.subspan(1, length), input.subspan(1 + length)};
}

std::vector<std::uint8_t> join_firmware_input(ByteSpan entry_point_file, ByteSpan table_file) {
  // Entry point files longer than 255 bytes are cut to 255 so their length fits the first byte
  // that split_firmware_input reads.
  const ByteSpan kept = entry_point_file.first(std::min<std::size_t>(entry_point_file.size(), 255));
  std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(kept.size())};
  input.insert(input.end(), kept.begin(), kept.end());
  input.insert(input.end(), table_file.begin(), table_file.end());
  return input;
}

std::optional<std::string> check_table_properties(ByteSpan input) {
  // Any input is accepted. One whose entry point the tool rejects passes with no finding; only a
  // faulty walk or a disagreement between the model and the tool's results is returned.
  const FirmwareInput files = split_firmware_input(input);
  std::vector<std::uint8_t> entry_point_file(files.entry_point_file.begin(), files.entry_point_file.end());
  auto entry_point = locate_entry_point(entry_point_file);
  // A checksum rejection is mended once and the entry point located again, so the rest of that
  // entry point is still exercised. A rejection after mending is a finding.
  if (!entry_point && entry_point.error().kind == EntryPointError::Kind::ChecksumInvalid) {
    mend_checksum(entry_point_file);
    entry_point = locate_entry_point(entry_point_file);
    if (!entry_point) return "entry point rejected after its checksum was mended: " + entry_point.error().text();
  }
  // Other rejections end the check with no finding.
  if (!entry_point) return std::nullopt;

  // An exactly sized copy, so that AddressSanitizer sees any read past it.
  const std::vector<std::uint8_t> table(files.table_file.begin(), files.table_file.end());
  // Every later check works from the steps this walk recorded.
  auto walked = walk_and_check(*entry_point, table);
  if (auto* failure = std::get_if<std::string>(&walked)) return "walk: " + *failure;
  const auto& steps = std::get<std::vector<Step>>(walked);

  auto hid = check_identity(*entry_point, table, steps);
  if (auto* failure = std::get_if<Failure>(&hid)) return *failure;
  // Stays empty when exactly one UUID is taken; otherwise check_uuids fills it with the expected
  // failure message.
  std::string uuid_failure;
  auto uuid = check_uuids(*entry_point, table, steps, uuid_failure);
  if (auto* failure = std::get_if<Failure>(&uuid)) return *failure;
  return check_vendor_report(*entry_point, table, std::get<std::string>(hid), std::get<std::string>(uuid),
                             uuid_failure);
}

}  // namespace tavik::fixtures
