#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/output_channel.h"
#include "console/run_failure.h"
#include "platform/io/short_copy.h"
#include "platform/printer/printer_port.h"

/// The printer "LPT1" as a print destination. It keeps the printed line's column itself, ends
/// a line by itself right after its 80th printable byte, follows every carriage return with a
/// line feed, and opens the device when the first byte of the run is to be sent. A device that
/// cannot be opened, or a byte it does not take, raises the failure at once; after that nothing
/// more reaches the device, and every later byte raises the same failure.
class PrinterChannel final : public OutputChannel {
 public:
  /// The port must outlive the channel, and so must `before_wait`, which the device tells
  /// before it holds the run up.
  PrinterChannel(PrinterPort& port, PrinterWaitListener& before_wait) noexcept
      : port_(port), before_wait_(before_wait) {}

  int column() const override { return column_; }
  int width() const override { return k_width; }
  void put_char(std::uint8_t c, const CallSite& site) override;
  /// The bytes of the text go to the device in one send.
  void put_text(std::string_view text, const CallSite& site) override;
  /// Carriage return and line feed, exactly.
  void end_line(const CallSite& site) override;
  /// True when the open device's own room holds `count` bytes and the line ends the column
  /// rule brings among them: a text that goes there cannot fail.
  bool takes_for_sure(std::size_t count) const override {
    if (window_.held == nullptr) return false;
    const std::size_t line_ends = 2 * (count / k_width + 1);
    return count + line_ends <= window_.limit - window_.held->load(std::memory_order_relaxed);
  }

  /// What closing the device showed: a text for standard error, and the failure it amounts to.
  struct CloseProblem {
    std::string text;
    Failure failure;
  };
  /// Closes the device if it is open, sending nothing. Returns what closing showed (a spooler
  /// command that failed, or did not finish in time), if anything.
  std::optional<CloseProblem> close();
  /// Why the device could not be opened or failed a send, for standard error: the binding and
  /// the system's reason. Empty while nothing failed.
  const std::string& failure_reason() const noexcept { return failure_reason_; }
  /// For a handler of a fatal signal: the device's async-signal-safe close, if one is open.
  void close_from_signal_handler() noexcept;

 private:
  static constexpr int k_width = 80;

  /// Stages one byte by the put_char rules: a printable byte that fills the line ends it.
  void stage_char(std::uint8_t c);
  /// Stages one byte through the column rule and the line-feed rules.
  void stage_byte(std::uint8_t b);
  /// Sends what is staged.
  void send_staged(const CallSite& site);
  /// Sends the bytes, opening the device first if need be.
  void send(std::span<const std::uint8_t> bytes, const CallSite& site);
  /// Puts the bytes, and a line end after them with `line_end`, into the device's own buffer
  /// without a send. False when it has no room for them there: they must be sent.
  bool gather(std::span<const std::uint8_t> bytes, bool line_end = false) noexcept {
    if (window_.held == nullptr) return false;
    const std::size_t held = window_.held->load(std::memory_order_relaxed);
    const std::size_t size = bytes.size() + (line_end ? 2 : 0);
    if (size > window_.limit - held) return false;
    std::uint8_t* const to = window_.bytes + held;
    short_copy(to, bytes.data(), bytes.size());
    if (line_end) {
      to[bytes.size()] = '\r';
      to[bytes.size() + 1] = '\n';
    }
    window_.held->store(held + size, std::memory_order_release);
    return true;
  }
  /// Writes bytes through the column rule and the line-feed rules.
  [[gnu::noinline]] void put_text_by_rules(std::span<const std::uint8_t> bytes, const CallSite& site);
  [[noreturn]] void fail(Failure failure, const CallSite& site);

  PrinterPort& port_;
  PrinterWaitListener& before_wait_;
  std::unique_ptr<PrinterDevice> device_;
  GatherWindow window_;  ///< the device's room for bytes without a send; empty after a failure
  std::optional<Failure> failure_;
  std::string failure_reason_;
  // The bytes staged for one send; a long text is sent in several, each stopping at a failure.
  static constexpr std::size_t k_stage_size = 256;
  std::array<std::uint8_t, k_stage_size> staged_;
  std::size_t staged_count_ = 0;
  std::uint8_t column_ = 0;
  bool last_was_cr_ = false;
  bool in_line_end_ = false;
};
