// Cellmap's entry point: the arguments, then everything that can be wrong with the settings
// before the terminal is touched, then the run.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/usage.h"
#include "console/console.h"
#include "platform/console_session.h"
#include "platform/machine_loader.h"
#include "platform/printer_port.h"
#include "platform/process_start.h"
#include "survey/run_driver.h"

namespace {

constexpr int k_usage_status = 2;

void close_printer(void* printer) noexcept { static_cast<PrinterChannel*>(printer)->close_from_signal_handler(); }

}  // namespace

int main(int argc, char** argv) {
  if (const std::string problem = start_process(); !problem.empty()) {
    std::fprintf(stderr, "cellmap: %s\n", problem.c_str());
    return 1;
  }
  if (argc > 1) {
    std::string_view argument = argv[1];
    if (argc == 2 && argument == "--version") return std::printf("%s\n", k_program_title) < 0;
    if (argc == 2 && argument == "--help") return std::fputs(k_help_text, stdout) < 0;
    std::fprintf(stderr, "cellmap: unexpected argument '%s'\n%s", argv[1], k_usage_line);
    return k_usage_status;
  }

  std::optional<Machine> machine;
  std::unique_ptr<PrinterPort> printer_port;
  try {
    const char* machine_setting = std::getenv("CELLMAP_MACHINE");
    machine.emplace(load_machine(machine_setting ? machine_setting : ""));
    printer_port = make_printer_port(std::getenv("CELLMAP_LPT1"), std::getenv("CELLMAP_LPT1_TIMEOUT"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cellmap: %s\n", error.what());
    return k_usage_status;
  }

  RunOutcome outcome;
  try {
    ConsoleSession session;
    Console console({.stdin_is_console = session.stdin_is_terminal(),
                     .stdout_is_console = session.stdout_is_terminal(),
                     .stdout_stream = session.stdout_stream(),
                     .keys = &session.keys(),
                     .printer_port = printer_port.get()});
    console.screen().attach(session.show(console.screen()));
    // Detached before the console, and with it the printer, is gone.
    const auto printer_closed_on_signal = session.on_fatal_signal(close_printer, &console.printer());
    outcome = run_cellmap(console, *machine);
    session.finish();
  } catch (const std::exception& error) {
    // The terminal could not be set up or kept (the session has put back what it changed).
    std::fprintf(stderr, "cellmap: %s\n", error.what());
    return 1;
  }
  if (machine->failed()) outcome.problems.push_back(machine->failure_text());
  for (const std::string& problem : outcome.problems) std::fprintf(stderr, "cellmap: %s\n", problem.c_str());
  return outcome.exit_status;
}
