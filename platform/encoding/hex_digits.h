#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

/// Whether hexadecimal digits above 9 are written A-F or a-f.
enum class LetterCase : std::uint8_t { upper, lower };

/// The hexadecimal digits of a whole number, with leading zeros up to `minimum_digits` (at most
/// 16) and none beyond: HexDigits(0) is "0", HexDigits(0xA0, 5) "000A0". Holds its own digits,
/// so making one costs no allocation; it is cheap enough to make for every byte of a dump.
class HexDigits {
 public:
  static constexpr unsigned k_most_digits = 16;

  explicit HexDigits(std::uint64_t value, unsigned minimum_digits = 1,
                     LetterCase letters = LetterCase::upper) noexcept {
    const char* const alphabet = letters == LetterCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    minimum_digits = std::min(minimum_digits, k_most_digits);
    count_ = 0;
    // Eight digits at a time, from the last, are gathered in a word and stored at once: digits
    // stored byte by byte and then read back as a word would stall the copy that follows.
    for (char* end = digits_ + k_most_digits;; end -= sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      unsigned in_word = 0;
      do {
        word |= std::uint64_t{static_cast<unsigned char>(alphabet[value & 0xF])} << shift_of(7 - in_word);
        value >>= 4;
        ++in_word;
      } while (in_word < 8 && (value != 0 || count_ + in_word < minimum_digits));
      std::memcpy(end - sizeof word, &word, sizeof word);
      count_ += in_word;
      if (value == 0 && count_ >= minimum_digits) break;
    }
  }

  std::string_view view() const noexcept { return {digits_ + k_most_digits - count_, count_}; }
  operator std::string_view() const noexcept { return view(); }

 private:
  /// Where in a word the byte at `place` (0 to 7) of its eight in memory goes.
  static constexpr unsigned shift_of(unsigned place) noexcept {
    return 8 * (std::endian::native == std::endian::little ? place : 7 - place);
  }

  char digits_[k_most_digits];
  unsigned count_;
};
