// Placeholder until machine identity is built.
#include "identity/hardware_identity.h"
namespace tavik {
std::expected<HardwareIdentity, ErrorChain> extract_hardware_identity(const SmbiosEntryPoint&, std::span<const std::uint8_t>) { return std::unexpected(ErrorChain::from_message("not built yet")); }
}
