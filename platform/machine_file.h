#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/machine_description.h"

/// The most ranges a machine holds, counting each declared range once more for every mirror
/// that reaches it; it bounds the machine's tables.
inline constexpr std::size_t k_max_machine_ranges = 8192;

/// Parses and checks machine text: UTF-8, one declaration a line, `#` starts a comment, blank
/// lines ignored; addresses are hexadecimal linear addresses, ranges inclusive. Errors name
/// `file_name` and the line; image= and file= names are looked up in `folder` when the machine
/// is built. Throws MachineError ("FILE:LINE: what is wrong") at the first fault.
MachineDescription parse_machine_text(std::string_view text, std::string_view file_name,
                                      const std::filesystem::path& folder);

/// Reads and parses the machine file at `path`; image= and file= names are looked up in its
/// folder. Throws MachineError when the file cannot be read or holds a fault.
MachineDescription read_machine_file(const std::filesystem::path& path);
