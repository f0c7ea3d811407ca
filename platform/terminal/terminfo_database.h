#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminfo_entry.h"

/// The directories a terminal's description is looked for in, in order, as terminfo(5) gives
/// them: $TERMINFO alone when it is set; otherwise ~/.terminfo, each directory of
/// $TERMINFO_DIRS (an empty one standing for /etc/terminfo), then /etc/terminfo,
/// /lib/terminfo and /usr/share/terminfo. Each argument is the variable's value, or null when
/// it is unset.
std::vector<std::string> terminfo_directories(const char* terminfo, const char* home,
                                              const char* terminfo_dirs);

/// The description of terminal `name` from the first of `directories` that holds one, as
/// DIRECTORY/x/NAME or DIRECTORY/78/NAME (x being the name's first character, the second form
/// for file systems that ignore case). Nothing for a name that could reach outside the
/// directory ('/' in it, "." or ".."), or when no directory holds a description of that name.
std::optional<TerminfoEntry> find_terminfo_entry(std::string_view name,
                                                 const std::vector<std::string>& directories);
