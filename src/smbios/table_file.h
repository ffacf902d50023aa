// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <expected>

#include "error/error_chain.h"
#include "smbios/file_bytes.h"

namespace tavik {

// The two files through which Linux publishes the firmware's SMBIOS data.
// They are fixed: nothing changes them and no other location is tried.
inline constexpr char SMBIOS_ENTRY_POINT_PATH[] = "/sys/firmware/dmi/tables/smbios_entry_point";
inline constexpr char DMI_TABLE_PATH[] = "/sys/firmware/dmi/tables/DMI";

// Reads the whole file at `path` (used unchanged). Fails with
// "Can't open <path>" or "Unable to read <path>" over the operating-system
// error. Logs "Read N bytes from <path>" at Debug after a whole read.
std::expected<FileBytes, ErrorChain> read_table_file(const char* path);

}  // namespace tavik
