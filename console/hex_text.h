#pragma once
#include <cstdint>
#include <string_view>

/// Upper-case hexadecimal without leading zeros ("0" for zero) of the 32 bits of a whole number
/// read as unsigned: -1 gives eight F digits. Holds its own few bytes, so making one costs no
/// allocation.
class HexText {
 public:
  explicit HexText(std::int32_t value) noexcept {
    auto bits = static_cast<std::uint32_t>(value);
    first_ = sizeof digits_;
    do {
      digits_[--first_] = "0123456789ABCDEF"[bits & 0xF];
      bits >>= 4;
    } while (bits != 0);
  }
  std::string_view view() const noexcept { return {digits_ + first_, sizeof digits_ - first_}; }
  operator std::string_view() const noexcept { return view(); }

 private:
  char digits_[8];
  unsigned first_;
};

inline HexText hex_text(std::int32_t value) noexcept { return HexText(value); }
