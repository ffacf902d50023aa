// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026 The tavik-serial authors

/* The least a run of the tool can cost: a static C program that opens and
 * reads the same two firmware files whole and writes one 33-byte line, the
 * size of a machine serial number and its line feed. bench/run times the
 * tool against it; it does no decoding, so its figures are the floor. */

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *const FILES[] = {
    "/sys/firmware/dmi/tables/smbios_entry_point",
    "/sys/firmware/dmi/tables/DMI",
};

/* Reads the whole file into a buffer reserved from the size fstat reports,
 * growing it if the file turns out longer, as the tool must. Returns the
 * number of bytes read, or -1. */
static long read_whole(const char *path, unsigned char **out) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return -1;

  struct stat st;
  size_t capacity = 4096;
  if (fstat(fd, &st) == 0 && st.st_size > 0) capacity = (size_t)st.st_size + 1;
  unsigned char *buffer = malloc(capacity);
  size_t used = 0;
  for (;;) {
    if (buffer == NULL) break;
    if (used == capacity) {
      capacity *= 2;
      unsigned char *grown = realloc(buffer, capacity);
      if (grown == NULL) break;
      buffer = grown;
    }
    const ssize_t got = read(fd, buffer + used, capacity - used);
    if (got == -1 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      if (got == 0) {
        *out = buffer;
        return (long)used;
      }
      free(buffer);
      return -1;
    }
    used += (size_t)got;
  }
  close(fd);
  free(buffer);
  return -1;
}

int main(void) {
  unsigned char *bytes[2] = {NULL, NULL};
  for (int i = 0; i < 2; ++i) {
    if (read_whole(FILES[i], &bytes[i]) < 0) return 1;
  }
  static const char LINE[] = "00000000000000000000000000000000\n";
  const ssize_t written = write(STDOUT_FILENO, LINE, sizeof LINE - 1);
  free(bytes[0]);
  free(bytes[1]);
  return written == (ssize_t)(sizeof LINE - 1) ? 0 : 1;
}
