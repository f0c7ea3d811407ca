/*
 * Walks the text one UTF-8 character at a time, copying what a terminal shows and escaping the
 * rest byte by byte.
 */
#include "platform/encoding/printable_text.h"

#include <cstdint>

#include "platform/encoding/hex_digits.h"
#include "platform/encoding/utf8.h"

namespace {

void append_escaped(std::string& text, std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    text += "\\x";
    text += HexDigits(byte, 2).view();
  }
}

bool is_shown(std::string_view character) {
  const auto lead = static_cast<std::uint8_t>(character[0]);
  if (character.size() == 1) return lead >= 0x20 && lead != 0x7F;
  // U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2 85 is escaped and C2 A0 kept.
  if (lead == 0xC2) return static_cast<std::uint8_t>(character[1]) >= 0xA0;
  return character != "\xEF\xBB\xBF";
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = utf8_character_length(text);
    // A malformed byte is taken alone, so the loop still advances and a good character after it
    // survives.
    const std::string_view character = text.substr(0, length == 0 ? 1 : length);
    if (length != 0 && is_shown(character))
      printable += character;
    else
      append_escaped(printable, character);
    text.remove_prefix(character.size());
  }
  return printable;
}
