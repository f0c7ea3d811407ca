/*
 * Sends bytes straight to a character device or FIFO through the timed write, holding none back.
 * open_stream_printer prepares the device first: a terminal loses its output processing, with the
 * old settings kept in the printer, and a parallel port is made to report errors. Each way of
 * closing puts those settings back before the descriptor goes, because they belong to the terminal
 * and would outlive this process.
 */
#include "platform/printer/stream_printer.h"

#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/printer/printer_fault.h"
#include "platform/printer/timed_write.h"

namespace {
// The major number of Linux parallel-port printers (/dev/lp*).
constexpr unsigned k_lp_major = 6;

class StreamPrinter final : public PrinterDevice {
 public:
  StreamPrinter(UniqueFd fd, std::optional<termios> saved, std::string name,
                std::chrono::milliseconds timeout, PrinterWaitListener& before_wait) noexcept
      : fd_(std::move(fd)), saved_(saved), name_(std::move(name)), timeout_(timeout),
        before_wait_(before_wait) {}
  // The body runs before the members are destroyed, so fd_ is still there to restore through.
  ~StreamPrinter() override { restore(fd_.get()); }

  SendOutcome send(std::span<const std::uint8_t> bytes) override {
    return send_outcome(write_with_timeout(fd_.get(), bytes, timeout_, &before_wait_));
  }

  CloseOutcome close() override {
    restore(fd_.get());
    int error = fd_.close();
    if (error == 0) return {};
    return {"printer `" + name_ + "`: " + std::strerror(error), printer_fault_from_errno(error)};
  }

  void close_from_signal_handler() noexcept override {
    restore(fd_.get());
    fd_.close();
  }

 private:
  // Does nothing when no settings were saved, as for a FIFO, or when the descriptor is negative.
  // tcsetattr is async-signal-safe, so the signal path may call this.
  void restore(int fd) const noexcept {
    // TCSANOW: waiting for the output to drain could wait for ever on a device that has stopped.
    if (fd >= 0 && saved_) ::tcsetattr(fd, TCSANOW, &*saved_);
  }

  UniqueFd fd_;
  std::optional<termios> saved_;  ///< a terminal's settings before raw output
  std::string name_;
  std::chrono::milliseconds timeout_;
  PrinterWaitListener& before_wait_;
};
}  // namespace

std::unique_ptr<PrinterDevice> open_stream_printer(UniqueFd fd, const struct stat& info,
                                                   std::string name,
                                                   std::chrono::milliseconds timeout,
                                                   PrinterWaitListener& before_wait) {
  std::optional<termios> saved;
  // Doubles as the test for a terminal: on failure saved stays empty and nothing is restored
  // later.
  if (termios settings; ::tcgetattr(fd.get(), &settings) == 0) {
    saved = settings;
    // Bytes must pass unchanged: no LF to CR LF, no tab expansion.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(fd.get(), TCSANOW, &settings) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot switch the terminal to raw output");
  }
  // The major number is checked because an ioctl request number can mean something else to another
  // driver.
  if (S_ISCHR(info.st_mode) && major(info.st_rdev) == k_lp_major &&
      ::ioctl(fd.get(), LPABORT, 1) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot make the port report faults");
  return std::make_unique<StreamPrinter>(std::move(fd), saved, std::move(name), timeout,
                                         before_wait);
}
