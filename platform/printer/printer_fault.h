#pragma once
#include <cstddef>
#include <cstdint>

struct WriteResult;

/// The class of a failed send, as the device reports it.
enum class PrinterFault : std::uint8_t {
  unclassified,  ///< the send failed and the device said nothing about why
  not_ready,
  out_of_paper,
  write_fault,
  unknown_unit,
  write_protected,
  sharing_violation,
  other_fault,
};

/// The class of a failed write from the errno it left; 0 (a write that took no byte and set
/// no errno) is unclassified.
PrinterFault printer_fault_from_errno(int error) noexcept;

/// What became of a send: how many bytes the device took, in order, and whether it then failed.
struct SendOutcome {
  std::size_t taken = 0;
  bool failed = false;
  PrinterFault fault = PrinterFault::unclassified;
  /// Why it failed: the system's errno, ETIMEDOUT past the time-out, 0 for no reason given.
  int error = 0;
};

/// The outcome of a send that was one write: failed when the write did not complete, in the
/// class of the errno it stopped at.
SendOutcome send_outcome(const WriteResult& result) noexcept;
