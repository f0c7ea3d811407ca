// Invariants of the number conversion, on the raw input and on an entry of digits made from it:
// nothing but RunFailure escapes, a result is always finite, and an entry of decimal digits
// (with an optional sign) converts as the dialogue converts it to exactly its value when that
// fits in 32 bits, and fails with "Type mismatch" when it does not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/answer_text.h"
#include "console/number_text.h"
#include "console/run_failure.h"

namespace {

/// The value of a text made of an optional sign and one or more decimal digits, or nothing for
/// any other text; values past 32 bits come out as a larger magnitude, never wrapped.
std::optional<std::int64_t> digits_value(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (magnitude <= 4294967296) magnitude = magnitude * 10 + (c - '0');
  }
  return negative ? -magnitude : magnitude;
}

/// The number read from `text`, or the failure it raised; aborts on a non-finite result and on
/// a failure of another kind.
std::optional<double> checked_number(std::string_view text, Failure* failure = nullptr) {
  try {
    double value = to_number(text);
    if (!std::isfinite(value)) std::abort();
    return value;
  } catch (const RunFailure& raised) {
    if (raised.number() != Failure::type_mismatch && raised.number() != Failure::overflow) {
      std::abort();
    }
    if (failure) *failure = raised.number();
    return std::nullopt;
  }
}

void check(std::string_view entry) {
  checked_number(entry);

  std::string text(trim_trailing(entry));
  text += '&';
  Failure failure{};
  std::optional<double> number = checked_number(text, &failure);
  auto expected = digits_value(entry);
  if (!expected) return;
  if (*expected < INT32_MIN || *expected > INT32_MAX) {
    if (number || failure != Failure::type_mismatch) std::abort();
  } else if (!number || to_int32(round_down(*number)) != *expected) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);

  // Digit entries seldom arise from random bytes: make one of every input, its first byte
  // picking the sign and the rest the digits.
  if (size >= 2) {
    std::string digits;
    if (data[0] % 3 == 1) digits += '-';
    if (data[0] % 3 == 2) digits += '+';
    for (std::size_t i = 1; i < size && i <= 24; ++i) {
      digits += static_cast<char>('0' + data[i] % 10);
    }
    check(digits);
  }
  return 0;
}
