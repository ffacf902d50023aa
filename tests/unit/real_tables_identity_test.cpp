// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// The serial number and UUID of every real machine in the dumps folder, as
// the folder's INDEX.md records them. The expected digest is also computed
// here, straight from the INDEX's identity strings, so a disagreement shows
// whether the strings or the digest went wrong.

#include <nettle/md5.h>
#include <nettle/version.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dumps_index.h"
#include "identity/hardware_identity.h"
#include "identity/hex_text.h"
#include "identity/machine_serial.h"
#include "identity/system_uuid.h"
#include "smbios/entry_point.h"
#include "smbios_dumps.h"

namespace tavik {
namespace {

constexpr std::string_view ERROR_PREFIX = "Error: ";

// MD5 computed here with nettle directly, not through the code under test.
std::string md5_text(const std::string& bytes) {
  md5_ctx context;
  md5_init(&context);
  md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::uint8_t digest[MD5_DIGEST_SIZE];
#if NETTLE_VERSION_MAJOR >= 4
  md5_digest(&context, digest);
#else
  md5_digest(&context, sizeof digest, digest);
#endif
  return hex_text(digest);
}

struct RealCase {
  std::string name;
  SmbiosEntryPoint entry_point;
  fixtures::Bytes table;
  fixtures::IndexResults expected;
};

// Every case folder, with the INDEX row that belongs to it. Fails when a
// folder has no row or a row no folder, so no case goes unchecked.
class RealTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto& reason = fixtures::dumps_unavailable_reason()) GTEST_SKIP() << *reason;
    auto rows = fixtures::read_index_results(fixtures::smbios_dumps_dir() + "/INDEX.md");
    ASSERT_TRUE(rows) << rows.error();
    ASSERT_FALSE(rows->empty()) << "no results table in INDEX.md";

    for (const std::string& name : fixtures::dump_case_names()) {
      const auto row = rows->find(name);
      ASSERT_NE(row, rows->end()) << name << " has no row in the INDEX's results table";
      auto firmware = fixtures::load_dump(name);
      ASSERT_TRUE(firmware) << name << ": " << firmware.error();
      auto entry_point = locate_entry_point(firmware->entry_point);
      ASSERT_TRUE(entry_point) << name << ": " << entry_point.error().text();
      cases_.push_back(RealCase{name, std::move(*entry_point), std::move(firmware->table), std::move(row->second)});
      rows->erase(row);
    }
    for (const auto& [name, row] : *rows) ADD_FAILURE() << name << " is in the INDEX but has no folder";
  }

  std::vector<RealCase> cases_;
};

TEST_F(RealTables, SerialModeGivesTheIndexResult) {
  for (const auto& c : cases_) {
    const auto identity = extract_hardware_identity(c.entry_point, c.table);
    const std::string result = identity ? compute_machine_serial(*identity).to_text()
                                        : std::string(ERROR_PREFIX) + identity.error().message();
    EXPECT_EQ(result, c.expected.serial_mode) << c.name;
  }
}

TEST_F(RealTables, IdentityStringsAndTheirDigestMatchTheIndex) {
  for (const auto& c : cases_) {
    if (!c.expected.identity_strings) continue;
    const auto& [baseboard, system, chassis] = *c.expected.identity_strings;
    EXPECT_EQ(md5_text(baseboard + system + chassis), c.expected.serial_mode) << c.name;

    const auto identity = extract_hardware_identity(c.entry_point, c.table);
    ASSERT_TRUE(identity) << c.name << ": " << identity.error().message();
    EXPECT_EQ(*identity, (HardwareIdentity{baseboard, system, chassis})) << c.name;
  }
}

TEST_F(RealTables, UuidModeGivesTheIndexResult) {
  for (const auto& c : cases_) {
    const auto uuid = take_system_uuid(c.entry_point, c.table);
    std::string expected = c.expected.uuid_mode;
    if (expected.starts_with(ERROR_PREFIX)) expected.erase(0, ERROR_PREFIX.size());
    EXPECT_EQ(uuid ? uuid->to_text() : uuid.error().message(), expected) << c.name;
  }
}

}  // namespace
}  // namespace tavik
