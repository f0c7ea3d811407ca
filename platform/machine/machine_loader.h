#pragma once
#include <string_view>

#include "platform/machine/machine.h"

/// The built-in machine that an unset or empty CELLMAP_MACHINE names.
inline constexpr std::string_view k_default_machine = "pc";

/// The machine a CELLMAP_MACHINE value names: empty (or unset) the built-in `pc`; a bare name
/// (letters, digits, '-') a built-in machine; anything else the path of a machine file, whose
/// image= and file= names are relative to its folder. Throws MachineError for a name no
/// built-in machine has (the message starts with `setting_name`, the name the value was given
/// by, and lists the machines there are), and when a machine file cannot be read, holds a
/// fault, or needs a file that cannot be had.
Machine load_machine(std::string_view setting, std::string_view setting_name = "CELLMAP_MACHINE");
