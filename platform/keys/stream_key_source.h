#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/keys/key_source.h"

/// The key that a byte of a redirected standard input stands for, given whether the byte before
/// it was a carriage return (13). The bytes 13, 9, 8, 27 and 3 act as their keys, and 254 as its
/// byte (which sounds the bell); 0 types the byte 254. A line feed (10) right after a carriage
/// return gives nothing, any other line feed ends the line as 13 does, so both Unix and CR LF
/// line ends work. Every other byte is typed as it is.
std::optional<KeyEvent> redirected_key(std::uint8_t byte, bool after_carriage_return) noexcept;

/// Keys from a standard input that is not a terminal (a file or a pipe): one key per byte, as
/// redirected_key() gives them. A non-blocking input that has nothing yet is waited for.
class StreamKeySource : public KeySource {
 public:
  /// Reads `fd`, which stays the caller's.
  explicit StreamKeySource(int fd);

  /// The next byte's key. Returns nothing at the end of the input or after a failed read.
  std::optional<KeyEvent> next_key() override;
  /// True until the end of the input has been read: there is always more to read before it.
  bool key_waiting() override;
  /// Does nothing: a file has no type-ahead.
  void discard_type_ahead() override;

 private:
  bool fill();

  int fd_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool after_carriage_return_ = false;
};
