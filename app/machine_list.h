#pragma once
#include <span>
#include <string>

#include "platform/machine/builtin_machines.h"

/// What --list-machines prints: a line for each machine, its name and then its `name` line,
/// which stand in a column of their own.
std::string machine_list_text(std::span<const BuiltinMachine> machines);
