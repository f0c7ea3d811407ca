// The options as scripts give them: each means what its variable means and overrides it, and a
// bad value is a usage error that names the option it came from.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

// Runs the built program through cellmap(), which passes arguments, piped answers and environment
// variables and returns the exit status with both output streams. The tests compare runs with each
// other where a setting can be given in two ways, and with exact messages where a value is bad.
// Answers are supplied even where the program should stop early, so a survey that started by
// mistake would show in its output.
const std::string k_binary = CELLMAP_BINARY;
const std::filesystem::path k_machines = std::filesystem::path(CELLMAP_SOURCE_DIR) / "machines";
const std::string k_whole_space = "0\n65535\n\nn\nn\nn\n";
// Differs from k_whole_space only in the sixth and last answer, which asks for the printout.
const std::string k_printed = "0\n65535\n\nn\nn\ny\n";

using Variables = std::map<std::string, std::string>;

ProcessResult cellmap(const std::vector<std::string>& arguments, const std::string& answers,
                      const Variables& variables = {}) {
  std::vector<std::string> argv{k_binary};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_process(argv, answers, variables);
}

// Searches from the start after each replacement, so it ends only if `from` is not empty and `to`
// does not contain it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

// One setting expressed both ways; `options` and `variables` must ask for the same thing.
// `options` must not be empty, as the test looks at its first element, and --map is recognised
// only there.
struct Equivalence {
  const char* what;
  std::vector<std::string> options;
  Variables variables;
  std::string answers;
};

TEST(Options, EachGivesWhatItsVariableGives) {
  TempFolder folder;
  const std::string paper = (folder.path() / "paper").string();
  const std::string fifo = (folder.path() / "lpt1").string();
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // With O_NONBLOCK the open returns without waiting for a writer, and the draining reads below
  // return instead of blocking. Holding the read end lets the program open the FIFO for writing,
  // while its buffer fills up during the run.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // held open, never read
  ASSERT_LE(0, reader);
  const std::string faulty = (k_machines / "pc-faulty.machine").string();
  const Equivalence cases[] = {
      {"a built-in machine", {"--machine=xt-cga"}, {{"CELLMAP_MACHINE", "xt-cga"}}, k_whole_space},
      {"a machine file", {"--machine", faulty}, {{"CELLMAP_MACHINE", faulty}}, k_whole_space},
      {"the map's machine", {"--map", "--machine=386-ems"}, {{"CELLMAP_MACHINE", "386-ems"}}, ""},
      {"a printer file", {"--printer=file:" + paper}, {{"CELLMAP_LPT1", "file:" + paper}}, k_printed},
      {"a printer that takes nothing, and its time-out",
       {"--printer", fifo, "--printer-timeout=0.2"},
       {{"CELLMAP_LPT1", fifo}, {"CELLMAP_LPT1_TIMEOUT", "0.2"}},
       "\n\n\ny\ny\ny\n"},  // dumps: more than the FIFO holds
  };
  // Each run finds the FIFO empty and the paper not yet there.
  const auto start_afresh = [&] {
    char bytes[4096];
    // Ends at 0, when no writer is left, or at -1, when the FIFO is empty but still open for
    // writing.
    while (::read(reader, bytes, sizeof bytes) > 0) {
    }
    std::filesystem::remove(paper);
  };
  for (const Equivalence& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    std::vector<std::string> arguments;
    // The variables of a case do not carry --map, so the run by variable gets it as an argument;
    // otherwise a survey would be compared with a map.
    if (c.options.front() == "--map") arguments.push_back("--map");
    const ProcessResult by_variable = cellmap(arguments, c.answers, c.variables);
    // A run that prints nothing leaves no file, which counts as empty text, so every case can use
    // the same comparison.
    const std::string printed_by_variable = std::filesystem::exists(paper) ? read_file(paper) : "";
    start_afresh();
    const ProcessResult by_option = cellmap(c.options, c.answers);
    const std::string printed_by_option = std::filesystem::exists(paper) ? read_file(paper) : "";

    EXPECT_EQ(by_variable.exit_status, by_option.exit_status);
    // Two runs that both failed before printing would otherwise pass as equal.
    EXPECT_FALSE(by_variable.out.empty());
    EXPECT_EQ(by_variable.out, by_option.out);
    EXPECT_EQ(printed_by_variable, printed_by_option);
    // Standard error names the setting as it was given.
    EXPECT_EQ(replaced(by_variable.err, "CELLMAP_LPT1_TIMEOUT", "--printer-timeout"), by_option.err);
  }
  ::close(reader);
}

