#pragma once
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/io/unique_fd.h"
#include "platform/printer/printer_device.h"

/// A printer behind a character device or a FIFO, written through at every send. `fd` is open
/// for writing and non-blocking; `info` is its fstat. A terminal is switched to raw output (its
/// settings come back at close); a parallel port is told to report faults rather than retry
/// them. Throws std::system_error when the device cannot be set up so. `name` is the binding,
/// for messages; `before_wait` is told before a send waits for the device.
std::unique_ptr<PrinterDevice> open_stream_printer(UniqueFd fd, const struct stat& info,
                                                   std::string name,
                                                   std::chrono::milliseconds timeout,
                                                   PrinterWaitListener& before_wait);
