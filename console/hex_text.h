#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

/// Upper-case hexadecimal without leading zeros ("0" for zero) of the 32 bits of a whole number
/// read as unsigned: -1 gives eight F digits. Holds its own few bytes, so making one costs no
/// allocation.
class HexText {
 public:
  explicit HexText(std::int32_t value) noexcept {
    // The digits are gathered in one word and stored at once: eight single-byte stores read
    // back as a word would stall the copy that follows.
    auto bits = static_cast<std::uint32_t>(value);
    std::uint64_t word = 0;
    first_ = sizeof digits_;
    do {
      --first_;
      const unsigned byte_shift =
          8 * (std::endian::native == std::endian::little ? first_ : sizeof digits_ - 1 - first_);
      word |= std::uint64_t{static_cast<unsigned char>("0123456789ABCDEF"[bits & 0xF])} << byte_shift;
      bits >>= 4;
    } while (bits != 0);
    std::memcpy(digits_, &word, sizeof digits_);
  }
  std::string_view view() const noexcept { return {digits_ + first_, sizeof digits_ - first_}; }
  operator std::string_view() const noexcept { return view(); }

 private:
  char digits_[8];
  unsigned first_;
};

inline HexText hex_text(std::int32_t value) noexcept { return HexText(value); }
