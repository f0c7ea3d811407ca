// The program as a person uses it: in an 80x25 tmux pane, keys typed, the screen read back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;
const std::string k_first_prompt = "Beginning segment (0-65535, def=40960):";

/// A pane that runs the program and then, without writing to the screen, keeps its exit status
/// and the terminal's settings in files, so that the screen stays as the program left it.
class TerminalRun : public ::testing::Test {
 protected:
  void start(const std::string& environment = "", int rows = 25) {
    const std::string folder = folder_.path().string();
    session_ = std::make_unique<TmuxSession>(environment + " " + k_binary + "; echo $? > " + folder +
                                                 "/status; stty -a > " + folder + "/stty; sleep 60",
                                             80, rows);
    ASSERT_TRUE(session_->wait_for(k_first_prompt)) << session_->screen();
  }
  TmuxSession& pane() { return *session_; }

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
  EXPECT_EQ("1,2 1", pane().cursor());  // below the report, where the shell goes on
  EXPECT_EQ("Testing segment FFF0", pane().row(25));
}

TEST_F(TerminalRun, On80x24TheReportAndTheStatusLineStayReadable) {
  start("", 24);
  EXPECT_EQ(k_first_prompt, pane().row(23));
  take_defaults_up_to_the_printout();
  pane().keys({"Enter"});
  expect_ended_sane(0);
  EXPECT_EQ("A000:0   -B000:0            B800:0   -C000:0", pane().row(1));
  EXPECT_EQ("Testing segment FFF0", pane().row(24));
}

TEST_F(TerminalRun, ReportThatScrollsPastRow24LeavesTheStatusLineInPlace) {
  start();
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
  EXPECT_EQ("Testing segment A010", pane().row(25));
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
  EXPECT_TRUE(pane().wait_for("\ncellmap: shared file " + folder.path().string())) << pane().screen();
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

}  // namespace
