// Placeholder until firmware table files are read.
#include "smbios/table_file.h"

namespace tavik {

std::expected<std::vector<std::uint8_t>, ErrorChain> read_table_file(const char* path) {
  return std::unexpected(ErrorChain::from_message(std::string("Can't open ") + path));
}

}  // namespace tavik
