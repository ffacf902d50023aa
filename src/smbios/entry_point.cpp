// Placeholder until the entry point is decoded.
#include "smbios/entry_point.h"

namespace tavik {

std::string EntryPointError::text() const { return "Input did not contain a valid SMBIOS entry point"; }

std::expected<SmbiosEntryPoint, EntryPointError> locate_entry_point(std::span<const std::uint8_t>) {
  return std::unexpected(EntryPointError{});
}

}  // namespace tavik
