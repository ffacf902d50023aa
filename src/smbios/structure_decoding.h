// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "smbios/smbios_version.h"
#include "smbios/structure.h"

namespace tavik {

// Decodes a structure by its type and the declared version: checks the
// string numbers the type's layout holds and, for the System, BaseBoard and
// Enclosure types, takes out the values the tool uses.
std::expected<SmbiosStructure, StructureError> decode_structure(const StructureBytes& structure, SmbiosVersion version);

}  // namespace tavik
