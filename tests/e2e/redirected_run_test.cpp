// The program as scripts use it: answers piped in, the report read from standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

// Runs the cellmap binary as a child process with its answers piped in, then checks exit status,
// standard output, standard error and what reached the printer. Most tests go through cellmap(),
// which feeds one answer per line for the six prompts: start, end, interval, RAM dump, ROM dump,
// printout. report_of() then cuts the dialogue and status lines away, so that the report can be
// compared alone or with the printed copy. CELLMAP_LPT1 chooses the printer, and each test points
// it at a fresh temporary folder, a command or a failing device. Parameterized suites hold the
// cases that differ only in input and expected failure.
const std::string k_binary = CELLMAP_BINARY;
// Six empty answers, one for each prompt; an empty answer takes the prompt's default.
const std::string k_defaults = "\n\n\n\n\n\n";

ProcessResult cellmap(const std::string& input, const std::map<std::string, std::string>& environment = {}) {
  return run_process({k_binary}, input, environment);
}

// The search resumes one character after each hit, so overlapping occurrences count separately.
std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// The report: what follows the last prompt's line end, without the status lines.
std::string report_of(const std::string& out) {
  // If the printout prompt was never reached, find gives npos and substr throws std::out_of_range,
  // which fails the test. Use this only on runs that got through the dialogue.
  std::string report = out.substr(out.find("Generate Printout (Y/N): "));
  report = report.substr(report.find("\r\n") + 2);
  // A status line is 20 characters: "Testing segment " is 16 and the segment's four hex digits
  // follow. Line ends are left in place.
  for (std::size_t at; (at = report.find("Testing segment ")) != std::string::npos;) report.erase(at, 20);
  return report;
}

TEST(RedirectedRun, DefaultsGiveTheBannerGuidanceStatusLinesAndReport) {
  ProcessResult run = cellmap(k_defaults);
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(0u, run.out.find("Cellmap V1.0\r\n"));
  EXPECT_NE(std::string::npos,
            run.out.find("\r\n\r\nCellmap will test any length of conventional memory and produce a listing of\r\n"
                         "usable RAM.  The output is a list of ranges in memory that are able to store\r\n"));
  EXPECT_NE(std::string::npos,
            run.out.find("segment intervals can range from 1 to 65536 bytes (&H1 to &H10000 in HEX).\r\n"
                         "You may specify values in decimal, HEX (&H\xEF), or octal (&\xEF).\r\n\r\n\r\n"
                         "Beginning segment (0-65535, def=40960): \r\n"));
  // The defaults cover segments 40960 to 65535, which is 24576 segments. In steps of 16 that makes
  // 24576 / 16 = 1536 tests, the first at A000 and the last at FFF0.
  EXPECT_EQ(1536u, count(run.out, "Testing segment "));
  EXPECT_NE(std::string::npos, run.out.find("Testing segment A000"));
  EXPECT_NE(std::string::npos, run.out.find("Testing segment FFF0\r\n"));
  // The stream's column counts the status lines too, so its zones fall where that column says.
  std::string report = report_of(run.out);
  EXPECT_EQ(0u, report.find("A000:0   -B000:0   "));
  EXPECT_NE(std::string::npos, report.find("B800:0   -C000:0   "));
  // The last CR LF must be the final two characters, so nothing follows the report's closing line
  // end.
  EXPECT_EQ(report.size() - 2, report.rfind("\r\n"));
}

// Nothing is drawn on a terminal, so none needs to be described.
TEST(RedirectedRun, NeedsNoTerminalDescription) {
  // One run without a TERM override is the reference; each run below must match it byte for byte.
  const std::string out = cellmap(k_defaults).out;
  for (const char* term : {"", "dumb", "no-such-terminal"}) {
    const ProcessResult run = cellmap(k_defaults, {{"TERM", term}});
    EXPECT_EQ(0, run.exit_status) << term;
    EXPECT_EQ("", run.err) << term;
    EXPECT_EQ(out, run.out) << term;
  }
}

TEST(RedirectedRun, CarriageReturnsAndLineFeedsEndAnswersAlike) {
  EXPECT_EQ(cellmap(k_defaults).out, cellmap("\r\r\r\r\r\r").out);
  EXPECT_EQ(cellmap(k_defaults).out, cellmap("\r\n\r\n\r\n\r\n\r\n\r\n").out);
}

