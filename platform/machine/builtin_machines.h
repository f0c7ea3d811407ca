#pragma once
#include <span>
#include <string_view>

/// A machine that comes with the program: the text of machines/NAME.machine, built in.
struct BuiltinMachine {
  std::string_view name;
  std::string_view text;
};

/// The built-in machines, sorted by name.
std::span<const BuiltinMachine> builtin_machines() noexcept;
