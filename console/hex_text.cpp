/*
 * Fills the buffer from its end, lowest four bits first.
 */
#include "console/hex_text.h"

HexText::HexText(std::int32_t value) noexcept {
  auto bits = static_cast<std::uint32_t>(value);
  first_ = sizeof digits_;
  // Testing after the first digit makes 0 give "0".
  do {
    digits_[--first_] = "0123456789ABCDEF"[bits & 0xF];
    bits >>= 4;
  } while (bits != 0);
}
