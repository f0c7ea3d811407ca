#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/tmux_session.h"

/// The bytes of an infocmp string value: \E, ^X, \r, \n, \s, \ddd and the like interpreted.
inline std::string infocmp_value_bytes(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '^' && i + 1 < value.size()) {
      bytes += static_cast<char>(value[++i] == '?' ? 0x7F : value[i] & 0x1F);
    } else if (c == '\\' && i + 1 < value.size()) {
      const char e = value[++i];
      if (e >= '0' && e <= '7') {
        int code = 0;
        for (int digits = 0; digits < 3 && i < value.size() && value[i] >= '0' && value[i] <= '7'; ++digits)
          code = code * 8 + (value[i++] - '0');
        --i;
        bytes += static_cast<char>(code == 0 ? 0x80 : code);
      } else {
        const std::string_view from = "Eenlrtbfsa";
        const std::string_view to = "\x1b\x1b\n\n\r\t\b\f \a";
        const std::size_t at = from.find(e);
        bytes += at == std::string_view::npos ? e : to[at];
      }
    } else {
      bytes += c;
    }
  }
  return bytes;
}

/// The escape sequences and control bytes that a terminal's own terminfo description lists, as
/// `infocmp -1 -x NAME` prints it (the extended capabilities included): every string capability split into its sequences, each
/// parameter printed with %d (and the like) standing for any decimal number, each branch of a
/// conditional a form of its own. The character-set map (acsc) is no sequence and is left out.
class DescribedSequences {
 public:
  explicit DescribedSequences(const std::string& terminal) {
    const std::string source = command_output("infocmp -1 -x " + terminal + " 2>/dev/null");
    for (std::size_t start = 0, end; (end = source.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(source.data() + start, end - start);
      if (!line.starts_with('\t') || line.find('=') == std::string_view::npos) continue;
      const std::string_view name = line.substr(1, line.find('=') - 1);
      std::string_view value = line.substr(line.find('=') + 1);
      if (value.ends_with(',')) value.remove_suffix(1);
      if (name == "acsc") continue;
      for (const std::string& pattern : patterns_of(infocmp_value_bytes(value)))
        for (const std::string& sequence : split(pattern)) listed_.insert(sequence);
    }
  }

  /// Whether the description listed anything at all (infocmp ran and knew the terminal).
  bool known() const { return !listed_.empty(); }

  /// The first sequence or control byte in `bytes` that the description does not list, or an
  /// empty text when all are listed; `also` are control bytes accepted besides. Text between
  /// the sequences (UTF-8 glyphs included) is skipped.
  std::string first_unlisted(std::string_view bytes, std::string_view also = "") const {
    for (const std::string& sequence : split(std::string(bytes))) {
      if (sequence.size() == 1 && also.find(sequence[0]) != std::string_view::npos) continue;
      bool found = false;
      for (const std::string& pattern : listed_)
        if (matches(pattern, sequence)) found = true;
      if (!found) return sequence;
    }
    return "";
  }

 private:
  // In a pattern, this byte stands for a decimal number of one or more digits.
  static constexpr char k_number = '\x01';

  /// The forms a value can take, its % codes taken out: a printed number becomes k_number, a
  /// computation nothing, %% a percent sign, and a conditional each of its branches.
  static std::vector<std::string> patterns_of(const std::string& value) {
    std::size_t at = 0;
    return alternatives(value, at);
  }

  static std::vector<std::string> product(const std::vector<std::string>& heads,
                                          const std::vector<std::string>& tails) {
    std::vector<std::string> all;
    for (const std::string& head : heads)
      for (const std::string& tail : tails) all.push_back(head + tail);
    return all;
  }

  /// The forms of `value` from `at` up to the next %t, %e or %; of this level (or its end),
  /// where `at` is left.
  static std::vector<std::string> alternatives(const std::string& value, std::size_t& at) {
    std::vector<std::string> forms{""};
    while (at < value.size()) {
      if (value[at] != '%' || at + 1 >= value.size()) {
        for (std::string& form : forms) form += value[at];
        ++at;
        continue;
      }
      const char code = value[at + 1];
      if (code == 't' || code == 'e' || code == ';') return forms;
      at += 2;
      std::string piece;
      if (code == '?') {
        forms = product(forms, conditional(value, at));
      } else if (code == '%') {
        piece = "%";
      } else if (code == 'p' || code == 'P' || code == 'g') {
        ++at;
      } else if (code == '{') {
        at = value.find('}', at) + 1;
      } else if (code == '\'') {
        at += 2;
      } else if (std::string_view(":# 0123456789.doxXs").find(code) != std::string_view::npos) {
        at -= 1;
        while (at < value.size() && std::string_view("doxXsc").find(value[at]) == std::string_view::npos) ++at;
        ++at;
        piece = std::string(1, k_number);
      }
      for (std::string& form : forms) form += piece;
    }
    return forms;
  }

  /// The forms of a conditional, from just after its %? to just after its %;: each branch
  /// taken, with the conditions tested on the way to it.
  static std::vector<std::string> conditional(const std::string& value, std::size_t& at) {
    std::vector<std::string> forms;
    std::vector<std::string> tested{""};
    while (true) {
      const std::vector<std::string> part = alternatives(value, at);
      const bool is_condition = at + 1 < value.size() && value[at + 1] == 't';
      if (!is_condition) {  // the else part, or the end of one without
        const std::vector<std::string> taken = product(tested, part);
        forms.insert(forms.end(), taken.begin(), taken.end());
        at = std::min(at + 2, value.size());
        return forms;
      }
      at += 2;
      tested = product(tested, part);
      const std::vector<std::string> taken = product(tested, alternatives(value, at));
      forms.insert(forms.end(), taken.begin(), taken.end());
      if (at + 1 < value.size() && value[at + 1] == 'e') {
        at += 2;
        continue;
      }
      forms.insert(forms.end(), tested.begin(), tested.end());  // no branch taken
      at = std::min(at + 2, value.size());
      return forms;
    }
  }

  /// The escape sequences (CSI with its parameters, OSC to its end, ESC with its
  /// intermediates and final byte) and control bytes of `bytes`, in order; other text is left
  /// out.
  static std::vector<std::string> split(const std::string& bytes) {
    std::vector<std::string> sequences;
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b != 0x1B) {
        if ((b < 0x20 && b != k_number) || b == 0x7F) sequences.emplace_back(1, bytes[i]);
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      const auto at = [&](std::size_t j) { return j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0; };
      if (at(end) == '[') {
        ++end;
        while (end < bytes.size() && ((at(end) >= 0x20 && at(end) <= 0x3F) || at(end) == k_number)) ++end;
        ++end;
      } else if (at(end) == ']') {
        while (end < bytes.size() && at(end) != 0x07 && !(at(end) == 0x1B && at(end + 1) == '\\')) ++end;
        end += at(end) == 0x07 ? 1 : 2;
      } else {
        while (end < bytes.size() && at(end) >= 0x20 && at(end) <= 0x2F) ++end;
        ++end;
      }
      end = std::min(end, bytes.size());
      sequences.push_back(bytes.substr(i, end - i));
      i = end;
    }
    return sequences;
  }

  static bool matches(std::string_view pattern, std::string_view sequence) {
    if (pattern.empty()) return sequence.empty();
    if (pattern.front() != k_number)
      return !sequence.empty() && sequence.front() == pattern.front() &&
             matches(pattern.substr(1), sequence.substr(1));
    std::size_t digits = 0;
    while (digits < sequence.size() && sequence[digits] >= '0' && sequence[digits] <= '9') ++digits;
    for (std::size_t n = digits; n >= 1; --n)
      if (matches(pattern.substr(1), sequence.substr(n))) return true;
    return false;
  }

  std::set<std::string> listed_;
};
