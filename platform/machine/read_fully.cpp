/*
 * Repeats read() until the span is full, since one call may return fewer bytes than asked.
 */
#include "platform/machine/read_fully.h"

#include <unistd.h>

#include <cerrno>

ssize_t read_fully(int fd, std::span<std::uint8_t> bytes) noexcept {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got == 0) break;
    if (got < 0) {
      // Interrupted before any byte arrived, so `done` still holds.
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}
