// Placeholder until machine identity is built.
#include "identity/system_uuid.h"
namespace tavik {
std::string SystemUuid::to_text() const { return {}; }
std::vector<SystemUuid> collect_system_uuids(const SmbiosEntryPoint&, std::span<const std::uint8_t>) { return {}; }
std::expected<SystemUuid, ErrorChain> exactly_one_uuid(std::span<const SystemUuid>) { return std::unexpected(ErrorChain::from_message("not built yet")); }
std::expected<SystemUuid, ErrorChain> take_system_uuid(const SmbiosEntryPoint&, std::span<const std::uint8_t>) { return std::unexpected(ErrorChain::from_message("not built yet")); }
}
