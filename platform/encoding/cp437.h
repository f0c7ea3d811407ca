#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

/// The Unicode code point of a code-page-437 byte as the text screen shows it.
char32_t cp437_code_point(std::uint8_t byte) noexcept;

/// The UTF-8 encoding of a code-page-437 byte's glyph; never a control character.
class Cp437Glyph {
 public:
  explicit Cp437Glyph(std::uint8_t byte) noexcept;
  std::string_view view() const noexcept;

 private:
  char bytes_[3];
  unsigned char size_;
};

/// The code-page-437 byte whose glyph is the code point, or nothing when it has none.
std::optional<std::uint8_t> cp437_byte(char32_t code_point) noexcept;
