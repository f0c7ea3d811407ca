/*
 * Checks how the command line and the environment variables together become one action and its
 * settings, or a usage error. Each test is a table of readings; reading_of() runs the parser on a
 * row and flattens the result into one string, so that a single comparison covers the action, the
 * values and where each value came from.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Variables = std::map<std::string, std::string>;

/// The reading in a line: the action, then each setting that an option gave or that has a
/// value, as NAME=VALUE@SOURCE; or "error: " and the usage error.
std::string reading_of(const std::vector<std::string>& arguments, const Variables& variables = {}) {
  // Element 0 stands for the program's name, as in main(). All strings must be in place before
  // their addresses are taken below, since a later insertion could move them and leave the
  // pointers dangling.
  std::vector<std::string> argv{"cellmap"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  // Stands in for the environment: a null pointer means the variable is not set, which differs
  // from one set to an empty text.
  const auto read = read_command_line(pointers, [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
  if (const auto* error = std::get_if<UsageError>(&read)) return "error: " + error->text;
  const CommandLine& command = std::get<CommandLine>(read);
  // Indexed by the action's numeric value, so these names must keep the order of the enumerators.
  static const char* const actions[] = {"survey", "map", "list-machines", "help", "version"};
  std::string text = actions[static_cast<int>(command.action)];
  for (const auto& [label, setting] : {std::pair{"machine", &command.machine}, std::pair{"printer", &command.printer},
                                       std::pair{"timeout", &command.printer_timeout}}) {
    // An empty value is still shown when an option gave it: "--machine=" yields
    // "machine=@--machine", while a setting that neither an option nor a variable gave adds
    // nothing.
    if (!setting->value.empty() || setting->name.starts_with("--"))
      text += std::string(" ") + label + "=" + setting->value + "@" + std::string(setting->name);
  }
  return text;
}

struct Reading {
  std::vector<std::string> arguments;
  Variables variables;
  std::string expected;
};

// An option replaces its own variable only, and its value may follow "=" or be the next argument.
// Names may be shortened, and the last of repeated options wins: "--mach=pc-faulty" after
// "--machine 386-ems" gives pc-faulty. With --map, printer variables are accepted, although the
// printer options are refused.
TEST(CommandLine, OptionsStandForTheirVariablesAndOverrideThem) {
  const Variables set{{"CELLMAP_MACHINE", "xt-cga"}, {"CELLMAP_LPT1", "/dev/lp1"}, {"CELLMAP_LPT1_TIMEOUT", "5"}};
  const Reading readings[] = {
      {{}, {}, "survey"},
      {{}, set, "survey machine=xt-cga@CELLMAP_MACHINE printer=/dev/lp1@CELLMAP_LPT1 timeout=5@CELLMAP_LPT1_TIMEOUT"},
      {{"--machine=pc", "--printer", "file:paper", "--printer-timeout=0.5"},
       set,
       "survey machine=pc@--machine printer=file:paper@--printer timeout=0.5@--printer-timeout"},
      // An empty value is the default, given by the option.
      {{"--machine="}, set, "survey machine=@--machine printer=/dev/lp1@CELLMAP_LPT1 timeout=5@CELLMAP_LPT1_TIMEOUT"},
      {{"--machine", "386-ems", "--mach=pc-faulty"}, {}, "survey machine=pc-faulty@--machine"},
      {{"--printer=|lp -o raw"}, {}, "survey printer=|lp -o raw@--printer"},
      {{"--map", "--machine=xt-cga"}, {}, "map machine=xt-cga@--machine"},
      {{"--map"}, set, "map machine=xt-cga@CELLMAP_MACHINE printer=/dev/lp1@CELLMAP_LPT1 timeout=5@CELLMAP_LPT1_TIMEOUT"},
      {{"--list"}, {}, "list-machines"},
  };
  // A mismatch does not stop the loop, and the trace names the arguments of the row that failed.
  for (const Reading& reading : readings) {
    SCOPED_TRACE(::testing::PrintToString(reading.arguments));
    EXPECT_EQ(reading.expected, reading_of(reading.arguments, reading.variables));
  }
}

// Once help or version is asked for, neither the clash of --map with --list-machines nor the
// timeout "soon" is reported. In "-hV" the letters count from left to right, so help is taken.
TEST(CommandLine, HelpAndVersionWinAndTheFirstOfThemIsTaken) {
  const Reading readings[] = {
      {{"-h"}, {}, "help"},
      {{"--help"}, {}, "help"},
      {{"-V"}, {}, "version"},
      {{"--version", "--help"}, {}, "version"},
      {{"-hV"}, {}, "help"},
      {{"--map", "--list-machines", "--printer-timeout=soon", "--version"}, {}, "version"},
  };
  for (const Reading& reading : readings) {
    SCOPED_TRACE(::testing::PrintToString(reading.arguments));
    EXPECT_EQ(reading.expected, reading_of(reading.arguments));
  }
}

// An unknown option or a stray argument is an error even beside --help. "--" ends the options, so
// the "--map" after it is a plain argument. An escape character is spelled out as \x1B in the
// message, not sent raw to the terminal. "--print" fits two options and is ambiguous, whereas the
// full name "--printer" is accepted though --printer-timeout begins with it too.
TEST(CommandLine, AUsageErrorNamesWhatIsWrong) {
  const Reading readings[] = {
      {{"extra"}, {}, "error: unexpected argument 'extra'"},
      {{"--help", "extra"}, {}, "error: unexpected argument 'extra'"},
      {{"--", "--map"}, {}, "error: unexpected argument '--map'"},
      {{"a\x1B[2J"}, {}, "error: unexpected argument 'a\\x1B[2J'"},
      {{"-x"}, {}, "error: unknown option '-x'"},
      {{"-hx"}, {}, "error: unknown option '-x'"},
      {{"--bogus=1", "--help"}, {}, "error: unknown option '--bogus'"},
      {{"--print=x"}, {}, "error: option '--print' is ambiguous: --printer, --printer-timeout"},
      {{"--m"}, {}, "error: option '--m' is ambiguous: --machine, --map"},
      {{"--machine"}, {}, "error: option '--machine' needs a value"},
      {{"--printer-timeout"}, {}, "error: option '--printer-timeout' needs a value"},
      {{"--map=yes"}, {}, "error: option '--map' takes no value"},
      {{"--help=1"}, {}, "error: option '--help' takes no value"},
      {{"--map", "--list-machines"}, {}, "error: --map and --list-machines cannot be given together"},
      {{"--map", "--printer=file:paper"}, {}, "error: --printer has no meaning with --map"},
      {{"--printer-timeout=2", "--map"}, {}, "error: --printer-timeout has no meaning with --map"},
      {{"--list-machines", "--machine=pc"}, {}, "error: --machine has no meaning with --list-machines"},
  };
  for (const Reading& reading : readings) {
    SCOPED_TRACE(::testing::PrintToString(reading.arguments));
    EXPECT_EQ(reading.expected, reading_of(reading.arguments));
  }
}

}  // namespace