TEST(Options, AnOptionOverridesItsVariable) {
  const ProcessResult xt = cellmap({}, k_whole_space, {{"CELLMAP_MACHINE", "xt-cga"}});
  const ProcessResult faulty = cellmap({}, k_whole_space, {{"CELLMAP_MACHINE", "pc-faulty"}});
  // If both machines gave the same report, the next check could not tell which of the two settings
  // had won.
  ASSERT_NE(xt.out, faulty.out);
  EXPECT_EQ(xt.out, cellmap({"--machine=xt-cga"}, k_whole_space, {{"CELLMAP_MACHINE", "pc-faulty"}}).out);
  // The variable alone would be a usage error, so exit status 0 shows that the option replaced it.
  // The comparison with a plain --map also pins pc as the machine used when none is named.
  const ProcessResult map = cellmap({"--map", "--machine=pc"}, "", {{"CELLMAP_MACHINE", "no-such"}});
  EXPECT_EQ(0, map.exit_status);
  EXPECT_EQ(cellmap({"--map"}, "").out, map.out);

  TempFolder folder;
  const std::string paper = (folder.path() / "paper").string();
  // The variable points into a folder that should not exist; text in the paper file shows that the
  // printout went where the option said.
  const ProcessResult printed =
      cellmap({"--printer=file:" + paper}, k_printed, {{"CELLMAP_LPT1", "/nonexistent/lp0"}});
  EXPECT_EQ(0, printed.exit_status);
  EXPECT_NE("", read_file(paper));
  // A bad variable that an option overrides is not looked at.
  const ProcessResult timed = cellmap({"--printer-timeout=30"}, k_whole_space, {{"CELLMAP_LPT1_TIMEOUT", "soon"}});
  EXPECT_EQ(0, timed.exit_status);
  EXPECT_EQ("", timed.err);
}

struct BadValue {
  std::vector<std::string> arguments;
  Variables variables;
  std::string err;  ///< standard error's first line
};

TEST(Options, ABadValueIsAUsageErrorThatNamesIt) {
  // The names are spelled out as the message lists them, so a new built-in machine means a change
  // here.
  const std::string machines = "; the built-in machines are 386-ems, pc, pc-faulty, xt-cga, and a path names a machine file";
  // The values come from both sources, and each message must name the one used. The "| " case also
  // sets a usable CELLMAP_LPT1: a bad option is still an error and does not fall back to the
  // variable.
  const BadValue cases[] = {
      {{"--machine=no-such"}, {}, "cellmap: --machine: no built-in machine is named 'no-such'" + machines},
      {{"--map", "--machine", "no-such"}, {}, "cellmap: --machine: no built-in machine is named 'no-such'" + machines},
      {{}, {{"CELLMAP_MACHINE", "no-such"}}, "cellmap: CELLMAP_MACHINE: no built-in machine is named 'no-such'" + machines},
      {{"--machine=./no-such.machine"}, {}, "cellmap: ./no-such.machine: cannot read the machine file: No such file or directory"},
      {{"--printer-timeout=soon"}, {}, "cellmap: --printer-timeout must be a decimal number of seconds, such as 30 or 0.5, not `soon`"},
      {{"--printer=|"}, {}, "cellmap: --printer `|` names no command after the `|`"},
      {{"--printer", "| "}, {{"CELLMAP_LPT1", "file:paper"}}, "cellmap: --printer `| ` names no command after the `|`"},
      {{"--machine"}, {}, "cellmap: option '--machine' needs a value"},
      {{"--map", "--printer=/dev/lp0"}, {}, "cellmap: --printer has no meaning with --map"},
  };
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.err);
    // Answers that would run the survey, were it started.
    const ProcessResult run = cellmap(c.arguments, k_whole_space, c.variables);
    EXPECT_EQ(2, run.exit_status);
    // Empty output shows that the run stopped before the first prompt, although answers were
    // waiting.
    EXPECT_EQ("", run.out);
    // Only the first line is compared, so further lines may follow it; without a line feed, find()
    // gives npos and the whole text is compared.
    EXPECT_EQ(c.err, run.err.substr(0, run.err.find('\n')));
  }
}

}  // namespace
