// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstddef>
#include <expected>

#include "error/error_chain.h"
#include "smbios/file_bytes.h"

namespace tavik {

// The two files through which Linux publishes the firmware's SMBIOS data.
// They are fixed: nothing changes them and no other location is tried.
inline constexpr char SMBIOS_ENTRY_POINT_PATH[] = "/sys/firmware/dmi/tables/smbios_entry_point";
inline constexpr char DMI_TABLE_PATH[] = "/sys/firmware/dmi/tables/DMI";

// The longest file accepted at each path: far above anything a firmware
// publishes, so that no file a kernel produces is refused, yet small enough
// that whatever else stands there costs little memory and time.
//
// The entry point file holds the entry point structure alone: 24 bytes for
// SMBIOS 3, 31 for SMBIOS 2.1 (32 on some firmware); its own length field is
// one byte, so no entry point is longer than 255 bytes. One page, the size
// that sysfs reports for many of its files, is far above that.
inline constexpr std::size_t SMBIOS_ENTRY_POINT_LONGEST = 4096;
// The largest real structure tables we have are under 30 KiB, and SMBIOS 2
// cannot describe one over 64 KiB (its length field has 16 bits). SMBIOS 3
// allows up to 4 GiB on paper; 16 MiB leaves a margin of 256 times the
// SMBIOS 2 limit.
inline constexpr std::size_t DMI_TABLE_LONGEST = std::size_t{16} << 20;

// Reads the whole file at `path` (used unchanged), which must be a regular
// file of at most `longest` bytes. Fails with "Can't open <path>" or
// "Unable to read <path>" over the operating-system error. Logs
// "Read N bytes from <path>" at Debug after a whole read.
std::expected<FileBytes, ErrorChain> read_table_file(const char* path, std::size_t longest);

}  // namespace tavik
