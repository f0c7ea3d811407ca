/*
 * Gathers long writes in the buffer, which goes to the descriptor each time it is full.
 */
#include "platform/fd_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

void FdWriter::write_long(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) flush();
    std::size_t count = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), count);
    used_ += count;
    bytes.remove_prefix(count);
  }
}

void FdWriter::flush() noexcept {
  const char* next = buffer_.data();
  std::size_t left = used_;
  // Emptied even when a write fails, so write_long() finds room again and ends.
  used_ = 0;
  while (left > 0 && error_ == 0) {
    ssize_t written = ::write(fd_, next, left);
    if (written < 0) {
      // After EINTR the same bytes are tried again; another error ends the loop.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}
