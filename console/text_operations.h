#pragma once
#include <cstdint>
#include <string>
#include <string_view>

/// The text without its leading blanks; only the byte 32 is a blank (a tab stays). A view into
/// `text`, empty when `text` holds nothing but blanks.
std::string_view trim_leading(std::string_view text) noexcept;

/// The text without its trailing blanks; only the byte 32 is a blank. A view into `text`.
std::string_view trim_trailing(std::string_view text) noexcept;

/// The text with "a" to "z" made "A" to "Z"; every other byte, the letters of code page 437
/// included, stays as it is.
std::string to_upper(std::string_view text);

/// A sign byte (a blank for n >= 0, "-" below) and the decimal digits of the magnitude without
/// leading zeros: 40960 gives " 40960", 0 gives " 0", -2147483648 gives "-2147483648".
std::string decimal_text(std::int32_t n);
