#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

/// Appends to `out` a terminfo string capability with its parameters put in, as terminfo(5)
/// defines the % codes: %p1-%p9, %i, %d %o %x %X %c %s with printf flags, width and precision,
/// %{n} and %'c' constants, %P/%g variables, arithmetic, bit and logical operators, and
/// %? %t %e %; conditionals. Parameters past those given are 0; a pop from an empty stack gives
/// 0, and a division by 0 gives 0. Allocates only when `out` must grow.
void expand_capability(std::string_view capability, std::initializer_list<int> parameters,
                       std::string& out);
