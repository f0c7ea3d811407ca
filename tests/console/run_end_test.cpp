/*
 * Checks the three ways a run can end: a normal end, a reported failure and a break. Each gives a
 * RunOutcome with the exit status and the printer's problems, and the printer is closed on the
 * way. The failure line goes to the screen or to redirected output, while printer problems appear
 * only in the outcome. The prompt for a key comes last, and only when both standard input and
 * standard output are the console.
 */
#include "console/run_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/print_state.h"
#include "console/printer_channel.h"
#include "support/fake_console.h"
#include "support/screen_text.h"

namespace {

/// A run end with the keyboard in and a redirected standard output, read back from a file; a
/// key is there for a prompt.
struct RedirectedEnd {
  RedirectedEnd() : fake(ScriptedKeys("q"), {.stdin_is_console = true, .stdout_is_console = false}) {}
  std::string output() { return fake.output(); }

  // Must stay the first member, since the references below bind to its parts while the struct is
  // being built. A copy of the struct would still refer to the parts of the original, so use each
  // one in place.
  FakeConsole fake;
  RunEnd& end = fake.console.run_end();
  RecordingPrinter& port = fake.printer;
  ScriptedKeys& keys = fake.keys;
  PrintState& print = fake.print();
};

TEST(RunEnd, FailureLineNamesTheFailureTheModuleAndTheSite) {
  RedirectedEnd run;
  RunFailure failure(Failure::device_timeout, CallSite{});
  RunOutcome outcome = run.end.report_failure(failure);
  // The expected address is taken from the failure itself, because its value depends on where the
  // CallSite is written.
  char site[16];
  std::snprintf(site, sizeof site, "%04X:%04X", failure.site().segment(), failure.site().offset());
  EXPECT_EQ(std::string("\r\nDevice timeout in module CELLMAP  at address ") + site + "\r\n", run.output());
  EXPECT_EQ(24, outcome.exit_status);
  EXPECT_EQ(0, run.keys.reads);  // standard output is redirected: no prompt
}

TEST(RunEnd, NumberWithoutATextIsAnUnprintableError) {
  RedirectedEnd run;
  RunOutcome outcome = run.end.report_failure(RunFailure(static_cast<Failure>(99), CallSite{}));
  // Position 0 means that the output begins with this text; a missing text gives npos and fails as
  // well.
  EXPECT_EQ(0u, run.output().find("\r\nUnprintable error in module CELLMAP  at address "));
  // The number is the exit status even when no text exists for it.
  EXPECT_EQ(99, outcome.exit_status);
}

TEST(RunEnd, SiteIsFourUpperCaseDigitsWithLeadingZeros) {
  RedirectedEnd run;
  // This file's hash gives some segment; the line number is small, so the offset has zeros.
  RunFailure failure(Failure::overflow, CallSite{});
  run.end.report_failure(failure);
  std::string text = run.output();
  // Skips the eight characters of "address " and takes nine: four digits, a colon, four digits.
  std::string site = text.substr(text.find("address ") + 8, 9);
  EXPECT_EQ(':', site[4]);
  EXPECT_EQ(std::string::npos, site.find_first_not_of("0123456789ABCDEF:"));
  char offset[8];
  std::snprintf(offset, sizeof offset, "%04X", failure.site().offset());
  EXPECT_EQ(offset, site.substr(5));
  EXPECT_EQ('0', site[5]);
}

TEST(RunEnd, BreakWritesItsTextWhereTheCursorStandsAndDropsTypeAhead) {
  RedirectedEnd run;
  RunOutcome outcome = run.end.report_break();
  // Unlike a failure line, the break text has no line end before or after it.
  EXPECT_EQ("*Break*", run.output());
  EXPECT_EQ(130, outcome.exit_status);
  EXPECT_EQ(1, run.keys.discards);
}

TEST(RunEnd, NormalEndWritesNothingAndClosesThePrinter) {
  RedirectedEnd run;
  // Something must be printed first, otherwise the printer is never opened and there is nothing to
  // close.
  run.print.statement(Destination::printer).print_item("x", Separator::line_end);
  RunOutcome outcome = run.end.end_program();
  EXPECT_EQ("", run.output());
  EXPECT_EQ(0, outcome.exit_status);
  EXPECT_TRUE(run.port.closed);
  EXPECT_TRUE(outcome.problems.empty());
}

struct CloseProblemCase {
  const char* end;  ///< "normal", "failure" or "break"
  PrinterFault fault;
  int status;
};

class PrinterCloseProblem : public ::testing::TestWithParam<CloseProblemCase> {};

// The printout was lost after the device took it: a run that would succeed fails with the
// close's failure, and a run that failed or was broken keeps its own status.
TEST_P(PrinterCloseProblem, IsReportedAndFailsARunThatSucceeded) {
  RedirectedEnd run;
  run.port.close_text = "printer command `lp` exited with status 1";
  // Only the close is set to fail; the print below goes through, so the loss shows up at the very
  // end.
  run.port.close_fault = GetParam().fault;
  run.print.statement(Destination::printer).print_item("x", Separator::line_end);
  const std::string end = GetParam().end;
  RunOutcome outcome = end == "normal"  ? run.end.end_program()
                       : end == "break" ? run.end.report_break()
                                        : run.end.report_failure(RunFailure(Failure::out_of_paper, CallSite{}));
  EXPECT_EQ(GetParam().status, outcome.exit_status);
  // The close's text is listed for all three endings; only the exit status depends on how the run
  // ended.
  EXPECT_EQ(std::vector<std::string>{"printer command `lp` exited with status 1"}, outcome.problems);
}

// After a normal end the close's fault decides: other_fault gives 57, not_ready gives 24. A failed
// run keeps the 27 of out_of_paper although not_ready alone would give 24, and a break keeps 130.
INSTANTIATE_TEST_SUITE_P(Ends, PrinterCloseProblem,
                         ::testing::Values(CloseProblemCase{"normal", PrinterFault::other_fault, 57},
                                           CloseProblemCase{"normal", PrinterFault::not_ready, 24},
                                           CloseProblemCase{"failure", PrinterFault::not_ready, 27},
                                           CloseProblemCase{"break", PrinterFault::other_fault, 130}));

TEST(RunEnd, WhyThePrinterFailedComesBeforeWhatItsCloseShowed) {
  RedirectedEnd run;
  run.port.fail_at = 0;
  run.port.error = 32;
  run.port.close_text = "printer command `lp` exited with status 1";
  RunOutcome outcome;
  try {
    // Goes to the printer channel directly, so the failure is raised here and reported by hand
    // below, as the end of a run would.
    run.fake.console.printer().put_char('x', CallSite{});
  } catch (const RunFailure& failure) {
    outcome = run.end.report_failure(failure);
  }
  EXPECT_EQ(24, outcome.exit_status);
  EXPECT_EQ((std::vector<std::string>{"printer test: error 32", "printer command `lp` exited with status 1"}),
            outcome.problems);
}

TEST(RunEnd, OnTheConsoleAFailureClosesThePrinterThenPromptsForOneKey) {
  FakeConsole fake(ScriptedKeys("q"));
  TextScreen& screen = fake.screen();
  // Three states are told apart: empty if the printer was never closed, false if it was closed
  // before the prompt appeared, true if after. Only false passes, so a close that never happens
  // fails the test too.
  std::optional<bool> prompt_seen_at_close;
  fake.printer.on_close = [&] {
    prompt_seen_at_close = false;
    for (int row = 1; row <= 25; ++row)
      if (trimmed_row_text(screen, row).find("Hit any key") != std::string::npos) prompt_seen_at_close = true;
  };
  fake.print().statement(Destination::printer).print_item("x", Separator::semicolon);  // opens the printer
  // The last argument hides the cursor, so the check at the end shows that the report makes it
  // visible again.
  screen.move_cursor(3, 1, 0);

  RunOutcome outcome = fake.console.run_end().report_failure(RunFailure(Failure::out_of_paper, CallSite{}));

  EXPECT_EQ(false, prompt_seen_at_close);
  EXPECT_EQ("", trimmed_row_text(screen, 3));  // the line end before the report leaves an empty line
  EXPECT_EQ(0u, trimmed_row_text(screen, 4).find("Out of paper in module CELLMAP  at address "));
  EXPECT_EQ("", trimmed_row_text(screen, 5));
  EXPECT_EQ("Hit any key to return to system", trimmed_row_text(screen, 6));
  EXPECT_EQ(1, fake.keys.reads);
  // The report starts on row 4 and the prompt stands on row 6, so its line end leaves the cursor
  // at the start of row 7, in its start-up shape.
  EXPECT_EQ((CursorView{7, 1, true, CursorShape::start_up}), screen.cursor());
  EXPECT_EQ(27, outcome.exit_status);
}

// The counterpart of the redirected output above: here the output is a console, but no key could
// be read from one. The report is on row 2 because a line end comes before it.
TEST(RunEnd, NoPromptWhenStandardInputIsRedirected) {
  FakeConsole fake(ScriptedKeys("q"), {.stdin_is_console = false, .stdout_is_console = true});
  fake.console.run_end().report_failure(RunFailure(Failure::input_past_end, CallSite{}));
  EXPECT_EQ(0, fake.keys.reads);
  EXPECT_EQ(0u, trimmed_row_text(fake.screen(), 2).find("Input past end of file in module CELLMAP"));
}

}  // namespace
