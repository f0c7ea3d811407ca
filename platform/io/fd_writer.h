#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/short_copy.h"

/// Buffered writing to a file descriptor the writer does not own. A descriptor that is not
/// ready (a non-blocking one whose reader is slow) is waited for. The first failed write is
/// kept and everything after it is dropped: the caller asks at the end of the run. A handler of
/// a fatal signal may write out what is buffered at any moment, and no byte is written twice.
class FdWriter {
 public:
  explicit FdWriter(int fd) noexcept;
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { flush(); }

  // The count is stored after the bytes: a signal handler writes out no more than is in place.
  void put(std::uint8_t byte) noexcept {
    std::size_t used = used_.load(std::memory_order_relaxed);
    if (used == buffer_.size()) {
      flush();
      used = 0;
    }
    buffer_[used] = static_cast<char>(byte);
    used_.store(used + 1, std::memory_order_release);
  }
  void write(std::string_view bytes) noexcept {
    // Most writes are a few bytes, copied here; a long one or a full buffer goes the long way.
    const std::size_t used = used_.load(std::memory_order_relaxed);
    if (bytes.size() <= 32 && bytes.size() <= buffer_.size() - used) {
      short_copy(buffer_.data() + used, bytes.data(), bytes.size());
      used_.store(used + bytes.size(), std::memory_order_release);
      return;
    }
    write_long(bytes);
  }
  /// Sends what is buffered.
  void flush() noexcept;
  /// The errno of the first failed write, or 0.
  int error() const noexcept { return error_.load(std::memory_order_relaxed); }

  /// For a handler of a fatal signal: writes what is buffered and not yet written, waiting a
  /// few seconds at most for a descriptor that takes nothing. Async-signal-safe.
  void write_out_from_signal_handler() noexcept;

 private:
  void write_long(std::string_view bytes) noexcept;

  int fd_;
  // A pipe, a socket or a device can make a write wait for its reader: it is written a piece at
  // a time, each once the descriptor is ready, so that no write waits with signals held.
  bool writes_wait_;
  std::atomic<int> error_{0};
  std::atomic<std::size_t> used_{0};
  std::atomic<std::size_t> sent_{0};  ///< the buffered bytes written so far
  std::array<char, 1 << 18> buffer_;
};
