#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "console/answer_text.h"
#include "console/run_failure.h"

namespace {

/// The text of a failure and the step that raised it, or the number stored.
template <class Step>
std::string outcome(std::string_view step_name, Step step) {
  try {
    return step();
  } catch (const RunFailure& failure) {
    return std::string(failure.what()) + " from " + std::string(step_name);
  }
}

/// An entry converted as the settings dialogue converts it; for the interval, one less.
std::string convert_entry(std::string_view entry, bool interval) {
  std::string text(trim_trailing(entry));
  text += '&';
  double number = 0;
  std::string failure = outcome("to_number", [&] {
    number = round_down(to_number(text));
    return std::string();
  });
  if (!failure.empty()) return failure;
  if (interval) number -= 1;
  return outcome("to_int32", [&] { return std::to_string(to_int32(number)); });
}

struct EntryCase {
  std::string_view expected;
  std::string_view entry;
  bool interval = false;
};

constexpr std::string_view k_mismatch = "Type mismatch from to_number";

constexpr EntryCase k_entries[] = {
    {"40960", "40960"},
    {"40960", "&HA000"},
    {"40960", "&ha000"},
    {"40960", "&O120000"},
    {"40960", "&120000"},
    {"40960", "4 0 9 6 0"},
    {"40960", "40960&"},
    {"40960", "40960#"},
    {"65535", "&HFFFF"},
    {"65535", "&HFFFF "},
    {"65536", "&H10000"},
    {"42", "  42"},
    {"-5", "-5"},
    {"-16", "&H-10"},
    {"2147483647", "2147483647"},
    {"2147483647", "&H7FFFFFFF"},
    {"-2147483648", "-2147483648"},
    {"12", "12abc"},
    {"12", "12 x"},
    {"1", "1.5x"},
    {"1", "1.5!"},
    {"1", "&18"},
    {"-1", "-0.5x"},
    {"0", "A000"},
    {"0", "abc"},
    {"0", "&Hxyz"},
    {"0", "& H10"},
    {"0", "&9"},
    {"0", "..5"},
    {"255", "&HFF FF"},
    {"-1", "&HFFFFx"},
    {"-1", "&HFFFF%"},
    {"-32768", "&H8000x"},
    {"100", "100%"},
    {k_mismatch, "16.9"},
    {k_mismatch, "40960.9"},
    {k_mismatch, "1.5"},
    {k_mismatch, "1E3"},
    {k_mismatch, "E5"},
    {k_mismatch, "12E"},
    {k_mismatch, "-"},
    {k_mismatch, "."},
    {k_mismatch, ".."},
    {k_mismatch, "&"},
    {k_mismatch, "&H"},
    {k_mismatch, "-&H10"},
    {k_mismatch, "2147483648"},
    {k_mismatch, "99999999999"},
    {k_mismatch, "&H80000000"},
    {k_mismatch, "&HFFFFFFFF"},
    {k_mismatch, "&H123456789"},
    {k_mismatch, "100000%"},
    {k_mismatch, "1.5%"},
    {"Overflow from to_number", "1E400x"},
    {"Overflow from to_int32", "99999999999x"},
    {"Overflow from to_int32", "1E10x"},
    {"Overflow from to_int32", "-2147483648", true},
    {"-2147483648", "-2147483647", true},
    {"65535", "&H10000", true},
    {"15", "16", true},

    // The ends of the 32-bit range in every form.
    {"2147483647", "+2147483647"},
    {"2147483647", "2147483647#"},
    {"2147483647", "&h7fffffff"},
    {"2147483647", "&O17777777777"},
    {"2147483647", "&17777777777"},
    {"-2147483648", "&H-80000000"},
    {"-2147483648", "&O-20000000000"},
    {"-2147483648", "&-20000000000"},
    {"-2147483648", "-2147483648!"},
    {"-2147483648", "&H80000000x"},  // not whole32, so taken as the signed pattern
    {"-1", "&HFFFFFFFFx"},
    {k_mismatch, "-2147483649"},
    {k_mismatch, "&H-80000001"},
    {k_mismatch, "&O20000000000"},
    {k_mismatch, "&O37777777777"},
    {k_mismatch, "&O40000000000"},  // its last digit passes 32 bits
    {k_mismatch, "2147483647%"},
    {k_mismatch, "&H7FFFFFFF%"},
    {"Overflow from to_int32", "2147483648x"},
    {"Overflow from to_int32", "-2147483649x"},

    // 16 bits: radix values 0..65535 read as 16 bits unless "&" follows them.
    {"65535", "&HFFFF&"},
    {"65535", "&O177777"},
    {"65535", "65535x"},
    {"-1", "&HFFFF#"},
    {"-1", "&HFFFF!"},
    {"-1", "&O177777x"},
    {"-1", "&177777%"},
    {"-1", "&HFFFF\t"},  // only blanks are trimmed, and a radix form skips nothing
    {"32767", "&H7FFF%"},
    {"-32768", "&H8000%"},
    {"65536", "&H10000x"},
    {"65536", "&O200000#"},
    {k_mismatch, "&H10000%"},
    {"32767", "32767%"},
    {"-32768", "-32768%"},
    {k_mismatch, "32768%"},
    {k_mismatch, "-32769%"},
    {"-1", "&H-1%"},

    // Significant digits, points and blanks.
    {"40960", "000000000000000000000000040960"},
    {"1", "0.99999999999999999x"},  // 1 - 1e-17 rounds to 1 in a double
    {"0", "0.9999999999999999x"},
    {"1", "1..5"},  // a second point after a digit is not read
    {"40960", "40960\t"},
    {"-5", "- 5"},
    {"12", "1\r2"},
    {"0", "-1E-400x"},
    {k_mismatch, "1E400"},  // "&" is looked at before the overflow
    {k_mismatch, "0E5"},
};

class DialogueEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DialogueEntry, ConvertsAsTheDialogueStoresIt) {
  EXPECT_EQ(GetParam().expected, convert_entry(GetParam().entry, GetParam().interval))
      << "entry \"" << GetParam().entry << "\"";
}

