/*
 * Checks the clean-up of typed answers: trimming takes blanks but stops at a tab, and upper-casing
 * leaves bytes outside a to z alone.
 */
#include "console/answer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Trim, RemovesOnlyBlanksAndViewsTheArgument) {
  std::string_view text = "  \ta b\t  ";
  EXPECT_EQ("\ta b\t  ", trim_leading(text));
  EXPECT_EQ("  \ta b\t", trim_trailing(text));
  // Equal addresses prove that the result is a view into the argument, here two blanks further on,
  // and not a copy.
  EXPECT_EQ(text.data() + 2, trim_leading(text).data());
  EXPECT_EQ(text.data(), trim_trailing(text).data());
  for (std::string_view empty : {"", " ", "     "}) {
    EXPECT_EQ("", trim_leading(trim_trailing(empty)));
    EXPECT_EQ("", trim_trailing(empty));
    EXPECT_EQ("", trim_leading(empty));
  }
}

TEST(ToUpper, ChangesOnlyAToZ) {
  EXPECT_EQ("YES", to_upper("yes"));
  EXPECT_EQ(" YES 1\x82", to_upper(" yEs 1\x82"));
  // The loop counts in int, so the range test does not depend on whether char is signed.
  for (int byte = 0; byte < 256; ++byte) {
    auto c = static_cast<char>(byte);
    char expected = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : c;
    EXPECT_EQ(std::string(1, expected), to_upper(std::string(1, c))) << byte;
  }
}

}  // namespace