TEST(RedirectedRun, RamDumpShowsEveryByteOfTheBlock) {
  // Start and end are the same segment, so one block is tested; the first y asks for the RAM dump,
  // and the ROM dump and printout are declined.
  ProcessResult run = cellmap("&HA000\n&HA000\n\ny\nn\nn\n");
  EXPECT_EQ(0, run.exit_status);
  std::string report = report_of(run.out);
  EXPECT_EQ(0u, report.find("A000:0   - START RAM BLOCK\r\n\r\n"));
  // One step of 16 segments of 16 bytes is a 256-byte block, and each of its bytes appears in the
  // dump as the single character \xFA.
  EXPECT_EQ(256u, count(report, "\xFA"));
}

TEST(RedirectedRun, AnEndBelowTheStartTestsNothing) {
  // With no segment to test, the run still succeeds and the report shrinks to its closing line
  // end.
  ProcessResult run = cellmap("50000\n40000\n\n\n\n\n");
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ(0u, count(run.out, "Testing segment"));
  EXPECT_EQ("\r\n", report_of(run.out));
}

// An input that ends the run early, with the exit status and message text it must produce.
struct FailureCase {
  const char* input;
  int status;
  const char* text;
};

class RedirectedFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RedirectedFailure, EndsTheRunWithTheReportLineAndTheFailuresStatus) {
  ProcessResult run = cellmap(GetParam().input);
  EXPECT_EQ(GetParam().status, run.exit_status);
  // The leading CR LF is part of the match: the failure must start on a line of its own, not
  // behind the prompt.
  std::string line = std::string("\r\n") + GetParam().text + " in module CELLMAP  at address ";
  std::size_t at = run.out.find(line);
  // Shows at most the last 300 characters on failure; the size check keeps the subtraction from
  // wrapping on short output.
  ASSERT_NE(std::string::npos, at) << run.out.substr(run.out.size() > 300 ? run.out.size() - 300 : 0);
  EXPECT_EQ(at + line.size() + 9 + 2, run.out.size());  // the site, CR LF, and nothing after
  // The key prompt belongs to terminal runs; with piped input the program must end without asking.
  EXPECT_EQ(0u, count(run.out, "Hit any key"));
}

// 16.9 is refused at the third prompt, the interval. 1E400x reports the overflow although a stray
// letter follows the number. The last two run out of input: one before the third answer, the other
// inside the first, because 40960 has no line end.
INSTANTIATE_TEST_SUITE_P(Entries, RedirectedFailure,
                         ::testing::Values(FailureCase{"\n\n16.9\n", 13, "Type mismatch"},
                                           FailureCase{"1E400x\n", 6, "Overflow"},
                                           FailureCase{"\n\n", 62, "Input past end of file"},
                                           FailureCase{"40960", 62, "Input past end of file"}));

TEST(RedirectedRun, BreakByteWritesTheBytesTypedSoFarThenBreak) {
  ProcessResult run = cellmap("12\x03");
  // 130 is 128 + 2, the shell's convention for a run ended by SIGINT, although here the break
  // arrives as byte 3 in the input.
  EXPECT_EQ(130, run.exit_status);
  std::string tail = "Beginning segment (0-65535, def=40960): 12*Break*";
  // Must stop the test here: with shorter output the subtraction below would wrap around.
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(tail, run.out.substr(run.out.size() - tail.size()));
}

