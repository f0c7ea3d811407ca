#include "platform/io/fd_writer.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/signals_held.h"

namespace {

// What a descriptor that polls ready takes without waiting: a pipe has room for a page.
constexpr std::size_t k_piece = PIPE_BUF;
// A handler of a fatal signal gives up on a reader that takes nothing for this long: the signal
// asked the run to end.
constexpr int k_signal_patience_ms = 5000;

bool writes_can_wait(int fd) noexcept {
  struct stat info {};
  return ::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode));
}

/// Waits until `fd` can be written, or has failed (the write then tells how), with the signal
/// mask `mask` while it waits (nullptr: the one in force). False when `timeout_ms` (-1: none)
/// passed first.
bool wait_until_writable(int fd, int timeout_ms, const sigset_t* mask = nullptr) noexcept {
  pollfd entry{fd, POLLOUT, 0};
  const timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  for (;;) {
    const int ready = ::ppoll(&entry, 1, timeout_ms < 0 ? nullptr : &timeout, mask);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;
  }
}

}  // namespace

FdWriter::FdWriter(int fd) noexcept : fd_(fd), writes_wait_(writes_can_wait(fd)) {}

void FdWriter::write_long(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    std::size_t used = used_.load(std::memory_order_relaxed);
    if (used == buffer_.size()) {
      flush();
      used = 0;
    }
    const std::size_t count = std::min(bytes.size(), buffer_.size() - used);
    std::memcpy(buffer_.data() + used, bytes.data(), count);
    used_.store(used + count, std::memory_order_release);
    bytes.remove_prefix(count);
  }
}

void FdWriter::flush() noexcept {
  const std::size_t used = used_.load(std::memory_order_relaxed);
  std::size_t sent = sent_.load(std::memory_order_relaxed);
  if (sent < used) {
    // Signals are held while a write is made and counted, so that a handler that writes out the
    // rest learns exactly what each write took; they come in while the writer waits.
    const SignalsHeld held;
    while (sent < used && error() == 0) {
      if (writes_wait_) wait_until_writable(fd_, -1, &held.before());
      const std::size_t count = writes_wait_ ? std::min(used - sent, k_piece) : used - sent;
      const ssize_t written = ::write(fd_, buffer_.data() + sent, count);
      if (written > 0) {
        sent_.store(sent += static_cast<std::size_t>(written));
      } else if (written < 0 && errno == EAGAIN) {
        wait_until_writable(fd_, -1, &held.before());
      } else if (written < 0 && errno != EINTR) {
        error_.store(errno);
      }
    }
  }
  // Everything is written, or dropped after a failure; the count first, so that a handler that
  // comes in between finds nothing left.
  used_.store(0);
  sent_.store(0);
}

void FdWriter::write_out_from_signal_handler() noexcept {
  if (error() != 0) return;
  const std::size_t used = used_.load();
  std::size_t sent = sent_.load();
  while (sent < used) {
    if (writes_wait_ && !wait_until_writable(fd_, k_signal_patience_ms)) return;
    const std::size_t count = writes_wait_ ? std::min(used - sent, k_piece) : used - sent;
    const ssize_t written = ::write(fd_, buffer_.data() + sent, count);
    if (written > 0) {
      sent += static_cast<std::size_t>(written);
    } else if (written == 0 || (errno != EINTR && errno != EAGAIN)) {
      return;
    } else if (errno == EAGAIN && !wait_until_writable(fd_, k_signal_patience_ms)) {
      return;
    }
  }
  sent_.store(sent);
}
