// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// Writes the seed corpus of the fuzz targets:
//   OUT_DIR/entry_point/  entry point files
//   OUT_DIR/table/        entry point and table packed as fuzz_table reads them
// from fixture tables made with the test builder and, when the dumps folder
// the build was configured with is present, from every real machine's pair
// of files in it.
//
//   fuzz_seeds OUT_DIR

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "smbios_builder.h"
#include "smbios_dumps.h"
#include "table_properties.h"

namespace {

namespace fs = std::filesystem;
using tavik::fixtures::Bytes;
using tavik::fixtures::Firmware;

// Returns true only if every byte was written and fclose succeeded. fclose runs even after a short
// write, and its result catches errors in data that was still buffered until close.
bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Writes each seed under one name into two subfolders of `out`, so `written` counts files, two per
// seed. `failed` stays set once a write fails, and later seeds are still tried.
struct SeedWriter {
  fs::path out;
  int written = 0;
  bool failed = false;

  void add(const std::string& name, const Firmware& firmware) {
    save("entry_point", name, firmware.entry_point);
    // Packed with join_firmware_input, the layout fuzz_table splits back into entry point and
    // table.
    save("table", name, tavik::fixtures::join_firmware_input(firmware.entry_point, firmware.table));
  }
  void save(const char* target, const std::string& name, std::span<const std::uint8_t> bytes) {
    if (write_file(out / target / name, bytes)) {
      ++written;
    } else {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s/%s\n", target, name.c_str());
      failed = true;
    }
  }
};

// Fixture machines covering each decoded type and each version rule.
void add_fixture_seeds(SeedWriter& seeds) {
  using namespace tavik::fixtures;
  const Uuid uuid = SAMPLE_UUID;
  seeds.add("fixture-sample", sample_firmware());
  const std::vector<Structure> common = {baseboard_info("BB-1"), system_info("SYS-1", uuid),
                                         chassis_info("CH-1")};
  // Each version gets the same three structures, then End-of-Table, then one more chassis after
  // it. This lets the seeds check that structures past the end are not used; the names read like
  // "fixture-version-2.7".
  for (const auto& [major, minor] : {std::pair{2, 0}, {2, 1}, {2, 3}, {2, 4}, {2, 6}, {2, 7}, {2, 8}, {3, 0}}) {
    std::vector<Structure> structures = common;
    structures.push_back(end_of_table());
    structures.push_back(chassis_info("AFTER-END"));
    seeds.add("fixture-version-" + std::to_string(major) + "." + std::to_string(minor),
              firmware(static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor), table(structures)));
  }
  // Adds other decoded types, an empty system serial, a second system structure and type 0x80 with
  // no formatted bytes.
  seeds.add("fixture-other-types",
            firmware(3, 3,
                     table({other_structure(0, 0, Bytes(20, 1), {"Vendor"}),
                            other_structure(4, 4, Bytes(38, 1), {"Socket"}),
                            other_structure(7, 7, Bytes(15, 1), {"Cache"}),
                            other_structure(17, 17, Bytes(80, 1), {"Locator"}), baseboard_info("BB"),
                            system_info("", uuid), system_info("SECOND", uuid), chassis_info("CH"),
                            other_structure(0x80, 0x80, {}, {"vendor"}), end_of_table()})));
  // The first formatted byte names string 3, but only one string follows, and the table has no
  // End-of-Table.
  seeds.add("fixture-bad-string",
            firmware(2, 8, table({other_structure(0, 0, {3, 0, 0, 0}, {"Vendor"}), baseboard_info("BB"),
                                  system_info("S", uuid), chassis_info("C")})));
  // The system structure's string set is just 'A' and one zero, without the second zero that ends
  // a set.
  seeds.add("fixture-unterminated", firmware(2, 8, table({baseboard_info("BB"), system_info("S", uuid)
                                                                                     .with_string_set({'A', 0})})));
  // The declared length of 200 reaches past the bytes the table holds.
  Firmware beyond = firmware(2, 8, table({baseboard_info("BB").with_length(200)}));
  seeds.add("fixture-beyond", beyond);
  // Sixteen zero bytes come before the entry point, so its anchor sits at offset 16, not 0.
  Bytes anchor_at_16(16, 0);
  const Bytes entry = entry_point_32(2, 8, 100);
  anchor_at_16.insert(anchor_at_16.end(), entry.begin(), entry.end());
  seeds.add("fixture-anchor-at-16", Firmware{anchor_at_16, table(common)});
  seeds.add("fixture-entry-64", Firmware{entry_point_64(3, 2, 4096), table(common)});
  seeds.add("fixture-bad-checksum", Firmware{entry_point_32(2, 8, 100, 31, 5), table(common)});
}

// Every case folder holding the two files of a real machine.
void add_dump_seeds(SeedWriter& seeds) {
  for (const std::string& name : tavik::fixtures::dump_case_names()) {
    const auto firmware = tavik::fixtures::load_dump(name);
    if (firmware) seeds.add("dump-" + name, *firmware);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A usage error exits with 2; failed writes exit with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
    return 2;
  }
  SeedWriter seeds{fs::path(argv[1])};
  std::error_code error;
  // Errors are ignored here; a folder that could not be made shows up later as failed writes in
  // save.
  for (const char* target : {"entry_point", "table"}) fs::create_directories(seeds.out / target, error);
  add_fixture_seeds(seeds);
  // Without the dumps folder the fixture seeds are still written, and the run can still exit 0.
  if (const auto& reason = tavik::fixtures::dumps_unavailable_reason()) {
    std::fprintf(stderr, "fuzz_seeds: %s; fixture seeds only\n", reason->c_str());
  } else {
    add_dump_seeds(seeds);
  }
  // The count is of files, two for each seed.
  std::printf("fuzz_seeds: %d seed files in %s\n", seeds.written, argv[1]);
  return seeds.failed ? 1 : 0;
}