TEST(RedirectedRun, PrintoutToAFileHoldsTheReportWithoutTheStatusLine) {
  TempFolder folder;
  const std::string paper = (folder.path() / "paper").string();
  ProcessResult run = cellmap("&HA000\n&HA000\n\ny\nn\ny\n", {{"CELLMAP_LPT1", "file:" + paper}});
  EXPECT_EQ(0, run.exit_status);
  std::string printed = read_file(paper);
  EXPECT_EQ(0u, printed.find("A000:0   - START RAM BLOCK\r\n\r\n"));
  EXPECT_EQ(0u, count(printed, "Testing"));
  EXPECT_EQ(0u, count(printed, "\f"));
  // Every full line of twenty dumped bytes is followed by the printer's own line end.
  std::size_t full_lines = 0;
  // Visits each LF and measures the line it ends: start is the character after the previous LF, or
  // 0 for the first line, and at - 1 is the CR, which is not counted.
  for (std::size_t at = printed.find('\n'); at != std::string::npos; at = printed.find('\n', at + 1)) {
    std::size_t start = printed.rfind('\n', at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    // Twenty dumped bytes fill 80 columns, four columns to a byte.
    if (at - 1 - start == 80) ++full_lines;
  }
  // 256 / 20 gives 12 full lines; the remaining 16 bytes make a shorter line that is not counted.
  EXPECT_EQ(256u / 20, full_lines);
  EXPECT_EQ(printed.size() - 2, printed.rfind("\r\n"));  // it ends with the closing line end
  struct stat info {};
  ASSERT_EQ(0, stat(paper.c_str(), &info));
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(0644u, info.st_mode & 0777);
}

TEST(RedirectedRun, PrintoutIsAppendedToAFileThatExists) {
  TempFolder folder;
  const std::string paper = (folder.path() / "paper").string();
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the program opens it.
  std::ofstream(paper) << "kept\n";
  cellmap("\n\n\n\n\ny\n", {{"CELLMAP_LPT1", paper}});
  EXPECT_EQ(0u, read_file(paper).find("kept\nA000:0   -B000:0   "));
}

TEST(RedirectedRun, PrintoutThroughACommandReachesItsInput) {
  TempFolder folder;
  const std::string paper = (folder.path() / "spooled").string();
  ProcessResult run = cellmap("\n\n\n\n\ny\n", {{"CELLMAP_LPT1", "|cat > " + paper}});
  EXPECT_EQ(0, run.exit_status);
  // On paper no status lines shift the columns: each range takes 19 characters and 9 blanks, so
  // the next one starts at column 28.
  EXPECT_EQ("A000:0   -B000:0   " + std::string(9, ' ') + "B800:0   -C000:0   " + std::string(9, ' ') + "\r\n",
            read_file(paper));
}

// The printer setting and the reason expected on standard error.
class FailingPrintCommand : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(FailingPrintCommand, FailsTheRunWithDeviceIOErrorAndSaysWhy) {
  ProcessResult run = cellmap("\n\n\n\n\ny\n", {{"CELLMAP_LPT1", GetParam().first}});
  // Whether a command that fails early also fails a send of the run is a race; the status is
  // Device I/O error either way.
  EXPECT_EQ(57, run.exit_status);
  // The message quotes the command without the leading bar, hence the + 1.
  EXPECT_NE(std::string::npos,
            run.err.find(std::string("cellmap: printer command `") + (GetParam().first + 1) + "` " + GetParam().second + "\n"))
      << run.err;
}

// The three ways a command can fail: its own exit code, cat's status 1 when /dev/full refuses the
// write, and a shell that kills itself after reading all its input.
INSTANTIATE_TEST_SUITE_P(Commands, FailingPrintCommand,
                         ::testing::Values(std::pair{"|cat >/dev/null; exit 3", "exited with status 3"},
                                           std::pair{"|cat >/dev/full", "exited with status 1"},
                                           std::pair{"|cat >/dev/null; kill -9 $$", "was killed by signal 9"}));

struct StuckCommandCase {
  const char* answers;
  int status;
};

class StuckPrinterCommand : public ::testing::TestWithParam<StuckCommandCase> {};

// A command that never reads: a large printout times out, a small one fits in the pipe and the
// command has not finished when the run ends. Either way the run ends with Device timeout, and
// the command with it.
TEST_P(StuckPrinterCommand, IsEndedWithTheRunAndLeavesNoProcess) {
  TempFolder folder;
  const std::string pids = (folder.path() / "pids").string();
  // exec replaces the shell with sleep under the same process id, so the id written to the file is
  // that of the command that hangs.
  ProcessResult run = cellmap(GetParam().answers, {{"CELLMAP_LPT1", "|echo $$ > " + pids + "; exec sleep 1000"},
                                                   {"CELLMAP_LPT1_TIMEOUT", "2"}});
  EXPECT_EQ(GetParam().status, run.exit_status);
  EXPECT_NE(std::string::npos, run.err.find("did not finish after the end of its input and was ended")) << run.err;
  const std::vector<pid_t> started = pids_written(pids, 1);
  // Stops the test before started[0] is read from an empty list.
  ASSERT_EQ(1u, started.size());
  EXPECT_TRUE(process_ends(started[0]));
}

// The first case prints just the ranges, which fit in the pipe; the second asks for both dumps and
// overfills it. Both must end with status 24.
INSTANTIATE_TEST_SUITE_P(Printouts, StuckPrinterCommand,
                         ::testing::Values(StuckCommandCase{"\n\n\n\n\ny\n", 24},
                                           StuckCommandCase{"\n\n\ny\ny\ny\n", 24}));

struct PrinterFaultCase {
  const char* device;
  int status;
  const char* text;
  const char* reason;  ///< what standard error says after "cellmap: printer DEVICE: "
};

class PrinterFault : public ::testing::TestWithParam<PrinterFaultCase> {};

// The printer is first needed when the first block start is printed, so the failure must come
// right after the first status line and that one screen item.
TEST_P(PrinterFault, EndsTheRunAfterTheScreenCopyOfTheStatementAndSaysWhy) {
  ProcessResult run = cellmap("\n\n\n\n\ny\n", {{"CELLMAP_LPT1", GetParam().device}});
  EXPECT_EQ(GetParam().status, run.exit_status);
  // The screen copy of the failing statement is already out: the block start.
  std::string line = std::string("A000:0   -\r\n") + GetParam().text + " in module CELLMAP  at address ";
  EXPECT_NE(std::string::npos, run.out.find("Testing segment A000" + line)) << run.out.substr(run.out.size() - 200);
  EXPECT_EQ(std::string("cellmap: printer ") + GetParam().device + ": " + GetParam().reason + "\n", run.err);
}

// The first three cannot be opened for writing and give status 68. /dev/full opens but refuses the
// bytes, which gives 27.
INSTANTIATE_TEST_SUITE_P(
    Devices, PrinterFault,
    ::testing::Values(PrinterFaultCase{"/nonexistent/lp0", 68, "Device unavailable", "No such file or directory"},
                      PrinterFaultCase{"file:/nonexistent/paper", 68, "Device unavailable", "No such file or directory"},
                      PrinterFaultCase{"/", 68, "Device unavailable", "Is a directory"},
                      PrinterFaultCase{"/dev/full", 27, "Out of paper", "No space left on device"}));

TEST(RedirectedRun, AFifoThatIsNeverReadTimesOutAndSaysSo) {
  TempFolder folder;
  const std::string fifo = (folder.path() / "lpt1").string();
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // O_NONBLOCK lets this open return although no writer exists yet. Holding the reader open lets
  // the program open the fifo and fill it, instead of failing for want of a reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // held open, never read
  ASSERT_LE(0, reader);
  // Both dumps are requested so that the printout exceeds what the fifo can hold; a small one
  // would be taken whole and never time out.
  ProcessResult run = cellmap("\n\n\ny\ny\ny\n", {{"CELLMAP_LPT1", fifo}, {"CELLMAP_LPT1_TIMEOUT", "1"}});
  ::close(reader);
  EXPECT_EQ(24, run.exit_status);
  EXPECT_NE(std::string::npos, run.out.find("\r\nDevice timeout in module CELLMAP  at address "));
  EXPECT_EQ("cellmap: printer " + fifo + ": took no byte for 1 second (CELLMAP_LPT1_TIMEOUT)\n", run.err);
}

/// The text without its line ends: the printer ends a full line by itself, the stream does not.
std::string without_line_ends(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
  return text;
}

TEST(RedirectedRun, TerminationSignalLeavesStandardOutputHoldingAllThePrinterGot) {
  TempFolder folder;
  const std::string paper = (folder.path() / "paper").string();
  // Process rather than cellmap(), because the test must act while the program is still running
  // and its output unread.
  Process run({k_binary}, {{"CELLMAP_LPT1", "file:" + paper}});
  run.send("0\n65535\n31\ny\ny\ny\n");  // megabytes of dumps, on the screen and on paper
  // Standard output is not read yet: the signal comes while the run waits for its full pipe,
  // with the printer's bytes and the rest of the screen's gathered.
  ASSERT_TRUE(eventually([&] { return sleeps_in_poll(run.pid()); }));
  ASSERT_EQ(0, kill(run.pid(), SIGTERM));
  const ProcessResult result = run.finish();
  EXPECT_EQ(128 + SIGTERM, result.exit_status);
  const std::string printed = without_line_ends(read_file(paper));
  // Status lines go to the screen alone, so they are removed before the two copies are compared.
  const std::string shown = without_line_ends(report_of(result.out));
  ASSERT_FALSE(printed.empty());
  ASSERT_GE(shown.size(), printed.size());
  // Standard output may run ahead of the paper but must not lack anything printed: the paper's
  // text has to be a prefix of the screen's.
  EXPECT_EQ(printed, shown.substr(0, printed.size()));
}

TEST(RedirectedRun, NoPrintoutNeverTouchesThePrinter) {
  // The same device ends a run with status 68 once a printout is asked for, so status 0 shows it
  // was not opened.
  ProcessResult run = cellmap(k_defaults, {{"CELLMAP_LPT1", "/nonexistent/lp0"}});
  EXPECT_EQ(0, run.exit_status);
}

// out_start and err_start are compared with the beginning of each stream, not with the whole of
// it.
struct ArgumentCase {
  std::vector<std::string> arguments;
  int status;
  const char* out_start;
  const char* err_start;
};

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, HelpAndVersionWinAndAnUnknownArgumentIsAUsageError) {
  std::vector<std::string> argv{k_binary};
  argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  ProcessResult run = run_process(argv, "");
  EXPECT_EQ(GetParam().status, run.exit_status);
  EXPECT_EQ(0u, run.out.find(GetParam().out_start));
  EXPECT_EQ(0u, run.err.find(GetParam().err_start)) << run.err;
  // A usage error also prints the usage text to standard error, on a line after the message.
  if (GetParam().status == 2) {
    EXPECT_NE(std::string::npos, run.err.find("\nusage: cellmap"));
  }
}

