#pragma once
#include <cstdint>
#include <string_view>

#include "console/call_site.h"

/// The number at the start of `text`, read as if a byte 0 followed its last byte; leading bytes
/// 32, 9 and 10 are passed over. Two forms:
/// - radix: "&H" hexadecimal, "&O" or a bare "&" octal, then an optional sign and digits, with
///   no blanks inside. The digits build a 32-bit unsigned magnitude; the value is that pattern,
///   negated for "-", read as signed ("&HFFFFFFFF" is -1). A digit that takes the magnitude
///   past 32 bits ends the form and leaves its lowest 32 bits.
/// - decimal: an optional sign, digits with at most one point, and an optional exponent ("E"
///   or "D", either case, then a sign and digits), with the bytes 32, 9, 10 and 13 skipped
///   anywhere inside and after it. Its first 18 significant digits count, its exponent is capped
///   at 32767, and it is worked out with a 64-bit mantissa and rounded to a double; a value too
///   small for a double is 0.
/// Then the byte after the form: a radix whole number 0..65535 not followed by "&" is read as
/// 16 bits ("&HFFFF" is -1); "%" asks for a whole number of 16 bits and "&" for one of 32 bits
/// (written with a digit, without point or exponent), else "Type mismatch"; anything else,
/// and all that follows, is ignored. A decimal value that reaches the largest finite double
/// raises "Overflow". Failures name `site`.
double to_number(std::string_view text, CallSite site = SourceLocation::current());

/// The largest whole number not above x: 1.5 gives 1, -0.5 gives -1.
double round_down(double x) noexcept;

/// The whole number x as a signed 32-bit integer; outside -2147483648..2147483647 it raises
/// "Overflow", naming `site`.
std::int32_t to_int32(double x, CallSite site = SourceLocation::current());
