#pragma once
#include <atomic>

/// Owns a file descriptor and closes it when destroyed. The number is held atomically so that
/// a signal handler may take it (release()) while the program is anywhere else.
class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }

  /// The descriptor, or -1 when none is held.
  int get() const noexcept { return fd_.load(); }
  explicit operator bool() const noexcept { return get() >= 0; }
  /// Gives up the descriptor without closing it; async-signal-safe.
  int release() noexcept { return fd_.exchange(-1); }
  /// Closes the descriptor held, if any, and holds `fd` instead; errors of the close are lost.
  void reset(int fd = -1) noexcept;
  /// Closes the descriptor held. Returns 0, or the errno of a close that reported a failure.
  int close() noexcept;

 private:
  std::atomic<int> fd_{-1};
};
