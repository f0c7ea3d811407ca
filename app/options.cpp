#include "app/options.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/encoding/printable_text.h"

namespace {

// What getopt_long gives for the options that have no letter.
enum OptionCode : int { k_machine = 256, k_printer, k_printer_timeout, k_map, k_list_machines };

constexpr option k_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"machine", required_argument, nullptr, k_machine},
    {"printer", required_argument, nullptr, k_printer},
    {"printer-timeout", required_argument, nullptr, k_printer_timeout},
    {"map", no_argument, nullptr, k_map},
    {"list-machines", no_argument, nullptr, k_list_machines},
    {nullptr, 0, nullptr, 0},
};
// Leaves the terminating entry out.
constexpr std::span<const option> k_named_options(k_options, std::size(k_options) - 1);

/// "--machine" for the option getopt_long gives as `code`; empty for a code no option has.
std::string long_name(int code) {
  const auto found = std::find_if(k_named_options.begin(), k_named_options.end(),
                                  [code](const option& o) { return o.val == code; });
  return found == k_named_options.end() ? "" : std::string("--") + found->name;
}

std::string quoted(std::string_view argument) {
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "'" + a string.
  std::string text(1, '\'');
  text += printable_text(argument);
  text += '\'';
  return text;
}

/// What is wrong with an option getopt_long did not take: `code` is the option it found, a
/// letter that no option has, or 0 for a long option it did not find in `argument`.
UsageError option_not_taken(int code, std::string_view argument) {
  if (code != 0) {
    // Only a long option that takes no value can be found and still not taken.
    const std::string name = long_name(code);
    if (!name.empty()) return {"option " + quoted(name) + " takes no value"};
    return {"unknown option " + quoted(std::string("-") + static_cast<char>(code))};
  }
  const std::string_view given = argument.substr(0, argument.find('='));
  std::string candidates;
  for (const option& o : k_named_options) {
    if (std::string_view(o.name).starts_with(given.substr(2)))
      candidates += (candidates.empty() ? "" : ", ") + std::string("--") + o.name;
  }
  if (candidates.find(',') != std::string::npos)
    return {"option " + quoted(given) + " is ambiguous: " + candidates};
  return {"unknown option " + quoted(given)};
}

UsageError meaningless(std::string_view option_name, std::string_view action) {
  return {std::string(option_name) + " has no meaning with " + std::string(action)};
}

}  // namespace

std::variant<CommandLine, UsageError> read_command_line(std::span<char* const> argv,
                                                        const Environment& environment) {
  // getopt_long moves the arguments that are no options to the end: it works on a copy.
  std::vector<char*> arguments(argv.begin(), argv.end());
  arguments.push_back(nullptr);
  const int count = static_cast<int>(argv.size());
  opterr = 0;  // the errors are this program's own
  optind = 0;  // a fresh start, also after an earlier reading
  std::optional<Action> text_option;
  bool map = false;
  bool list_machines = false;
  std::optional<std::string> machine, printer, printer_timeout;
  for (int code; (code = getopt_long(count, arguments.data(), ":hV", k_options, nullptr)) != -1;) {
    switch (code) {
      case 'h':
      case 'V':
        if (!text_option) text_option = code == 'h' ? Action::help : Action::version;
        break;
      case k_machine: machine = optarg; break;
      case k_printer: printer = optarg; break;
      case k_printer_timeout: printer_timeout = optarg; break;
      case k_map: map = true; break;
      case k_list_machines: list_machines = true; break;
      case ':': return UsageError{"option " + quoted(long_name(optopt)) + " needs a value"};
      // A long option getopt_long did not find has just been stepped over.
      default: return option_not_taken(optopt, arguments[optind - 1]);
    }
  }
  if (optind < count) return UsageError{"unexpected argument " + quoted(arguments[optind])};
  if (text_option) {
    CommandLine text_only;
    text_only.action = *text_option;
    return text_only;
  }

  if (map && list_machines) return UsageError{"--map and --list-machines cannot be given together"};
  if (map || list_machines) {
    const std::string_view action = map ? "--map" : "--list-machines";
    if (printer) return meaningless("--printer", action);
    if (printer_timeout) return meaningless("--printer-timeout", action);
    if (list_machines && machine) return meaningless("--machine", action);
  }
  // Each option stands for its variable, which gives the value when the option does not.
  const auto setting = [&environment](const std::optional<std::string>& option, std::string_view option_name,
                                      const char* variable) {
    if (option) return Setting{*option, option_name};
    const char* value = environment(variable);
    return Setting{value ? value : "", variable};
  };
  return CommandLine{
      .action = map ? Action::map : list_machines ? Action::list_machines : Action::survey,
      .machine = setting(machine, "--machine", "CELLMAP_MACHINE"),
      .printer = setting(printer, "--printer", "CELLMAP_LPT1"),
      .printer_timeout = setting(printer_timeout, "--printer-timeout", "CELLMAP_LPT1_TIMEOUT"),
  };
}