INSTANTIATE_TEST_SUITE_P(Entries, DialogueEntry, ::testing::ValuesIn(k_entries));

struct NumberCase {
  double expected;
  std::string_view text;
};

// to_number alone, without the dialogue's "&".
constexpr NumberCase k_numbers[] = {
    {16.9, "16.9"},
    {1000, "1E3"},
    {1000, "1d3"},
    {1000, "1e+3"},
    {0.015, "1.5E-2"},
    {-1, "&HFFFF"},
    {-1, "&HFFFFFFFF"},
    {16, " \t\n&H10"},
    {0, "&H\t10"},
    {0, "\t\r"},
    {-7, "&O-7"},
    {0, "E5"},
    {0x23456789, "&H123456789"},    // its lowest 32 bits
    {0x23456789, "&H123456789AB"},  // the form ends with the digit that passed 32 bits
    {-0x23456789, "&H-123456789"},
    // 19 significant digits: only the first 18 count, so the value stays below the midpoint
    // 2^60 + 128 that the full number lies above.
    {1152921504606846976.0, "1152921504606847105"},
    {1152921504606846976.0, "0.1152921504606847105E19"},
    {1152921504606847232.0, "115292150460684711E1"},
    {123456789012345678.0, "123456789012345678"},
    // Near the ends of the double's range.
    {1e308, "1E308"},
    {1.797693134862315e308, "1.797693134862315E308"},
    {2.2250738585072014e-308, "2.2250738585072014E-308"},
    {4.9406564584124654e-324, "4.9E-324"},
    {0, "2E-324"},
    {0, "1E-400"},
    {0, "1E-99999"},
    {0, "0E99999"},
};

class NumberConversion : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberConversion, ReadsTheNumberAtTheStart) {
  EXPECT_EQ(GetParam().expected, to_number(GetParam().text))
      << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberConversion, ::testing::ValuesIn(k_numbers));

TEST(NumberConversion, OverflowsWhereADoubleEnds) {
  for (std::string_view text : {"1.7976931348623157E308", "1.8E308", "1E309", "-1E309", "1E99999",
                                "1E32767", "99999999999999999999E300"}) {
    EXPECT_EQ("Overflow from to_number",
              outcome("to_number", [&] { return std::to_string(to_number(text)); }))
        << "text \"" << text << "\"";
  }
}

TEST(NumberConversion, CapsTheExponentAt32767) {
  // 0.(40000 zeros)1E40000 would be 0.1 with the whole exponent.
  EXPECT_EQ(0.0, to_number("0." + std::string(40000, '0') + "1E40000"));
  EXPECT_EQ(1e-33, to_number("0." + std::string(32799, '0') + "1E32767"));
}

/// The site named by the failure that `call` raises.
template <class Call>
CallSite failure_site(Call call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure.site();
  }
  ADD_FAILURE() << "no failure";
  return CallSite();
}

TEST(NumberConversion, FailuresNameTheCallersStatement) {
  // Each pair is made on one line, so both halves name the same statement.
  for (auto [expected, named] : {std::pair{CallSite(), failure_site([] { to_number("1.5&"); })},
                                 std::pair{CallSite(), failure_site([] { to_int32(1e10); })}}) {
    EXPECT_EQ(expected.segment(), named.segment());
    EXPECT_EQ(expected.offset(), named.offset());
  }
}

TEST(RoundDown, GoesTowardMinusInfinity) {
  EXPECT_EQ(1.0, round_down(1.5));
  EXPECT_EQ(-1.0, round_down(-0.5));
  EXPECT_EQ(-1.0, round_down(-1.0));
  EXPECT_EQ(0.0, round_down(0.99));
  EXPECT_EQ(2147483647.0, round_down(2147483647.5));
  EXPECT_EQ(-2147483649.0, round_down(-2147483648.5));
}

TEST(ToInt32, StoresTheWhole32BitRangeOnly) {
  EXPECT_EQ(2147483647, to_int32(2147483647.0));
  EXPECT_EQ(-2147483647 - 1, to_int32(-2147483648.0));
  EXPECT_EQ(0, to_int32(-0.0));
  for (double x : {2147483648.0, -2147483649.0, std::numeric_limits<double>::infinity(), 1e300}) {
    EXPECT_THROW(to_int32(x), RunFailure) << x;
  }
}

}  // namespace
