#include "console/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "console/run_failure.h"

namespace {

constexpr int k_significant_digits = 18;  // later whole digits count only for the size
constexpr int k_exponent_cap = 32767;

/// The text as the conversion reads it: a byte 0 stands behind the last byte.
class NumberCursor {
 public:
  explicit NumberCursor(std::string_view text) noexcept : text_(text) {}
  char peek() const noexcept { return at_ < text_.size() ? text_[at_] : '\0'; }
  void advance() noexcept { ++at_; }
  bool take(char c) noexcept {
    if (peek() != c) return false;
    advance();
    return true;
  }
  template <class IsBlank>
  void skip(IsBlank is_blank) noexcept {
    while (is_blank(peek())) advance();
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

/// What the number's own bytes say; the byte after it decides what is made of it.
struct NumberForm {
  double value = 0;
  bool whole32 = false;  ///< a digit, no point or exponent, and a value of 32 bits
  bool whole16 = false;  ///< whole32 and a value of 16 bits
  bool overflowing = false;
};

bool is_leading_blank(char c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }
bool is_decimal_blank(char c) noexcept { return is_leading_blank(c) || c == '\r'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

/// The digit's value in base 16, or 16 for a byte that is no digit in any base.
unsigned digit_value(char c) noexcept {
  if (is_digit(c)) return static_cast<unsigned>(c - '0');
  c = upper(c);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

/// True for "-"; passes over a sign.
bool take_sign(NumberCursor& in) noexcept {
  if (in.take('-')) return true;
  in.take('+');
  return false;
}

bool in_range(double value, double low, double high) noexcept {
  return value >= low && value <= high;
}

void set_whole(NumberForm& form, bool whole32) noexcept {
  form.whole32 = whole32 && in_range(form.value, -2147483648.0, 2147483647.0);
  form.whole16 = form.whole32 && in_range(form.value, -32768.0, 32767.0);
}

/// Reads from the byte after "&".
NumberForm read_radix(NumberCursor& in) noexcept {
  unsigned base = 8;
  if (char letter = upper(in.peek()); letter == 'H' || letter == 'O') {
    base = letter == 'H' ? 16 : 8;
    in.advance();
  }
  bool negative = take_sign(in);
  std::uint32_t magnitude = 0;
  bool digit_seen = false;
  bool fits = true;
  while (fits) {
    unsigned digit = digit_value(in.peek());
    if (digit >= base) break;
    in.advance();
    digit_seen = true;
    std::uint64_t next = std::uint64_t{magnitude} * base + digit;
    fits = next <= std::numeric_limits<std::uint32_t>::max();
    magnitude = static_cast<std::uint32_t>(next);
  }
  auto value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  NumberForm form;
  form.value = value;
  // The signed pattern must be the written number: "&H80000000" is not, "&H-80000000" is.
  set_whole(form, digit_seen && fits && magnitude <= (negative ? 0x80000000u : 0x7FFFFFFFu));
  return form;
}

/// mantissa × 10^power, worked out in long double (a 64-bit mantissa on x86).
long double scaled(std::uint64_t mantissa, std::int64_t power) noexcept {
  // Beyond these powers an 18-digit mantissa surely overflows a double or vanishes in it, and
  // within them no long double overflows.
  constexpr std::int64_t k_power_limit = 400;
  if (mantissa == 0 || power < -k_power_limit) return 0;
  if (power > k_power_limit) return std::numeric_limits<long double>::infinity();
  constexpr long double k_powers_of_ten[] = {1e1L,  1e2L,  1e4L,   1e8L,  1e16L,
                                             1e32L, 1e64L, 1e128L, 1e256L};
  long double factor = 1;
  auto rest = static_cast<std::uint64_t>(power < 0 ? -power : power);
  for (std::size_t bit = 0; rest != 0; ++bit, rest >>= 1) {
    if (rest & 1) factor *= k_powers_of_ten[bit];
  }
  auto value = static_cast<long double>(mantissa);
  return power < 0 ? value / factor : value * factor;
}

/// Reads a decimal form and the blanks after it.
NumberForm read_decimal(NumberCursor& in) noexcept {
  auto next = [&in] {
    in.skip(is_decimal_blank);
    return in.peek();
  };
  next();
  bool negative = take_sign(in);

  std::uint64_t mantissa = 0;
  int kept = 0;
  std::int64_t power = 0;  // the power of ten that the mantissa's last digit stands for
  bool digit_seen = false;
  bool point_seen = false;
  for (char c = next();; c = next()) {
    if (is_digit(c)) {
      in.advance();
      digit_seen = true;
      if (kept == 0 && c == '0') {
        if (point_seen) --power;  // the zeros of 0.001 shift the digits after them
      } else if (kept < k_significant_digits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++kept;
        if (point_seen) --power;
      } else if (!point_seen) {
        ++power;  // past the kept digits, whole digits still count for the size
      }
    } else if (c == '.' && !point_seen) {
      in.advance();
      point_seen = true;
    } else {
      if (c == '.' && !digit_seen) in.advance();
      break;
    }
  }

  bool exponent_seen = false;
  if (char letter = upper(next()); letter == 'E' || letter == 'D') {
    in.advance();
    exponent_seen = true;
    next();
    bool exponent_negative = take_sign(in);
    int exponent = 0;
    for (char c = next(); is_digit(c); c = next()) {
      exponent = std::min(exponent * 10 + (c - '0'), k_exponent_cap);
      in.advance();
    }
    power += exponent_negative ? -exponent : exponent;
  }
  in.skip(is_decimal_blank);

  long double magnitude = scaled(mantissa, power);
  constexpr double k_largest = std::numeric_limits<double>::max();
  NumberForm form;
  // Compared in long double first: converting a value beyond the double's range is undefined.
  form.overflowing = magnitude >= k_largest || static_cast<double>(magnitude) == k_largest;
  if (form.overflowing) return form;
  form.value = static_cast<double>(negative ? -magnitude : magnitude);
  set_whole(form, digit_seen && !point_seen && !exponent_seen);
  return form;
}

}  // namespace

double to_number(std::string_view text, CallSite site) {
  NumberCursor in(text);
  in.skip(is_leading_blank);
  bool radix = in.take('&');
  NumberForm form = radix ? read_radix(in) : read_decimal(in);

  char after = in.peek();
  if (radix && form.whole32 && in_range(form.value, 0, 65535) && after != '&') {
    if (form.value > 32767) form.value -= 65536;
    form.whole16 = true;
  }
  if ((after == '%' && !form.whole16) || (after == '&' && !form.whole32)) {
    throw RunFailure(Failure::type_mismatch, site);
  }
  if (form.overflowing) throw RunFailure(Failure::overflow, site);
  return form.value;
}

double round_down(double x) noexcept { return std::floor(x); }

std::int32_t to_int32(double x, CallSite site) {
  // Written so that NaN fails as well.
  if (!in_range(x, -2147483648.0, 2147483647.0)) throw RunFailure(Failure::overflow, site);
  return static_cast<std::int32_t>(x);
}
