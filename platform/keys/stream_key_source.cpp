/*
 * Turns the bytes of a file descriptor into keys, reading a block of up to 4096 at a time.
 * next_key() takes buffered bytes through redirected_key() and calls fill() only when the buffer
 * is used up. Once fill() sets ended_, no further read is made.
 */
#include "platform/keys/stream_key_source.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

std::optional<KeyEvent> redirected_key(std::uint8_t byte, bool after_carriage_return) noexcept {
  switch (byte) {
    case 3:
    case 8:
    case 9:
    case 13:
    case 27:
    case 254: return KeyEvent::of_byte(byte);
    case 10:
      if (after_carriage_return) return std::nullopt;
      return KeyEvent::of_byte(13);
    case 0: return KeyEvent::of_literal(254);
    default: return KeyEvent::of_literal(byte);
  }
}

StreamKeySource::StreamKeySource(int fd) : fd_(fd) {}

std::optional<KeyEvent> StreamKeySource::next_key() {
  for (;;) {
    if (next_ == size_ && !fill()) return std::nullopt;
    const std::uint8_t byte = buffer_[next_++];
    // Updated for each byte, even one that gives no key, and kept across reads: 13 10 10 gives two
    // keys of 13, also when a block ends right after the 13.
    const bool after_carriage_return = std::exchange(after_carriage_return_, byte == 13);
    if (std::optional<KeyEvent> key = redirected_key(byte, after_carriage_return)) return key;
  }
}

bool StreamKeySource::key_waiting() { return !ended_; }

void StreamKeySource::discard_type_ahead() {}

bool StreamKeySource::fill() {
  while (!ended_) {
    const ssize_t count = read(fd_, buffer_.data(), buffer_.size());
    if (count > 0) {
      size_ = static_cast<std::size_t>(count);
      next_ = 0;
      return true;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) {
      // A non-blocking input with nothing in it yet: more may come.
      pollfd entry{fd_, POLLIN, 0};
      ::poll(&entry, 1, -1);
      continue;
    }
    ended_ = true;
  }
  return false;
}