// Help wins over version and over a machine name that does not exist, but an unexpected argument
// beats help whether it comes before or after it.
INSTANTIATE_TEST_SUITE_P(
    Options, Arguments,
    ::testing::Values(ArgumentCase{{"--version"}, 0, "Cellmap V1.0\n", ""},
                      ArgumentCase{{"-V"}, 0, "Cellmap V1.0\n", ""},
                      ArgumentCase{{"--help"}, 0, "usage: cellmap", ""},
                      ArgumentCase{{"-h", "--map", "--machine=no-such"}, 0, "usage: cellmap", ""},
                      ArgumentCase{{"--help", "--version"}, 0, "usage: cellmap", ""},
                      ArgumentCase{{"-x"}, 2, "", "cellmap: unknown option '-x'\n"},
                      ArgumentCase{{"--help", "extra"}, 2, "", "cellmap: unexpected argument 'extra'\n"},
                      ArgumentCase{{"extra", "--help"}, 2, "", "cellmap: unexpected argument 'extra'\n"}));

TEST(RedirectedRun, TextOptionsAndTheMapFailWhenStandardOutputCannotBeWritten) {
  for (const char* option : {"--help", "--version", "--list-machines", "--map"}) {
    for (const char* redirection : {">/dev/full", ">&-"}) {
      SCOPED_TRACE(std::string(option) + " " + redirection);
      // The word after the script becomes $0, so the binary's path reaches exec without being
      // parsed as shell text. With exec, the status seen is the program's own. The form >&- starts
      // it with standard output closed.
      ProcessResult run = run_process({"/bin/sh", "-c", std::string("exec \"$0\" ") + option + " " + redirection, k_binary}, "");
      EXPECT_EQ(1, run.exit_status);
      EXPECT_EQ(0u, run.err.find("cellmap: standard output: ")) << run.err;
    }
  }
}

