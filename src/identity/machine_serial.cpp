// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "identity/machine_serial.h"

#include <nettle/md5.h>
#include <nettle/version.h>

#include <string_view>

#include "identity/hex_text.h"

namespace tavik {
namespace {

void feed(md5_ctx& context, std::string_view bytes) {
  md5_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

}  // namespace

std::string MachineSerial::to_text() const { return hex_text(digest); }

// The three serials are fed back to back with nothing between them: that is
// how every serial number already issued was made, so it must stay so even
// though "AB"+"C" and "A"+"BC" give the same number.
MachineSerial compute_machine_serial(const HardwareIdentity& identity) {
  static_assert(MD5_DIGEST_SIZE == std::tuple_size_v<decltype(MachineSerial::digest)>);
  md5_ctx context;
  md5_init(&context);
  feed(context, identity.baseboard_serial);
  feed(context, identity.system_serial);
  feed(context, identity.chassis_serial);
  MachineSerial serial;
#if NETTLE_VERSION_MAJOR >= 4
  md5_digest(&context, serial.digest.data());
#else
  md5_digest(&context, serial.digest.size(), serial.digest.data());
#endif
  return serial;
}

}  // namespace tavik
