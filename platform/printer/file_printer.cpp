#include "platform/printer/file_printer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/io/signals_held.h"
#include "platform/printer/printer_fault.h"
#include "platform/printer/timed_write.h"

namespace {
constexpr std::size_t k_gather_bytes = 64 * 1024;
// Space is reserved ahead of the bytes taken, so that reserving costs a system call per step,
// not per send. The file is never shortened (another writer may be appending to it), so space
// reserved and not used stays with the file until it is appended to again: the step starts
// small and grows with what the run has printed, to at most 1 MiB.
constexpr off_t k_first_reserve_step = 64 * 1024;
constexpr off_t k_largest_reserve_step = 1 << 20;

/// The length a file of this process may grow to (ulimit -f), which no reservation can pass.
off_t file_size_limit() noexcept {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<off_t>::max()))
    return std::numeric_limits<off_t>::max();
  return static_cast<off_t>(limit.rlim_cur);
}

class FilePrinter final : public PrinterDevice {
 public:
  FilePrinter(UniqueFd fd, off_t size, std::string name, std::chrono::milliseconds timeout)
      : fd_(std::move(fd)), name_(std::move(name)), timeout_(timeout), opened_end_(size),
        written_end_(size), reserved_end_(size), size_limit_(file_size_limit()) {}
  ~FilePrinter() override {
    if (fd_) finish();
  }

  SendOutcome send(std::span<const std::uint8_t> bytes) override {
    if (!write_through_ && !reserve(bytes.size())) write_through_ = true;
    bool direct = write_through_ || bytes.size() > gathered_.size();
    if (direct || held_.load(std::memory_order_relaxed) + bytes.size() > gathered_.size()) {
      // Bytes taken by earlier sends go first; a failure here can only name this send.
      if (WriteResult flushed = write_gathered(); !flushed.complete)
        return {0, true, printer_fault_from_errno(flushed.error), flushed.error};
    }
    if (direct) {
      SendOutcome outcome = send_outcome(write_with_timeout(fd_.get(), bytes, timeout_));
      written_end_ += static_cast<off_t>(outcome.taken);
      return outcome;
    }
    // Only this thread changes the count, so it is read plainly and stored without a locked
    // update. It is stored once the bytes are copied: a signal handler writes out no more than
    // is in place.
    const std::size_t held = held_.load(std::memory_order_relaxed);
    std::copy(bytes.begin(), bytes.end(), gathered_.begin() + static_cast<long>(held));
    held_.store(held + bytes.size(), std::memory_order_release);
    return {bytes.size(), false, PrinterFault::unclassified};
  }

  GatherWindow gather_window() noexcept override {
    if (write_through_) return {};
    // As far as both the buffer and the disk space reserved for it reach.
    const std::size_t reserved_room = static_cast<std::size_t>(reserved_end_ - taken_end());
    const std::size_t held = held_.load(std::memory_order_relaxed);
    return {gathered_.data(), &held_, std::min(gathered_.size(), held + reserved_room)};
  }

  CloseOutcome close() override {
    if (!fd_) return {};
    auto [flushed, close_error] = finish();
    if (flushed.complete && close_error == 0) return {};
    int error = flushed.complete ? close_error : flushed.error;
    return "printer `" + name_ + "`: " +
           (error != 0 ? std::strerror(error) : "the file took no more bytes");
  }

  void close_from_signal_handler() noexcept override {
    int fd = fd_.release();
    if (fd < 0) return;
    write_with_timeout(fd, std::span(gathered_).first(held_.load()), timeout_);
    ::close(fd);
  }

 private:
  struct Finish {
    WriteResult flushed;
    int close_error;
  };
  /// Writes out what is gathered and closes the file.
  Finish finish() noexcept {
    WriteResult flushed = write_gathered();
    return {flushed, fd_.close()};
  }

  /// The file offset behind the last byte taken: those written out and those gathered.
  off_t taken_end() const noexcept {
    return written_end_ + static_cast<off_t>(held_.load(std::memory_order_relaxed));
  }

  /// Makes sure the disk has room for `count` more bytes. False when it cannot be reserved.
  bool reserve(std::size_t count) noexcept {
    off_t needed = taken_end() + static_cast<off_t>(count);
    if (needed <= reserved_end_) return true;
    if (needed > size_limit_) return false;
    // On a disk that is nearly full the step shrinks, so that the space left is still used by
    // gathered bytes rather than by a write per send.
    const off_t printed = taken_end() - opened_end_;
    for (off_t step = std::clamp(printed, k_first_reserve_step, k_largest_reserve_step);;
         step /= 2) {
      const off_t end = std::min(needed + step, size_limit_);
      if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, reserved_end_, end - reserved_end_) == 0) {
        reserved_end_ = end;
        return true;
      }
      if (step == 0) return false;
    }
  }

  /// Writes out the gathered bytes. Bytes that fail are dropped: the failure reports them.
  WriteResult write_gathered() noexcept {
    const std::size_t held = held_.load(std::memory_order_relaxed);
    if (held == 0) return {0, true, 0};
    SignalsHeld held_back;
    WriteResult result = write_with_timeout(fd_.get(), std::span(gathered_).first(held), timeout_);
    // Bytes that failed are gone as well: the failure reports them.
    written_end_ += static_cast<off_t>(held);
    held_ = 0;
    return result;
  }

  UniqueFd fd_;
  std::string name_;
  std::chrono::milliseconds timeout_;
  std::array<std::uint8_t, k_gather_bytes> gathered_;
  std::atomic<std::size_t> held_{0};
  off_t opened_end_;    ///< the file's length at open
  off_t written_end_;   ///< the file offset behind the last byte written out
  off_t reserved_end_;  ///< disk space is reserved up to here
  off_t size_limit_;
  bool write_through_ = false;
};
}  // namespace

std::unique_ptr<PrinterDevice> open_file_printer(UniqueFd fd, off_t size, std::string name,
                                                 std::chrono::milliseconds timeout) {
  return std::make_unique<FilePrinter>(std::move(fd), size, std::move(name), timeout);
}
