#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

/// The length of the well-formed UTF-8 sequence that `lead` starts: 2 to 4, or 0 for a byte
/// that starts none (an ASCII byte, a continuation byte, or a lead of an overlong or too
/// large form).
inline std::size_t utf8_length(std::uint8_t lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// Whether `byte` may stand at `index` (1 or more) of a sequence that `lead` starts. The second
/// byte's range also rules out overlong forms, surrogates and code points past 10FFFF.
inline bool utf8_continues(std::uint8_t lead, std::size_t index, std::uint8_t byte) noexcept {
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (index == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return byte >= low && byte <= high;
}

/// The length of the well-formed UTF-8 character that `text` (not empty) starts with: 1 for
/// an ASCII byte, 2 to 4 for a sequence, 0 when the first byte starts none.
inline std::size_t utf8_character_length(std::string_view text) noexcept {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return 1;
  const std::size_t length = utf8_length(lead);
  if (length == 0 || text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if (!utf8_continues(lead, k, static_cast<std::uint8_t>(text[k]))) return 0;
  return length;
}

/// Whether `text` is well-formed UTF-8.
inline bool is_utf8(std::string_view text) noexcept {
  while (!text.empty()) {
    const std::size_t length = utf8_character_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}
