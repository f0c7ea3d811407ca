#include "platform/machine/machine_error.h"

#include <cstdio>

#include "platform/encoding/printable_text.h"

MachineError::MachineError(MachineLine where, std::string_view what)
    : MachineError(std::string(where.file) + ':' + std::to_string(where.line) + ": " +
                   std::string(what)) {}

MachineError::MachineError(const std::string& message)
    : std::runtime_error(printable_text(message)) {}

std::string address_text(std::uint64_t address) {
  char text[24];
  std::snprintf(text, sizeof text, "%05llX", static_cast<unsigned long long>(address));
  return text;
}

std::string range_text(std::uint64_t first, std::uint64_t last) {
  return address_text(first) + '-' + address_text(last);
}
