#include "platform/printer/timed_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

// How long to pause before trying again when poll said "ready" and the write still took nothing:
// some drivers (the parallel port) cannot be polled, and retrying at once would spin.
constexpr std::chrono::milliseconds k_retry_pause{10};

int poll_milliseconds(Clock::duration left) noexcept {
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, INT_MAX));
}
}  // namespace

WriteResult write_with_timeout(int fd, std::span<const std::uint8_t> bytes,
                               std::chrono::milliseconds timeout,
                               PrinterWaitListener* before_wait) {
  WriteResult result;
  // Set when the device first refuses a byte; a byte it takes starts the wait afresh.
  std::optional<Clock::time_point> deadline;
  bool poll_said_ready = false;
  while (result.written < bytes.size()) {
    auto rest = bytes.subspan(result.written);
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      deadline.reset();
      poll_said_ready = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      result.error = n == 0 ? 0 : errno;
      return result;
    }
    // Once: nothing that the listener shows changes while this write waits.
    if (before_wait) std::exchange(before_wait, nullptr)->before_wait();
    auto now = Clock::now();
    if (!deadline) deadline = now + timeout;
    if (now >= *deadline) {
      result.error = ETIMEDOUT;
      return result;
    }
    int wait = poll_milliseconds(*deadline - now);
    if (poll_said_ready) {
      ::poll(nullptr, 0, std::min(wait, static_cast<int>(k_retry_pause.count())));
      poll_said_ready = false;
      continue;
    }
    pollfd entry{fd, POLLOUT, 0};
    // Readiness, an error or a hang-up: the next write tells which.
    poll_said_ready = ::poll(&entry, 1, wait) > 0;
  }
  result.complete = true;
  return result;
}
