// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

// A stand-in for nettle's MD5 that the dynamic loader could be talked into
// loading into the tool, through LD_PRELOAD or, built under nettle's own
// file name and symbol versions, through LD_LIBRARY_PATH. Once loaded it
// says so on standard output and makes every digest zeros, so that the
// tool's answer shows whether it was (tests/e2e/loader_environment_test.cpp).

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

struct md5_ctx;

void nettle_md5_init(struct md5_ctx* context) { (void)context; }

void nettle_md5_update(struct md5_ctx* context, size_t length, const uint8_t* data) {
  (void)context;
  (void)length;
  (void)data;
}

void nettle_md5_digest(struct md5_ctx* context, size_t length, uint8_t* digest) {
  (void)context;
  static const char announcement[] = "intruder loaded\n";
  if (write(STDOUT_FILENO, announcement, sizeof announcement - 1) < 0) {
    // Nothing to do: the zeros below show the intrusion as well.
  }
  memset(digest, 0, length);
}
