#pragma once
#include <cstdint>

#include "platform/encoding/hex_digits.h"

/// Upper-case hexadecimal without leading zeros ("0" for zero) of the 32 bits of a whole number
/// read as unsigned: -1 gives eight F digits. Costs no allocation.
inline HexDigits hex_text(std::int32_t value) noexcept { return HexDigits(static_cast<std::uint32_t>(value)); }
