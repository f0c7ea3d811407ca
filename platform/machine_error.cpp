/*
 * Puts the file and line in front of a machine error's text, and formats addresses and ranges in
 * hexadecimal.
 */
#include "platform/machine_error.h"

#include <cstdio>

MachineError::MachineError(MachineLine where, std::string_view what)
    : std::runtime_error(std::string(where.file) + ':' + std::to_string(where.line) + ": " +
                         std::string(what)) {}

MachineError::MachineError(const std::string& message) : std::runtime_error(message) {}

std::string address_text(std::uint64_t address) {
  char text[24];
  // At least five digits, more when needed: 0x400 gives 00400, 0x100000 gives 100000.
  std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(address));
  return text;
}

std::string range_text(std::uint64_t first, std::uint64_t last) {
  return address_text(first) + '-' + address_text(last);
}
