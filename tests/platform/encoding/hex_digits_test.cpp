/*
 * Checks the text HexDigits converts to, first against a table of edge cases written out by hand,
 * then against printf's output over a sweep of values, widths and both letter cases.
 */
#include "platform/encoding/hex_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// The minimum pads but never cuts: 0xA0 at 5 gives 000A0, while 0xFFFFFFFF at 1 keeps its eight
// digits. Zero shows one digit even at minimum 0, and a minimum of 99 is held to sixteen digits.
TEST(HexDigits, WritesNoLeadingZerosBeyondTheMinimum) {
  struct Case {
    std::uint64_t value;
    unsigned minimum_digits;
    LetterCase letters;
    std::string text;
  } cases[] = {
      {0, 1, LetterCase::upper, "0"},
      {0, 0, LetterCase::upper, "0"},
      {0xA000, 1, LetterCase::upper, "A000"},
      {0xA0, 5, LetterCase::upper, "000A0"},
      {0x1B, 2, LetterCase::upper, "1B"},
      {0x7, 4, LetterCase::upper, "0007"},
      {0xFFFFFFFF, 1, LetterCase::upper, "FFFFFFFF"},
      {0x100000000, 1, LetterCase::upper, "100000000"},
      {0xA0000, 8, LetterCase::lower, "000a0000"},
      {0xFFFFFFFFFFFFFFFF, 1, LetterCase::lower, "ffffffffffffffff"},
      {0x1, 99, LetterCase::upper, "0000000000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, std::string(HexDigits(c.value, c.minimum_digits, c.letters)));
}

// Every width, both cases, against the C library's digits for values around each digit count.
TEST(HexDigits, AgreesWithPrintfForEveryWidth) {
  for (unsigned bits = 0; bits <= 64; ++bits) {
    // Shifting a 64-bit value by 64 is undefined, so the last round takes all ones; its top + 1
    // then wraps to 0.
    const std::uint64_t top = bits == 64 ? ~0ull : (1ull << bits);
    // From 61 bits up the product wraps too, which does no harm as both sides format the same
    // value.
    for (const std::uint64_t value : {top - 1, top, top + 1, top * 0x9 / 0x10, top | 0xA5}) {
      for (unsigned width = 1; width <= HexDigits::k_most_digits; ++width) {
        char upper[24], lower[24];
        std::snprintf(upper, sizeof upper, "%0*llX", static_cast<int>(width), static_cast<unsigned long long>(value));
        std::snprintf(lower, sizeof lower, "%0*llx", static_cast<int>(width), static_cast<unsigned long long>(value));
        ASSERT_EQ(upper, std::string(HexDigits(value, width))) << value << " " << width;
        ASSERT_EQ(lower, std::string(HexDigits(value, width, LetterCase::lower))) << value << " " << width;
      }
    }
  }
}

}  // namespace
