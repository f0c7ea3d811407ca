#pragma once
#include <cstdint>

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
