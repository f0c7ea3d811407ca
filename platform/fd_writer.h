#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

/// Buffered writing to a file descriptor the writer does not own. The first failed write is
/// kept and everything after it is dropped: the caller asks at the end of the run.
class FdWriter {
 public:
  explicit FdWriter(int fd) noexcept : fd_(fd) {}
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { flush(); }

  void put(std::uint8_t byte) noexcept {
    if (used_ == buffer_.size()) flush();
    buffer_[used_++] = static_cast<char>(byte);
  }
  void write(std::string_view bytes) noexcept {
    // Most writes are a few bytes: copied here, without a library call.
    if (bytes.size() <= 8 && bytes.size() <= buffer_.size() - used_) {
      // The count stays in a register: a byte store could alias the member.
      char* to = buffer_.data() + used_;
      for (char c : bytes) *to++ = c;
      used_ += bytes.size();
      return;
    }
    write_long(bytes);
  }
  /// Sends what is buffered.
  void flush() noexcept;
  /// The errno of the first failed write, or 0.
  int error() const noexcept { return error_; }

 private:
  void write_long(std::string_view bytes) noexcept;

  int fd_;
  int error_ = 0;
  std::size_t used_ = 0;
  std::array<char, 1 << 16> buffer_;
};
