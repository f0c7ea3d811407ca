#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// A line of a machine file, as an error names it.
struct MachineLine {
  std::string_view file;
  int line = 0;
};

/// A machine that cannot be had: a fault in its text, or a file it needs. The message is
/// complete ("FILE:LINE: what is wrong"); the program writes it after "cellmap: ". Bytes of it
/// that a terminal would not show, taken from a file or its name, are written as \xHH.
class MachineError : public std::runtime_error {
 public:
  /// "FILE:LINE: what".
  MachineError(MachineLine where, std::string_view what);
  /// A fault that belongs to no line, such as a machine file that cannot be read.
  explicit MachineError(const std::string& message);
};

/// A linear address as messages write it: upper-case hexadecimal, at least five digits.
std::string address_text(std::uint64_t address);

/// An inclusive range as machine files write it: "A0000-AFFFF".
std::string range_text(std::uint64_t first, std::uint64_t last);
