#include "cli/process_setup.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace tavik {
namespace {

bool descriptor_is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Opens /dev/null on the lowest free descriptor, which is `fd` itself since
// every lower standard descriptor is open by the time this runs.
void open_dev_null_on(int fd) {
  int opened;
  do {
    opened = ::open("/dev/null", O_RDWR);
  } while (opened == -1 && errno == EINTR);
  if (opened != fd) ::abort();
}

}  // namespace

void prepare_process() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!descriptor_is_open(fd)) open_dev_null_on(fd);
  }
  ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tavik
