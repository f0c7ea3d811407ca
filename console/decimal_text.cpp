/*
 * Turns a 32-bit integer into a sign byte followed by its digits.
 */
#include "console/decimal_text.h"

#include <charconv>
#include <iterator>

std::string decimal_text(std::int32_t n) {
  char text[11];  // sign and the ten digits of 2147483648
  text[0] = n < 0 ? '-' : ' ';
  auto bits = static_cast<std::uint32_t>(n);
  // Unsigned negation keeps -2147483648 defined: 0u - 2147483648 is 2147483648 again.
  auto end = std::to_chars(text + 1, std::end(text), n < 0 ? 0u - bits : bits).ptr;
  return std::string(text, end);
}
