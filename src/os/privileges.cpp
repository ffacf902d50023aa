// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

#include "os/privileges.h"

#include <errno.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavik {
namespace {

// The raw system calls, as glibc wraps neither. Version 3 describes each
// set in two 32-bit words, enough for every capability Linux defines; pid 0
// is the calling thread.
using CapabilityWords = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

__user_cap_header_struct this_thread() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

// True unless the sets can be read and are all empty: a process that
// cannot tell must assume it still holds something.
bool may_hold_capabilities() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords held = {};
  if (::syscall(SYS_capget, &header, held) != 0) return true;
  for (const auto& word : held) {
    if ((word.effective | word.permitted | word.inheritable) != 0) return true;
  }
  return false;
}

}  // namespace

std::expected<void, ErrorChain> drop_all_capabilities() {
  __user_cap_header_struct header = this_thread();
  CapabilityWords none = {};
  if (::syscall(SYS_capset, &header, none) == 0) return {};
  const int error = errno;
  // Dropping is always allowed, so this fails only where something forbids
  // the call itself, such as a system call filter. Where nothing is held
  // anyway (an ordinary user's run) the goal is met and the run goes on;
  // otherwise it stops here, failing closed, before the untrusted table is
  // decoded with a privilege that was meant to be gone.
  if (!may_hold_capabilities()) return {};
  return std::unexpected(ErrorChain::with_cause("Unable to drop capabilities", error));
}

}  // namespace tavik
