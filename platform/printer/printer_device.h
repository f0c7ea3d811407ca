#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/printer/printer_fault.h"

/// What closing a device showed: nothing, or a failure that no send could report.
struct CloseOutcome {
  /// A text is a failure of the class `other_fault` unless a class is given.
  CloseOutcome(std::string problem_text = {}, PrinterFault problem_fault = PrinterFault::other_fault)
      : problem(std::move(problem_text)), fault(problem_fault) {}
  /// The text for standard error; empty when closing showed nothing.
  std::string problem;
  /// The failure's class: not_ready for a spooler that did not finish in time.
  PrinterFault fault;
};

/// Room in a device's own buffer for bytes that it takes without a send, for a caller that
/// would otherwise send a few bytes at a time: bytes copied to `bytes + *held` are taken, in
/// order after every byte sent before them, once `*held` counts them (a release store, so that
/// a signal handler that hands on the buffer sees them whole). `*held` may grow to `limit`.
/// The window stays good until the device's next send or close; an empty one (limit 0) takes
/// nothing.
struct GatherWindow {
  std::uint8_t* bytes = nullptr;
  std::atomic<std::size_t>* held = nullptr;
  std::size_t limit = 0;
};

/// An open printer. Closing it (destruction or close()) sends nothing.
class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  /// Sends the bytes unchanged, in order, stopping at the first byte the device does not take.
  virtual SendOutcome send(std::span<const std::uint8_t> bytes) = 0;
  /// Where bytes may go without a send, until the next send or close: a device that writes
  /// every send through has no such room.
  virtual GatherWindow gather_window() noexcept { return {}; }
  /// Closes the device. Returns the failure that closing showed and no send could report (a
  /// spooler command that failed or did not finish), if any.
  virtual CloseOutcome close() = 0;
  /// For a handler of a fatal signal, which may interrupt any other member: async-signal-safe.
  /// Hands on the bytes already taken, puts back what opening changed and releases the device,
  /// waiting for nothing. Nothing may use the device afterwards but its destructor.
  virtual void close_from_signal_handler() noexcept = 0;
};

/// Told when the printer is about to hold the run up: a send or a close is going to wait for a
/// device that does not take its bytes or has not finished. What the user is shown must be
/// brought up to date then, since the wait may last the whole time-out.
class PrinterWaitListener {
 public:
  virtual void before_wait() = 0;

 protected:
  ~PrinterWaitListener() = default;
};
