#pragma once
#include <string>
#include <string_view>

// The text of a typed answer, made ready to be read: blanks trimmed, letters made upper case.

/// The text without its leading blanks; only the byte 32 is a blank (a tab stays). A view into
/// `text`, empty when `text` holds nothing but blanks.
std::string_view trim_leading(std::string_view text) noexcept;

/// The text without its trailing blanks; only the byte 32 is a blank. A view into `text`.
std::string_view trim_trailing(std::string_view text) noexcept;

/// The text with "a" to "z" made "A" to "Z"; every other byte, the letters of code page 437
/// included, stays as it is.
std::string to_upper(std::string_view text);
