/*
 * Runs printable_text() over plain, control, multi-byte and malformed input, and expects \xNN
 * escapes in place of the bytes a terminal would not show.
 */
#include "platform/encoding/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(PrintableText, EscapesWhatATerminalWouldNotShowAndKeepsTheRest) {
  // The s suffix keeps the text after an embedded NUL. In malformed input the bad bytes are
  // escaped one by one, so the bracket after a stray C3 survives.
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text, 0-9 and ~", "plain text, 0-9 and ~"},
      {"tab\there\r\n\0end"s, "tab\\x09here\\x0D\\x0A\\x00end"},
      {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
      {"caf\xC3\xA9 \xE2\x88\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x88\xA9 \xF0\x9F\x98\x80"},
      {"\xC2\x9B" "1m \xC2\xA0", "\\xC2\\x9B" "1m \xC2\xA0"},  // C1 control; no-break space stays
      {"\xEF\xBB\xBFmark", "\\xEF\\xBB\\xBFmark"},
      {"\xFF\xC3(\xE2\x88", "\\xFF\\xC3(\\xE2\\x88"},  // not UTF-8, and a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, printable_text(c.text)) << c.shown;
}

}  // namespace
