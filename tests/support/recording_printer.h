#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/printer/printer_port.h"

/// A printer port whose device records what it is sent, and fails where a test says.
class RecordingPrinter : public PrinterPort {
 public:
  /// Every byte the device took, in order.
  std::string paper;
  int opens = 0;
  int sends = 0;
  bool closed = false;

  /// open() gives nothing: the printer is unavailable.
  bool refuse_open = false;
  /// The device takes this many bytes in all, then fails every send with `fault`.
  std::optional<std::size_t> fail_at;
  PrinterFault fault = PrinterFault::not_ready;
  int error = 0;
  /// What the device's close() returns.
  std::string close_text;
  PrinterFault close_fault = PrinterFault::other_fault;
  /// Run by the device's close(), if set.
  std::function<void()> on_close;

  /// Each send tells the listener that it waits, as a device that does not take a byte at once.
  bool waits_on_send = false;
  /// The device offers a gather window of this many bytes, as a file printer does: bytes put
  /// there reach the paper at its next send or close.
  std::size_t window_size = 0;

  OpenOutcome open(PrinterWaitListener& before_wait) override {
    ++opens;
    if (refuse_open) return {nullptr, "printer test: refused"};
    return {std::make_unique<Device>(*this, before_wait), {}};
  }
  /// "printer test: error N".
  std::string send_problem(const SendOutcome& failed) const override {
    return "printer test: error " + std::to_string(failed.error);
  }

 private:
  class Device : public PrinterDevice {
   public:
    Device(RecordingPrinter& port, PrinterWaitListener& before_wait) : port_(port), before_wait_(before_wait) {}
    SendOutcome send(std::span<const std::uint8_t> bytes) override {
      take_gathered();
      ++port_.sends;
      if (port_.waits_on_send) before_wait_.before_wait();
      SendOutcome outcome;
      for (std::uint8_t b : bytes) {
        if (port_.fail_at && port_.paper.size() >= *port_.fail_at)
          return {outcome.taken, true, port_.fault, port_.error};
        port_.paper += static_cast<char>(b);
        ++outcome.taken;
      }
      return outcome;
    }
    GatherWindow gather_window() noexcept override {
      if (port_.window_size == 0) return {};
      return {gathered_.data(), &held_, port_.window_size};
    }
    CloseOutcome close() override {
      take_gathered();
      port_.closed = true;
      if (port_.on_close) port_.on_close();
      return {port_.close_text, port_.close_fault};
    }
    void close_from_signal_handler() noexcept override { port_.closed = true; }

   private:
    void take_gathered() {
      port_.paper.append(reinterpret_cast<const char*>(gathered_.data()), held_.load());
      held_ = 0;
    }

    RecordingPrinter& port_;
    PrinterWaitListener& before_wait_;
    std::array<std::uint8_t, 1024> gathered_{};
    std::atomic<std::size_t> held_{0};
  };
};

/// Counts the waits a printer announces.
struct CountingWaitListener final : PrinterWaitListener {
  void before_wait() override { ++waits; }
  int waits = 0;
};
