#pragma once
#include <string>
#include <vector>

#include "console/run_failure.h"
#include "console/screen_channel.h"
#include "console/text_screen.h"
#include "platform/keys/key_source.h"

class PrinterChannel;

/// How a run ended: the process's exit status, and the problems to report on standard error
/// once the terminal is itself again (why the printer failed, a spooler that failed, a standard
/// output that could not be written). A problem that the printer's close shows gives a run that
/// has not failed otherwise the status of its failure (57 "Device I/O error" for a spooler that
/// failed, 24 "Device timeout" for one that did not finish); one of standard output gives it 1.
struct RunOutcome {
  int exit_status = 0;
  std::vector<std::string> problems;
};

/// The three ends of a run: the normal end, a failure, and the break key. Each writes what it
/// must to standard output, closes the printer, shows the key prompt after a failure or break
/// when both standard input and standard output are the console, and shows the cursor again.
class RunEnd {
 public:
  static constexpr int k_break_status = 130;

  struct Parts {
    TextScreen& screen;
    ScreenChannel& screen_channel;
    PrinterChannel& printer;
    KeySource& keys;
    bool stdin_is_console;
  };

  explicit RunEnd(const Parts& parts) noexcept : parts_(parts) {}

  /// The normal end: writes nothing and waits for nothing.
  RunOutcome end_program() { return finish_run(0); }
  /// The failure line: CR LF, the failure's text, " in module CELLMAP  at address SSSS:OOOO",
  /// CR LF.
  RunOutcome report_failure(const RunFailure& failure);
  /// "*Break*" where the cursor stands, behind the entry; keys typed ahead are dropped.
  RunOutcome report_break();

 private:
  RunOutcome finish_run(int exit_status);
  void write_direct(std::string_view text);
  void direct_line_end();
  void prompt_for_key();

  Parts parts_;
};
