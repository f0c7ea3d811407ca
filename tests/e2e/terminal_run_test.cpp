// The program as a person uses it: in a tmux pane (80x25 unless a test says otherwise, TERM
// the pane's own "screen" unless a test sets it), keys typed, the screen read back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/described_sequences.h"
#include "support/process_runner.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;
const std::string k_first_prompt = "Beginning segment (0-65535, def=40960):";
const std::string k_end_mark = "(the shell goes on)";

/// A pane that runs the program and then, without writing to the screen, keeps its exit status
/// and the terminal's settings in files, so that the screen stays as the program left it.
class TerminalRun : public ::testing::Test {
 protected:
  /// Runs the program with `environment` (assignments, or "env -u NAME") in a pane of
  /// `columns` x `rows`; `after` is a shell command run once it has ended. With `recorded`, the
  /// program waits until the pane's bytes are recorded (recording()).
  void launch(const std::string& environment, int columns, int rows, const std::string& after = "",
              bool recorded = false) {
    const std::string folder = folder_.path().string();
    session_.reset();
    for (const char* name : {"stderr", "status", "stty", "recording"}) std::filesystem::remove(folder_.path() / name);
    session_ = std::make_unique<TmuxSession>(
        (recorded ? "tmux wait-for recording; " : "") + environment + " " + k_binary + " 2> " +
            folder + "/stderr; echo $? > " + folder + "/status; " + (after.empty() ? "" : after + "; ") +
            "stty -a > " + folder + "/stty; " + (recorded ? "printf '" + k_end_mark + "'; " : "") + "sleep 60",
        columns, rows);
    if (recorded) {
      pane().run("pipe-pane -t t -o 'cat >> " + folder + "/recording'");
      pane().run("wait-for -S recording");
    }
  }
  /// Runs the program in an 80-column pane of `rows` rows and waits for its first prompt.
  void start(const std::string& environment = "", int rows = 25, const std::string& after = "") {
    launch(environment, 80, rows, after);
    ASSERT_TRUE(session_->wait_for(k_first_prompt)) << session_->screen();
  }
  TmuxSession& pane() { return *session_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::string file(const std::string& name) const { return read_file(folder_.path() / name); }
  /// Every byte the program wrote to the pane: what the pane received up to the mark that the
  /// shell prints after the program's end.
  std::string recording() const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string bytes;
    while ((bytes = file("recording")).find(k_end_mark) == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (bytes.find(k_end_mark) == std::string::npos) ADD_FAILURE() << "the shell never went on: " << bytes;
    return bytes.substr(0, bytes.find(k_end_mark));
  }

  /// Sends keys one call at a time, then waits until the screen shows `then`.
  void answer(const std::vector<std::string>& keys, const std::string& then) {
    pane().keys(keys);
    ASSERT_TRUE(pane().wait_for(then)) << pane().screen();
  }
  /// Enter at each prompt, up to the printout question, which is left to the test.
  void take_defaults_up_to_the_printout() {
    for (const char* prompt : {"Ending segment", "Segment Interval", "Display data in RAM",
                               "Display data in ROM", "Generate Printout"})
      answer({"Enter"}, prompt);
  }
  /// Waits until the program reads the keyboard again: the key prompt drops keys typed during
  /// its pause, so a key for it is sent only once it waits.
  void wait_until_reading_keys() {
    std::string pid = command_output("pgrep -P " + std::to_string(pane().pid()) + " cellmap");
    pid = pid.substr(0, pid.find('\n'));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (read_file("/proc/" + pid + "/wchan").find("poll") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  /// Waits for the program's end; checks its status and that the terminal is itself again.
  void expect_ended_sane(int status) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_file(folder_.path() / "stty").empty() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::to_string(status) + "\n", read_file(folder_.path() / "status")) << pane().screen();
    // Appended, not " " + read_file(...): g++ 12 warns falsely (-Wrestrict) on that.
    std::string settings = " ";
    settings += read_file(folder_.path() / "stty");
    for (char& c : settings)
      if (c == '\n' || c == ';') c = ' ';
    EXPECT_NE(std::string::npos, settings.find(" icanon ")) << settings;
    EXPECT_NE(std::string::npos, settings.find(" echo ")) << settings;
    EXPECT_EQ('1', pane().cursor().back());  // the cursor is shown again
  }

 private:
  TempFolder folder_{"cellmap-tmux"};
  std::unique_ptr<TmuxSession> session_;  // ended before the folder is removed
};

TEST_F(TerminalRun, FirstPromptStandsOnRow24AfterTheIntroduction) {
  start();
  EXPECT_EQ("Cellmap V1.0", pane().row(1));
  EXPECT_EQ(k_first_prompt, pane().row(24));
  EXPECT_EQ("41,24 1", pane().cursor());
  answer({"Enter"}, "Ending segment (40960-65535, def=65535):");
  // The dialogue scrolls the screen: the banner's first line is gone.
  EXPECT_NE("Cellmap V1.0", pane().row(1));
  EXPECT_EQ("Ending segment (40960-65535, def=65535):", pane().row(24));
}

TEST_F(TerminalRun, DefaultsShowTheReportAndTheStatusLineThenGiveTheTerminalBack) {
  start();
  take_defaults_up_to_the_printout();
  pane().keys({"Enter"});
  expect_ended_sane(0);
  EXPECT_EQ("A000:0   -B000:0            B800:0   -C000:0", pane().row(1));
  // The status line moved up over a blank row, so that the shell goes on on a row of its own.
  EXPECT_EQ("Testing segment FFF0", pane().row(24));
  EXPECT_EQ("", pane().row(25));
  EXPECT_EQ("1,25 1", pane().cursor());
}

TEST_F(TerminalRun, On80x24TheReportAndTheStatusLineStayReadable) {
  start("", 24);
  EXPECT_EQ(k_first_prompt, pane().row(23));
  take_defaults_up_to_the_printout();
  pane().keys({"Enter"});
  expect_ended_sane(0);
  EXPECT_EQ("A000:0   -B000:0            B800:0   -C000:0", pane().row(1));
  EXPECT_EQ("Testing segment FFF0", pane().row(23));
  EXPECT_EQ("1,24 1", pane().cursor());
}

TEST_F(TerminalRun, ReportThatFillsTheScreenLeavesTheShellCleanLinesBelowTheStatusLine) {
  start("", 25, "printf 'first line\\nsecond line\\n'");
  pane().type("&HA000");
  answer({"Enter"}, "Ending segment");
  pane().type("&HA010");
  answer({"Enter"}, "Segment Interval");
  answer({"Enter"}, "Display data in RAM");
  pane().type("y");
  answer({"Enter"}, "Display data in ROM");
  answer({"Enter"}, "Generate Printout");
  pane().keys({"Enter"});
  expect_ended_sane(0);
  // The report ended with the cursor on row 24 and the status line on row 25; the two lines
  // the shell printed then scrolled the screen up two rows.
  EXPECT_EQ("Testing segment A010", pane().row(22));
  EXPECT_EQ("first line", pane().row(23));
  EXPECT_EQ("second line", pane().row(24));
  EXPECT_NE(std::string::npos, pane().row(1).find("\u00B7"));  // dump lines fill the text area
}

struct EditCase {
  std::vector<std::string> keys;  // "t:TEXT" types TEXT, anything else is a tmux key name
  std::string shown;              // the entry as row 24 shows it behind the prompt
};

/// Line editing through real keys as tmux sends them, one case after another at the first
/// prompt, each ended with Esc (sent alone, so that it is not read as Alt).
TEST_F(TerminalRun, EditingKeysActOnTheEntry) {
  const EditCase cases[] = {
      {{"t:abc", "Home", "t:x"}, "xbc"},
      {{"t:abc", "Home", "IC", "t:x"}, "xabc"},
      {{"t:abc", "IC", "Home", "t:x"}, "xbc"},
      {{"t:abc", "Home", "BSpace"}, "bc"},
      {{"t:12345", "Left", "Left", "DC"}, "1235"},
      {{"t:one two", "C-Left", "t:x"}, "one xwo"},
      {{"t:one two", "Home", "C-Right", "t:x"}, "one xwo"},
      {{"t:abcdef", "Home", "Right", "Right", "C-e"}, "ab"},
      {{"t:abc", "Tab", "t:x"}, "abc     x"},
      {{"t:abc", "End", "Left", "t:Z"}, "abZ"},
  };
  start();
  for (const EditCase& c : cases) {
    for (const std::string& key : c.keys) {
      if (key.rfind("t:", 0) == 0)
        pane().type(key.substr(2));
      else
        pane().keys({key});
    }
    EXPECT_TRUE(pane().wait_for(k_first_prompt + " " + c.shown)) << "after " << c.shown << "\n" << pane().row(24);
    EXPECT_EQ(k_first_prompt + " " + c.shown, pane().row(24));
    pane().keys({"Escape"});
    ASSERT_TRUE(pane().wait_for(k_first_prompt + "\n")) << pane().row(24);
  }
}

TEST_F(TerminalRun, BreakKeyEndsTheRunBehindTheEntryAndAsksForAKey) {
  start();
  pane().type("12");
  pane().keys({"C-c"});
  ASSERT_TRUE(pane().wait_for("Hit any key to return to system")) << pane().screen();
  EXPECT_EQ(k_first_prompt + " 12*Break*", pane().row(23));
  EXPECT_EQ("Hit any key to return to system", pane().row(24));
  wait_until_reading_keys();
  pane().type("q");
  expect_ended_sane(130);
}

TEST_F(TerminalRun, PrinterFaultShowsTheFailureThenAsksForAKey) {
  start("CELLMAP_LPT1=/nonexistent/lp0");
  take_defaults_up_to_the_printout();
  pane().type("y");
  pane().keys({"Enter"});
  ASSERT_TRUE(pane().wait_for("Hit any key to return to system")) << pane().screen();
  EXPECT_EQ("A000:0   -", pane().row(1));  // the screen copy came first
  EXPECT_EQ(0u, pane().row(2).find("Device unavailable in module CELLMAP  at address "));
  EXPECT_EQ("", pane().row(3));
  EXPECT_EQ("Hit any key to return to system", pane().row(4));
  wait_until_reading_keys();
  pane().keys({"Enter"});
  expect_ended_sane(68);
}

// A printer command that never reads: the dumps fill its pipe, and the send that finds it full
// waits for the whole time-out. Meanwhile the screen shows the sweep, not the last frame drawn
// before the dialogue's answer. SIGTERM then ends the run and the command with it.
TEST_F(TerminalRun, AStuckPrinterLeavesTheSweepShownAndATerminationSignalEndsItsCommand) {
  const std::string pids = (folder() / "pids").string();
  start("CELLMAP_LPT1_TIMEOUT=60 CELLMAP_LPT1='|echo $$ > " + pids + "; exec sleep 1000'");
  answer({"Enter"}, "Ending segment");
  answer({"Enter"}, "Segment Interval");
  answer({"Enter"}, "Display data in RAM");
  pane().type("y");
  answer({"Enter"}, "Display data in ROM");
  pane().type("y");
  answer({"Enter"}, "Generate Printout");
  pane().type("y");
  pane().keys({"Enter"});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  bool sweep_shown = false;
  while (!sweep_shown && std::chrono::steady_clock::now() < until) {
    sweep_shown = pane().row(25).starts_with("Testing segment ") &&
                  pane().screen().find("Generate Printout") == std::string::npos;
    if (!sweep_shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(sweep_shown) << pane().screen();
  const std::vector<pid_t> command = pids_written(pids, 1);
  ASSERT_EQ(1u, command.size());
  EXPECT_FALSE(has_ended(command[0]));  // the printer is still stuck

  ASSERT_EQ(0, std::system(("pkill -TERM -P " + std::to_string(pane().pid()) + " cellmap").c_str()));
  expect_ended_sane(143);
  EXPECT_TRUE(process_ends(command[0]));
}

TEST_F(TerminalRun, SharedFileThatShrinksShowsTheFailureThenGivesTheTerminalBack) {
  TempFolder folder;
  const auto guest = folder.write("guest.ram", std::vector<std::uint8_t>(0x100000, 0x3C));
  const auto machine = folder.write("shared.machine", {});
  std::ofstream(machine) << "shared 00000-FFFFF file=guest.ram\n";
  start("CELLMAP_MACHINE=" + machine.string());
  ASSERT_EQ(0, ::truncate(guest.c_str(), 4096));  // the file is mapped by now
  pane().type("0");
  take_defaults_up_to_the_printout();
  pane().keys({"Enter"});
  ASSERT_TRUE(pane().wait_for("Hit any key to return to system")) << pane().screen();
  EXPECT_EQ("0   :0   -", pane().row(1));
  EXPECT_EQ(0u, pane().row(2).find("Device I/O error in module CELLMAP  at address "));
  wait_until_reading_keys();
  pane().keys({"Enter"});
  expect_ended_sane(57);
  EXPECT_EQ(0u, file("stderr").find("cellmap: shared file " + folder.path().string())) << file("stderr");
}

TEST_F(TerminalRun, TerminationSignalGivesTheTerminalBack) {
  start();
  pane().type("123");
  ASSERT_TRUE(pane().wait_for(k_first_prompt + " 123"));
  ASSERT_EQ(0, std::system(("pkill -TERM -P " + std::to_string(pane().pid()) + " cellmap").c_str()));
  expect_ended_sane(143);
}

TEST_F(TerminalRun, TypeMismatchEndsTheRunWithItsStatus) {
  start();
  answer({"Enter"}, "Ending segment");
  answer({"Enter"}, "Segment Interval");
  pane().type("16.9");
  pane().keys({"Enter"});
  ASSERT_TRUE(pane().wait_for("Type mismatch in module CELLMAP  at address ")) << pane().screen();
  ASSERT_TRUE(pane().wait_for("Hit any key to return to system"));
  wait_until_reading_keys();
  pane().type("x");
  expect_ended_sane(13);
}

TEST_F(TerminalRun, TerminalThatCannotBeDrivenGetsOneLineOnStandardErrorAndNotOneByte) {
  struct Case {
    std::string environment;
    std::string message;
  };
  const std::string needed = "the terminal's cursor addressing (cup) and scroll region (csr) are unknown";
  const Case cases[] = {
      {"TERM=dumb", "TERM=dumb describes a terminal with no cursor addressing (cup) and no scroll "
                    "region (csr), which the screen needs"},
      {"env -u TERM", "TERM is not set, so " + needed},
      {"TERM=no-such-terminal", "TERM=no-such-terminal has no terminfo description, so " + needed},
  };
  for (const Case& c : cases) {
    launch(c.environment, 80, 25, "", true);
    EXPECT_EQ("", recording()) << c.environment;
    EXPECT_EQ("1\n", file("status")) << c.environment;
    EXPECT_EQ("cellmap: " + c.message + "\n", file("stderr")) << c.environment;
  }
}

TEST_F(TerminalRun, LinuxConsoleGetsOnlyWhatItsDescriptionLists) {
  const DescribedSequences linux_console("linux");
  ASSERT_TRUE(linux_console.known()) << "infocmp does not know linux";
  launch("TERM=linux", 80, 25, "", true);
  ASSERT_TRUE(pane().wait_for(k_first_prompt)) << pane().screen();
  pane().type("12");
  pane().keys({"IC"});  // the insert cursor, which the console shows with cvvis
  pane().keys({"BSpace", "BSpace"});
  take_defaults_up_to_the_printout();
  pane().keys({"Enter"});
  expect_ended_sane(0);
  EXPECT_EQ("A000:0   -B000:0            B800:0   -C000:0", pane().row(1));
  const std::string bytes = recording();
  EXPECT_NE(std::string::npos, bytes.find("Testing segment "));
  // CAN, the first byte of a repaint, ends a sequence begun on the console (console_codes(4)).
  EXPECT_EQ("", linux_console.first_unlisted(bytes, "\x18"));
}

TEST_F(TerminalRun, SmallWindowShowsTheNoticeUntilItIsLargeEnoughAndNoKeyIsLost) {
  launch("", 60, 20);
  ASSERT_TRUE(pane().wait_for("Cellmap needs 80x24; this terminal is 60x20")) << pane().screen();
  // Typed while the notice shows: the dialogue takes them all the same.
  pane().type("&HB000");
  pane().keys({"Enter"});
  pane().type("&HC");
  pane().run("resize-window -t t -x 79 -y 30");
  ASSERT_TRUE(pane().wait_for("Cellmap needs 80x24; this terminal is 79x30")) << pane().screen();
  pane().run("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(pane().wait_for("Ending segment (45056-65535, def=65535): &HC")) << pane().screen();
  EXPECT_EQ("Beginning segment (0-65535, def=40960): &HB000", pane().row(23));
  EXPECT_EQ("Ending segment (45056-65535, def=65535): &HC", pane().row(24));
  pane().type("000");
  answer({"Enter"}, "Segment Interval");
  for (const char* prompt : {"Display data in RAM", "Display data in ROM", "Generate Printout"})
    answer({"Enter"}, prompt);
  pane().keys({"Enter"});
  expect_ended_sane(0);
  EXPECT_EQ("B800:0   -C000:0", pane().row(1));
}

}  // namespace
