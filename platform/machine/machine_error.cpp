/*
 * Builds the text of machine errors; both constructors end in the one that passes the message
 * through printable_text.
 */
#include "platform/machine/machine_error.h"

#include "platform/encoding/hex_digits.h"
#include "platform/encoding/printable_text.h"

// Delegates with the finished text, so that the file name is escaped along with the rest.
MachineError::MachineError(MachineLine where, std::string_view what)
    : MachineError(std::string(where.file) + ':' + std::to_string(where.line) + ": " +
                   std::string(what)) {}

MachineError::MachineError(const std::string& message)
    : std::runtime_error(printable_text(message)) {}

std::string address_text(std::uint64_t address) { return std::string(HexDigits(address, 5)); }

std::string range_text(std::uint64_t first, std::uint64_t last) {
  return address_text(first) + '-' + address_text(last);
}
