#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/printer/printer_device.h"

/// What became of a write of several bytes.
struct WriteResult {
  std::size_t written = 0;
  bool complete = false;
  /// Why the write stopped: its errno, ETIMEDOUT past the time-out, 0 for a write that took
  /// nothing and reported nothing.
  int error = 0;
};

/// Writes every byte to a descriptor, waiting with poll while a non-blocking one takes none.
/// A byte that waits longer than `timeout` fails with ETIMEDOUT. `before_wait`, if given, is
/// told once, before the first wait. Throws only what it throws; without it, allocates nothing
/// and is async-signal-safe.
WriteResult write_with_timeout(int fd, std::span<const std::uint8_t> bytes,
                               std::chrono::milliseconds timeout,
                               PrinterWaitListener* before_wait = nullptr);
