#include "platform/io/unique_fd.h"

#include <unistd.h>

#include <cerrno>

void UniqueFd::reset(int fd) noexcept {
  int old = fd_.exchange(fd);
  if (old >= 0) ::close(old);
}

int UniqueFd::close() noexcept {
  int old = release();
  if (old < 0 || ::close(old) == 0) return 0;
  // Linux has released the descriptor even when close reports EINTR: it must not be retried.
  return errno == EINTR ? 0 : errno;
}
