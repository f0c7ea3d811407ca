#pragma once
#include <cstdint>
#include <exception>

#include "console/call_site.h"

/// The failure numbers this program can meet. Any other number is possible in a RunFailure and
/// is reported as "Unprintable error".
enum class Failure : std::uint8_t {
  illegal_function_call = 5,
  overflow = 6,
  type_mismatch = 13,
  out_of_string_space = 14,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  device_io_error = 57,
  input_past_end = 62,
  device_unavailable = 68,
  permission_denied = 70,
};

/// A failure that ends the run. Raised where it is met, caught once at the top of the run.
class RunFailure : public std::exception {
 public:
  RunFailure(Failure number, CallSite site) noexcept : number_(number), site_(site) {}
  Failure number() const noexcept { return number_; }
  const CallSite& site() const noexcept { return site_; }
  /// The failure's text: "Illegal function call" and so on, or "Unprintable error".
  const char* what() const noexcept override;

 private:
  Failure number_;
  CallSite site_;
};

/// The break key was read during line entry: the run ends through the break report.
struct BreakKey {};
