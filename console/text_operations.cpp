/*
 * Trims blanks, upper-cases ASCII letters and formats integers, whatever the locale; the trims
 * return views into the caller's bytes, which must outlive them.
 */
#include "console/text_operations.h"

#include <charconv>
#include <iterator>

std::string_view trim_leading(std::string_view text) noexcept {
  auto first = text.find_first_not_of(' ');
  return text.substr(first == std::string_view::npos ? text.size() : first);
}

std::string_view trim_trailing(std::string_view text) noexcept {
  auto last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string to_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return upper;
}

std::string decimal_text(std::int32_t n) {
  char text[11];  // sign and the ten digits of 2147483648
  text[0] = n < 0 ? '-' : ' ';
  auto bits = static_cast<std::uint32_t>(n);
  // Negating as unsigned avoids signed overflow: for -2147483648, 0u - bits is 2147483648, whose
  // ten digits exactly fill the buffer.
  auto end = std::to_chars(text + 1, std::end(text), n < 0 ? 0u - bits : bits).ptr;
  return std::string(text, end);
}
