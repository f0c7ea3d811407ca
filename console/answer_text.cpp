#include "console/answer_text.h"

std::string_view trim_leading(std::string_view text) noexcept {
  auto first = text.find_first_not_of(' ');
  // For nothing but blanks, npos itself would make substr throw, which noexcept turns into
  // termination; size() gives an empty view.
  return text.substr(first == std::string_view::npos ? text.size() : first);
}

std::string_view trim_trailing(std::string_view text) noexcept {
  auto last = text.find_last_not_of(' ');
  // An index becomes a length: "AB " has last 1 and keeps 2.
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

std::string to_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return upper;
}
