#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/printer_device.h"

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

  OpenOutcome open() override {
    ++opens;
    if (refuse_open) return {nullptr, "printer test: refused"};
    return {std::make_unique<Device>(*this), {}};
  }
  /// "printer test: error N".
  std::string send_problem(const SendOutcome& failed) const override {
    return "printer test: error " + std::to_string(failed.error);
  }

 private:
  class Device : public PrinterDevice {
   public:
    explicit Device(RecordingPrinter& port) : port_(port) {}
    SendOutcome send(std::span<const std::uint8_t> bytes) override {
      ++port_.sends;
      SendOutcome outcome;
      for (std::uint8_t b : bytes) {
        if (port_.fail_at && port_.paper.size() >= *port_.fail_at)
          return {outcome.taken, true, port_.fault, port_.error};
        port_.paper += static_cast<char>(b);
        ++outcome.taken;
      }
      return outcome;
    }
    std::string close() override {
      port_.closed = true;
      return port_.close_text;
    }
    void close_from_signal_handler() noexcept override { port_.closed = true; }

   private:
    RecordingPrinter& port_;
  };
};
