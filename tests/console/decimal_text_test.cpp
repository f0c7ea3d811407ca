/*
 * Checks that decimal_text puts a blank before zero and positive numbers and a minus sign before
 * negative ones, up to both 32-bit limits.
 */
#include "console/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(DecimalText, WritesASignByteAndTheDigits) {
  EXPECT_EQ(" 0", decimal_text(0));
  EXPECT_EQ("-1", decimal_text(-1));
  EXPECT_EQ(" 7", decimal_text(7));
  EXPECT_EQ(" 40960", decimal_text(40960));
  EXPECT_EQ(" 2147483647", decimal_text(INT32_MAX));
  EXPECT_EQ("-2147483648", decimal_text(INT32_MIN));
}

}  // namespace
