// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/machine_serial.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct DigestCase {
  HardwareIdentity identity;
  const char* expected;  // computed outside this code: RFC 1321 vectors, md5sum
};

// The serials are digested back to back, so every split of one input gives
// that input's digest; an empty serial contributes nothing.
TEST(MachineSerial, DigestsTheThreeSerialsBackToBack) {
  const DigestCase cases[] = {
      {{"", "", ""}, "D41D8CD98F00B204E9800998ECF8427E"},
      {{"a", "b", "c"}, "900150983CD24FB0D6963F7D28E17F72"},
      {{"abc", "", ""}, "900150983CD24FB0D6963F7D28E17F72"},
      {{"", "", "abc"}, "900150983CD24FB0D6963F7D28E17F72"},
      {{"message ", "dig", "est"}, "F96B697D7CB7938D525A2F31AAF161D0"},
      {{"abcdefghijklm", "", "nopqrstuvwxyz"}, "C3FCD3D76192E4007DFB496CCA67E13B"},
      // 80 bytes: the digest spans two MD5 blocks and a split inside each.
      {{"1234567890123456789012345678901234567890", "1234567890123456789012345678901234", "567890"},
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
      {{"XY", "Z", "W"}, "5B9D516ED57AA77D585A3CC0AB5FFB55"},
      {{"X", "YZ", "W"}, "5B9D516ED57AA77D585A3CC0AB5FFB55"},
      // Bytes that are not UTF-8 are digested as they are.
      {{"SN\xFF\xFE", "A\x80", " \x01"}, "002B814E6F6497F7AAFA10C77DF86E85"},
      {{"  B\xFF\xFE ", "caf\xE9", "\x01\x7F\x80"}, "58D4288333DFA78F91F30194EC69E737"},
      {{"new board", "sys ", "CH\xA0SSIS"}, "40EF988EC265EEEFE3028FAD4601283F"},
      // Spaces are not trimmed: "SYSTEM-1" alone gives another digest.
      {{"BOARD-1", "SYSTEM-1", "CHASSIS-1"}, "F0943DE14781E85F74128E43836211A7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compute_machine_serial(c.identity).to_text(), c.expected)
        << '"' << c.identity.baseboard_serial << "\" \"" << c.identity.system_serial << "\" \""
        << c.identity.chassis_serial << '"';
  }
}

TEST(MachineSerial, TextIsTwoUpperCaseDigitsPerByte) {
  const MachineSerial serial{{0x00, 0x0A, 0xF0, 0xFF, 0x01, 0x10, 0xAB, 0xCD, 0xEF, 0x09, 0x90, 0x5A, 0xA5, 0x7E,
                              0xE7, 0x3C}};
  EXPECT_EQ(serial.to_text(), "000AF0FF0110ABCDEF09905AA57EE73C");
}

}  // namespace
}  // namespace tavik
