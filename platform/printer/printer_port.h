#pragma once
#include <memory>
#include <string>

#include "platform/printer/printer_device.h"

/// What became of an open: the device, or why there is none.
struct OpenOutcome {
  std::unique_ptr<PrinterDevice> device;
  /// Without a device, the text for standard error that names the binding and the reason.
  std::string problem;
};

/// The printer port "LPT1": opens its device when the first byte is to be printed.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  /// Opens the device. Without a device in the outcome it cannot be had ("Device unavailable").
  /// The device tells `before_wait`, which must outlive it, before it waits.
  virtual OpenOutcome open(PrinterWaitListener& before_wait) = 0;
  /// The text for standard error on a failed send of the device: the binding and the reason.
  virtual std::string send_problem(const SendOutcome& failed) const = 0;
};