TEST(RedirectedRun, HelpFitsOnOneScreen) {
  ProcessResult run = run_process({k_binary, "--help"}, "");
  EXPECT_LE(count(run.out, "\n"), 23u);
  // end - start is the line's length without its LF.
  for (std::size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u);
}

// The environment variable and a value it must refuse; the message has to name the variable.
class BadSetting : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

// Empty standard output shows that settings are checked before even the banner is written.
TEST_P(BadSetting, StopsTheRunBeforeTheScreenIsTouched) {
  ProcessResult run = cellmap(k_defaults, {{GetParam().first, GetParam().second}});
  EXPECT_EQ(2, run.exit_status);
  EXPECT_EQ("", run.out);
  EXPECT_EQ(0u, run.err.find("cellmap: ")) << run.err;
  EXPECT_NE(std::string::npos, run.err.find(GetParam().first)) << run.err;
}

// A time-out that is not a number, and a bar followed by nothing or only blanks, which names no
// command to run.
INSTANTIATE_TEST_SUITE_P(Settings, BadSetting,
                         ::testing::Values(std::pair{"CELLMAP_LPT1_TIMEOUT", "soon"},
                                           std::pair{"CELLMAP_LPT1", "|"},
                                           std::pair{"CELLMAP_LPT1", "|  \t "}));

TEST(RedirectedRun, AnEmptyPrinterSettingIsTheDefault) {
  const std::string printout = "\n\n\n\n\ny\n";
  ProcessResult unset = cellmap(printout);
  ProcessResult empty = cellmap(printout, {{"CELLMAP_LPT1", ""}});
  EXPECT_EQ(unset.exit_status, empty.exit_status);
  EXPECT_EQ(unset.out, empty.out);
  EXPECT_EQ(unset.err, empty.err);
  // The exact failure is known only where /dev/lp0 does not exist; elsewhere the two runs are just
  // compared with each other.
  if (!std::filesystem::exists("/dev/lp0")) {
    EXPECT_EQ(68, empty.exit_status);
    EXPECT_EQ("cellmap: printer /dev/lp0: No such file or directory\n", empty.err);
  }
}

}  // namespace
