// The terminfo reader and the parameter interpreter on any bytes: nothing reads past its input
// or crashes, a description that is read gives capabilities, and an expansion stays within a
// bound of its string's length (the interpreter only ever goes forward).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminfo_entry.h"
#include "platform/terminal/terminfo_parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto entry = TerminfoEntry::parse(input)) (void)TerminalCapabilities::from(*entry).missing();

  // The same bytes as a capability string, with parameters made of its first bytes.
  const auto parameter = [&](std::size_t i) { return i < size ? static_cast<int>(data[i]) - 64 : 0; };
  std::string out;
  expand_capability(input, {parameter(0), parameter(1), parameter(2), parameter(3), parameter(4)}, out);
  // No piece of the string gives more than 63 bytes, and every conversion takes at least two.
  if (out.size() > 32 * size + 1) std::abort();
  return 0;
}
