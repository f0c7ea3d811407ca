#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/machine/machine_description.h"

/// The most ranges a machine holds, counting each declared range once more for every mirror
/// that reaches it; it bounds the machine's tables.
inline constexpr std::size_t k_max_machine_ranges = 8192;

/// The most bytes a machine text holds, and the most a line of it holds (its line end aside).
inline constexpr std::size_t k_max_machine_text_bytes = 1 << 20;
inline constexpr std::size_t k_max_machine_line_bytes = 4096;

/// Parses and checks machine text: UTF-8 (a leading byte-order mark skipped), one declaration
/// a line, `#` starts a comment, blank lines ignored; addresses are hexadecimal linear
/// addresses, ranges inclusive. Errors name `file_name` and the line; image= and file= names
/// are looked up in `folder` when the machine is built. Throws MachineError ("FILE:LINE: what
/// is wrong") at the first fault, and for a text or a line longer than the bounds above.
MachineDescription parse_machine_text(std::string_view text, std::string_view file_name,
                                      const std::filesystem::path& folder);

/// Reads and parses the machine file at `path`; image= and file= names are looked up in its
/// folder. Throws MachineError when the file cannot be read (naming the reason), is longer
/// than k_max_machine_text_bytes, or holds a fault.
MachineDescription read_machine_file(const std::filesystem::path& path);
