// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

// How a failing assertion shows the tool's values. GoogleTest finds a
// PrintTo beside the type it prints; without one it dumps the object's
// bytes, which say nothing of the serials or the version that differed.
// The tool itself has no streams, so the printers live here, and the test
// build includes this header into every test file, so that no file can
// miss it.

#include <expected>
#include <ostream>
#include <type_traits>

#include <gtest/gtest.h>

#include "cli/options.h"
#include "cli/run_mode.h"
#include "error/error_chain.h"
#include "identity/hardware_identity.h"
#include "identity/machine_serial.h"
#include "identity/system_uuid.h"
#include "log/log.h"
#include "smbios/entry_point.h"
#include "smbios/smbios_version.h"
#include "smbios/structure.h"
#include "smbios/structure_walk.h"

namespace tavik {

void PrintTo(const HardwareIdentity& identity, std::ostream* out);
void PrintTo(const MachineSerial& serial, std::ostream* out);
void PrintTo(const SystemUuid& uuid, std::ostream* out);
void PrintTo(const ErrorChain& error, std::ostream* out);
void PrintTo(const Options& options, std::ostream* out);
void PrintTo(const UsageExit& exit, std::ostream* out);
void PrintTo(RunMode mode, std::ostream* out);
void PrintTo(LogLevel level, std::ostream* out);
void PrintTo(const SmbiosVersion& version, std::ostream* out);
void PrintTo(EntryPointFormat format, std::ostream* out);
void PrintTo(const SmbiosEntryPoint& entry_point, std::ostream* out);
void PrintTo(const EntryPointError& error, std::ostream* out);
void PrintTo(StructureKind kind, std::ostream* out);
void PrintTo(const SmbiosStructure& structure, std::ostream* out);
void PrintTo(const StructureError& error, std::ostream* out);
void PrintTo(const EndOfTable& end, std::ostream* out);

// A result of the tool's: its value or its failure, each as GoogleTest
// prints it. Found wherever either type is the tool's.
template <typename Value, typename Error>
void PrintTo(const std::expected<Value, Error>& result, std::ostream* out) {
  if (!result.has_value()) {
    *out << "error " << ::testing::PrintToString(result.error());
  } else if constexpr (std::is_void_v<Value>) {
    *out << "success";
  } else {
    *out << "value " << ::testing::PrintToString(*result);
  }
}

}  // namespace tavik
