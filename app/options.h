#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

/// What the command line asks the program to do.
enum class Action : std::uint8_t {
  survey,         ///< no action option: the dialogue, the sweep and the report
  map,            ///< --map: the probed memory map on standard output
  list_machines,  ///< --list-machines: the built-in machines
  help,           ///< -h, --help
  version,        ///< -V, --version
};

/// A setting's value and the name it was given by, for messages: the option's ("--machine")
/// when the command line gave one, otherwise the environment variable's. An empty value, from
/// either, means the setting's default.
struct Setting {
  std::string value;
  std::string_view name;
};

/// A command line that was taken, with each setting from its option or, failing that, from its
/// variable.
struct CommandLine {
  Action action = Action::survey;
  Setting machine;          ///< --machine, or CELLMAP_MACHINE
  Setting printer;          ///< --printer, or CELLMAP_LPT1
  Setting printer_timeout;  ///< --printer-timeout, or CELLMAP_LPT1_TIMEOUT
};

/// Why a command line cannot be taken, as standard error shows it after "cellmap: ".
struct UsageError {
  std::string text;
};

/// A variable's value, or null when it is not set: getenv, or a test's own table.
using Environment = std::function<const char*(const char* name)>;

/// Reads `argv` (the program's name first) with getopt_long. Options may come in any order and
/// a long one may be shortened to a prefix that only it has; a value follows `=` or comes as the
/// next argument. A usage error is an unknown option, a value missing or given where none is
/// taken, an argument that is no option, two actions (--map, --list-machines), or an option that
/// means nothing to the action (a printer option beside --map or --list-machines, --machine
/// beside --list-machines). With no usage error, --help or --version, whichever comes first,
/// wins, and the other options are not looked at.
std::variant<CommandLine, UsageError> read_command_line(std::span<char* const> argv,
                                                        const Environment& environment);
