#pragma once
#include <string>
#include <vector>

#include "platform/terminal/terminal_size.h"

/// What a terminal too small for the screen shows instead: "Cellmap needs 80x24; this terminal
/// is 60x20", broken between words into lines of at most `size.columns` bytes, and no more
/// lines than `size.rows`.
std::vector<std::string> size_notice_lines(TerminalSize size);
