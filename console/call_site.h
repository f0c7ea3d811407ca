#pragma once
#include <cstdint>
#include <source_location>

/// The program's own statement in progress, named in a failure report. Facilities take it as a
/// last parameter defaulted to std::source_location::current(), so that it records the caller's
/// statement, and hand it down to whatever they call.
class CallSite {
 public:
  // Implicit on purpose: `CallSite site = std::source_location::current()` is the idiom.
  CallSite(std::source_location where = std::source_location::current()) noexcept : where_(where) {}

  /// A 16-bit hash of the source file's name (without its folders): the same in every build.
  std::uint16_t segment() const noexcept;
  /// The statement's line number.
  std::uint16_t offset() const noexcept { return static_cast<std::uint16_t>(where_.line()); }

 private:
  std::source_location where_;
};
