#pragma once
#include <cstdint>
#include <string>

/// A sign byte (a blank for n >= 0, "-" below) and the decimal digits of the magnitude without
/// leading zeros: 40960 gives " 40960", 0 gives " 0", -2147483648 gives "-2147483648".
std::string decimal_text(std::int32_t n);
