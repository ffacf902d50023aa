// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "value_printers.h"

#include <string_view>

#include "identity/hex_text.h"

namespace tavik {
namespace {

// Serials are firmware bytes: quoted and escaped the way GoogleTest shows
// any string, so that a control character or a trailing space is visible.
std::string quoted(std::string_view text) { return ::testing::PrintToString(std::string(text)); }

// The SMBIOS string's bytes are viewed as chars without copying, so any byte value goes through
// GoogleTest's escaping.
std::string quoted(SmbiosString bytes) {
  return quoted(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

// GoogleTest finds these PrintTo overloads because they are in the same namespace as the types,
// and uses them in its failure messages.
void PrintTo(const HardwareIdentity& identity, std::ostream* out) {
  *out << "{baseboard " << quoted(identity.baseboard_serial) << ", system " << quoted(identity.system_serial)
       << ", chassis " << quoted(identity.chassis_serial) << "}";
}

void PrintTo(const MachineSerial& serial, std::ostream* out) { *out << "MachineSerial " << serial.to_text(); }

void PrintTo(const SystemUuid& uuid, std::ostream* out) { *out << "SystemUuid " << uuid.to_text(); }

void PrintTo(const ErrorChain& error, std::ostream* out) {
  *out << quoted(error.message());
  // The cause is printed only when one is present.
  if (error.cause()) *out << " caused by " << quoted(*error.cause());
}

void PrintTo(const Options& options, std::ostream* out) {
  *out << "{";
  // The separator starts empty so that the first name has no leading comma: verbose and report
  // print as "{verbose, report}", and no options print as "{}".
  std::string_view separator;
  for (const auto& [set, name] : {std::pair{options.verbose, "verbose"}, std::pair{options.uuid, "uuid"},
                                  std::pair{options.report, "report"}, std::pair{options.cpus, "cpus"},
                                  std::pair{options.version, "version"}}) {
    if (!set) continue;
    *out << separator << name;
    separator = ", ";
  }
  *out << "}";
}

void PrintTo(const UsageExit& exit, std::ostream* out) {
  *out << (exit.is_error ? "usage error " : "usage ") << quoted(exit.text);
}

void PrintTo(RunMode mode, std::ostream* out) {
  // Each named value returns from the switch; a value outside the enum falls through and prints as
  // its number.
  switch (mode) {
    case RunMode::Version: *out << "RunMode::Version"; return;
    case RunMode::Report: *out << "RunMode::Report"; return;
    case RunMode::Uuid: *out << "RunMode::Uuid"; return;
    case RunMode::Cpus: *out << "RunMode::Cpus"; return;
    case RunMode::Serial: *out << "RunMode::Serial"; return;
  }
  *out << "RunMode " << static_cast<int>(mode);
}

void PrintTo(LogLevel level, std::ostream* out) { *out << "LogLevel " << log_level_name(level); }

void PrintTo(const SmbiosVersion& version, std::ostream* out) {
  *out << "SMBIOS " << int{version.major} << "." << int{version.minor};
}

// Any format other than Bits64 prints as the 32-bit entry point.
void PrintTo(EntryPointFormat format, std::ostream* out) {
  *out << (format == EntryPointFormat::Bits64 ? "64-bit entry point (_SM3_)" : "32-bit entry point (_SM_)");
}

void PrintTo(const SmbiosEntryPoint& entry_point, std::ostream* out) {
  *out << "{";
  PrintTo(entry_point.format, out);
  *out << ", ";
  PrintTo(entry_point.version, out);
  *out << ", table length " << entry_point.table_length << ", bytes " << hex_text(entry_point.bytes) << "}";
}

void PrintTo(const EntryPointError& error, std::ostream* out) { *out << quoted(error.text()); }

void PrintTo(StructureKind kind, std::ostream* out) {
  // As with RunMode, a value outside the four names prints as its number.
  switch (kind) {
    case StructureKind::System: *out << "System"; return;
    case StructureKind::BaseBoard: *out << "BaseBoard"; return;
    case StructureKind::Enclosure: *out << "Enclosure"; return;
    case StructureKind::OtherKind: *out << "OtherKind"; return;
  }
  *out << "StructureKind " << static_cast<int>(kind);
}

void PrintTo(const SmbiosStructure& structure, std::ostream* out) {
  *out << "{";
  PrintTo(structure.kind, out);
  *out << ", type " << int{structure.type} << ", handle " << structure.handle << ", serial "
       << quoted(structure.serial_number);
  // The UUID is printed only when the structure has one.
  if (structure.uuid) *out << ", uuid " << hex_text(*structure.uuid);
  *out << "}";
}

void PrintTo(const StructureError& error, std::ostream* out) { *out << quoted(error.text()); }

// EndOfTable is printed by its kind alone; its fields are not read.
void PrintTo(const EndOfTable&, std::ostream* out) { *out << "end of table"; }

}  // namespace tavik
