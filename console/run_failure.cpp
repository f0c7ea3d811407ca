/*
 * Maps each failure number to a fixed message, which RunEnd::report_failure puts at the start of
 * the failure line.
 */
#include "console/run_failure.h"

const char* RunFailure::what() const noexcept {
  switch (number_) {
    case Failure::illegal_function_call: return "Illegal function call";
    case Failure::overflow: return "Overflow";
    case Failure::type_mismatch: return "Type mismatch";
    case Failure::out_of_string_space: return "Out of string space";
    case Failure::device_timeout: return "Device timeout";
    case Failure::device_fault: return "Device fault";
    case Failure::out_of_paper: return "Out of paper";
    case Failure::device_io_error: return "Device I/O error";
    case Failure::input_past_end: return "Input past end of file";
    case Failure::device_unavailable: return "Device unavailable";
    case Failure::permission_denied: return "Permission denied";
  }
  // The switch has no default, so a value without an enumerator, such as 7, drops out of it to
  // here.
  return "Unprintable error";
}
