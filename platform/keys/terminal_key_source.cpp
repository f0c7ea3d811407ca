/*
 * Passes terminal bytes through three stages: read_chunk() fills chunk_, decoder_ is fed one byte
 * at a time, and take() queues the resulting keys in ready_. next_key() empties the later stage
 * first, so it waits on the terminal only when nothing read earlier is left. Both wait() and
 * read_chunk() call on_interrupt_ when a signal breaks in, then go on.
 */
#include "platform/keys/terminal_key_source.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

TerminalKeySource::TerminalKeySource(int fd, std::function<void()> on_interrupt)
    : fd_(fd), on_interrupt_(std::move(on_interrupt)) {}

std::optional<KeyEvent> TerminalKeySource::next_key() {
  for (;;) {
    if (ready_next_ < ready_.size()) return ready_[ready_next_++];
    if (chunk_next_ < chunk_size_) {
      take(decoder_.feed(chunk_[chunk_next_++]));
      continue;
    }
    // Checked only after both queues, so that keys flushed by the last read still come out.
    if (ended_) return std::nullopt;
    if (!decoder_.partial()) {
      wait(std::nullopt);
      read_chunk();
    } else if (wait(k_esc_timeout) == Wait::readable) {
      read_chunk();
    } else {
      take(decoder_.flush());
    }
  }
}

bool TerminalKeySource::key_waiting() {
  if (ready_next_ < ready_.size() || chunk_next_ < chunk_size_) return true;
  if (ended_) return false;
  pollfd poll_fd{fd_, POLLIN, 0};
  return poll(&poll_fd, 1, 0) > 0;
}

void TerminalKeySource::discard_type_ahead() {
  ready_ = {};
  ready_next_ = 0;
  chunk_size_ = chunk_next_ = 0;
  decoder_.reset();
  // A failed flush leaves the type-ahead to be read as keys: nothing worse.
  tcflush(fd_, TCIFLUSH);
}

TerminalKeySource::Wait TerminalKeySource::wait(std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (;;) {
    int wait_ms = -1;
    if (timeout) {
      // A signal must not stretch the time-out: wait only what is left of it.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(start + *timeout - Clock::now());
      // With 17.5 ms left it waits 18, not 17. A deadline already passed gives 0, because poll()
      // takes a negative time-out as no limit.
      wait_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    pollfd poll_fd{fd_, POLLIN, 0};
    const int ready = poll(&poll_fd, 1, wait_ms);
    if (ready > 0) return Wait::readable;
    if (ready == 0) return Wait::timed_out;
    if (errno != EINTR) return Wait::readable;  // the read that follows meets the failure
    if (on_interrupt_) on_interrupt_();
  }
}

void TerminalKeySource::read_chunk() {
  for (;;) {
    const ssize_t count = read(fd_, chunk_.data(), chunk_.size());
    if (count > 0) {
      chunk_size_ = static_cast<std::size_t>(count);
      chunk_next_ = 0;
      return;
    }
    if (count < 0 && errno == EINTR) {
      if (on_interrupt_) on_interrupt_();
      continue;
    }
    // A non-blocking terminal with nothing to read after all: wait again.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of file or any other error: no byte can complete a partial sequence now, so it is
    // flushed as it stands.
    ended_ = true;
    take(decoder_.flush());
    return;
  }
}

// Replaces the queue, so ready_ must be used up first; next_key() sees to that.
void TerminalKeySource::take(KeyDecoder::Keys keys) {
  ready_ = keys;
  ready_next_ = 0;
}
