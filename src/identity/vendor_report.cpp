// Placeholder until machine identity is built.
#include "identity/vendor_report.h"
namespace tavik {
std::expected<void, ErrorChain> write_vendor_report(const SmbiosEntryPoint&, std::span<const std::uint8_t>, LineOutput&) { return std::unexpected(ErrorChain::from_message("not built yet")); }
}
