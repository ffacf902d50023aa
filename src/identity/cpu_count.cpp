// Placeholder until machine identity is built.
#include "identity/cpu_count.h"
namespace tavik {
std::expected<std::uint32_t, ErrorChain> logical_cpu_count() { return std::unexpected(ErrorChain::from_message("not built yet")); }
}
