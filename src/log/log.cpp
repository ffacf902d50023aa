// Placeholder until the diagnostic log is built.
#include "log/log.h"

namespace tavik {

std::string_view log_level_name(LogLevel) { return "OFF"; }
std::expected<void, ErrorChain> install_log(bool) { return {}; }
bool log_enabled(LogLevel) { return false; }
void log_message(LogLevel, std::string_view, std::source_location) {}

}  // namespace tavik
