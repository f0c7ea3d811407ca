#include "platform/terminal/terminfo_parameters.h"

#include <array>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

/// The operand stack of one expansion; it never fails: a full stack drops what is pushed and
/// an empty one pops 0, as a broken description must not break the program.
class Stack {
 public:
  void push(int value) noexcept {
    if (depth_ < values_.size()) values_[depth_++] = value;
  }
  int pop() noexcept { return depth_ == 0 ? 0 : values_[--depth_]; }

 private:
  std::array<int, 32> values_{};
  std::size_t depth_ = 0;
};

/// From just after a %t whose condition was false, or a %e reached after its then-part: the
/// place just after the matching %e (when `stop_at_else`) or %;, nested conditionals skipped.
std::size_t skip_branch(std::string_view text, std::size_t at, bool stop_at_else) noexcept {
  int depth = 0;
  while (at + 1 < text.size()) {
    if (text[at] != '%') {
      ++at;
      continue;
    }
    const char code = text[at + 1];
    at += 2;
    if (code == '?') {
      ++depth;
    } else if (code == ';') {
      if (depth-- == 0) return at;
    } else if (code == 'e' && depth == 0 && stop_at_else) {
      return at;
    }
  }
  return text.size();
}

/// `value` wrapped into an int, as 32-bit arithmetic wraps: a broken description must not
/// overflow.
int wrapped(std::int64_t value) noexcept { return static_cast<int>(static_cast<std::uint32_t>(value)); }

int binary(char code, int a, int b) noexcept {
  switch (code) {
    case '+': return wrapped(std::int64_t{a} + b);
    case '-': return wrapped(std::int64_t{a} - b);
    case '*': return wrapped(std::int64_t{a} * b);
    case '/': return b == 0 ? 0 : wrapped(std::int64_t{a} / b);
    case 'm': return b == 0 ? 0 : wrapped(std::int64_t{a} % b);
    case '&': return a & b;
    case '|': return a | b;
    case '^': return a ^ b;
    case '=': return a == b;
    case '>': return a > b;
    case '<': return a < b;
    case 'A': return a && b;
    case 'O': return a || b;
  }
  return 0;
}

void append_decimal(int value, std::string& out) {
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

/// The end of a printf conversion that starts at `at` (just after the %): optional flags, width
/// and precision, then d, o, x, X or s; npos when there is none. A width or precision of more
/// than two digits is none: no terminal needs one, and a huge one would take long to pad.
std::size_t conversion_end(std::string_view text, std::size_t at) noexcept {
  if (at < text.size() && text[at] == ':') ++at;
  const std::size_t start = at;
  int digits = 0;
  while (at < text.size() && std::string_view("-+# 0123456789.").find(text[at]) != std::string_view::npos) {
    digits = text[at] >= '0' && text[at] <= '9' ? digits + 1 : 0;
    if (digits > 2) return std::string_view::npos;
    ++at;
  }
  if (at >= text.size() || at - start > 16 ||
      std::string_view("doxXs").find(text[at]) == std::string_view::npos)
    return std::string_view::npos;
  return at + 1;
}

/// Appends `value` as the conversion `spec` (what stands between the % and the end) gives it.
void append_converted(std::string_view spec, int value, std::string& out) {
  if (spec.front() == ':') spec.remove_prefix(1);
  // The parameters are numbers, so %s prints one as %d does.
  const char conversion = spec.back() == 's' ? 'd' : spec.back();
  if (spec.size() == 1 && conversion == 'd') {
    append_decimal(value, out);
    return;
  }
  char format[24] = "%";
  spec.copy(format + 1, spec.size() - 1);
  format[spec.size()] = conversion;
  format[spec.size() + 1] = '\0';
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, format, value);
  if (length > 0)
    out.append(buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1));
}

int decimal_length(int value) noexcept {
  char digits[12];
  return static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

}  // namespace

void expand_capability(std::string_view text, std::initializer_list<int> parameters,
                       std::string& out) {
  std::array<int, 9> p{};
  std::size_t given = 0;
  for (int value : parameters)
    if (given < p.size()) p[given++] = value;
  std::array<int, 26> dynamic{};
  std::array<int, 26> fixed{};
  Stack stack;

  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '%' || at + 1 >= text.size()) {
      out += text[at++];
      continue;
    }
    const char code = text[at + 1];
    at += 2;
    switch (code) {
      case '%': out += '%'; break;
      case 'c': out += static_cast<char>(stack.pop()); break;
      case 'p':
        if (at < text.size() && text[at] >= '1' && text[at] <= '9') stack.push(p[text[at++] - '1']);
        break;
      case 'P':
      case 'g':
        if (at < text.size()) {
          const char name = text[at++];
          int* variable = name >= 'a' && name <= 'z'   ? &dynamic[name - 'a']
                          : name >= 'A' && name <= 'Z' ? &fixed[name - 'A']
                                                       : nullptr;
          if (variable && code == 'P') *variable = stack.pop();
          if (variable && code == 'g') stack.push(*variable);
        }
        break;
      case '\'':
        if (at + 1 < text.size()) {
          stack.push(static_cast<unsigned char>(text[at]));
          at += 2;  // the character and its closing quote
        }
        break;
      case '{': {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        at = static_cast<std::size_t>(end - text.data());
        if (error == std::errc() && at < text.size() && text[at] == '}') ++at;
        stack.push(value);
        break;
      }
      case 'l':
        // The parameters are numbers: the length of one is that of its decimal digits.
        stack.push(decimal_length(stack.pop()));
        break;
      case '!': stack.push(!stack.pop()); break;
      case '~': stack.push(~stack.pop()); break;
      case 'i':
        p[0] = wrapped(std::int64_t{p[0]} + 1);
        p[1] = wrapped(std::int64_t{p[1]} + 1);
        break;
      case '?':
      case ';': break;
      case 't':
        if (!stack.pop()) at = skip_branch(text, at, true);
        break;
      case 'e': at = skip_branch(text, at, false); break;
      default:
        if (std::string_view("+-*/m&|^=><AO").find(code) != std::string_view::npos) {
          const int b = stack.pop();
          const int a = stack.pop();
          stack.push(binary(code, a, b));
        } else if (const std::size_t end = conversion_end(text, at - 1);
                   end != std::string_view::npos) {
          append_converted(text.substr(at - 1, end - (at - 1)), stack.pop(), out);
          at = end;
        }
        break;
    }
  }
}
