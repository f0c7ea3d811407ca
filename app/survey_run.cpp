#include "app/survey_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "console/console.h"
#include "platform/session/terminal_session.h"
#include "survey/run_driver.h"

namespace {
void close_printer(void* printer) noexcept { static_cast<PrinterChannel*>(printer)->close_from_signal_handler(); }
}  // namespace

int run_survey(Machine& machine, PrinterPort& printer_port) {
  RunOutcome outcome;
  try {
    TerminalSession session;
    Console console({.stdin_is_console = session.stdin_is_console(),
                     .stdout_is_console = session.stdout_is_console(),
                     .stdout_stream = &session.stdout_stream(),
                     .keys = &session.keys(),
                     .printer_port = &printer_port});
    console.screen().attach(session.show(console.screen()));
    // Detached before the console, and with it the printer, is gone.
    const auto printer_closed_on_signal = session.on_fatal_signal(close_printer, &console.printer());
    outcome = run_cellmap(console, machine);
    session.finish();
  } catch (const std::exception& error) {
    // The terminal could not be set up or kept (the session has put back what it changed).
    std::fprintf(stderr, "cellmap: %s\n", error.what());
    return 1;
  }
  if (machine.failed()) outcome.problems.push_back(machine.failure_text());
  for (const std::string& problem : outcome.problems) std::fprintf(stderr, "cellmap: %s\n", problem.c_str());
  return outcome.exit_status;
}
