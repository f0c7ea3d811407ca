// Cellmap's entry point: the arguments, then everything that can be wrong with the settings
// before the terminal is touched, then the run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "app/usage.h"
#include "console/console.h"
#include "platform/machine/machine_loader.h"
#include "platform/printer/lpt1_binding.h"
#include "platform/session/process_start.h"
#include "platform/session/terminal_session.h"
#include "survey/run_driver.h"

namespace {

constexpr int k_usage_status = 2;

void close_printer(void* printer) noexcept { static_cast<PrinterChannel*>(printer)->close_from_signal_handler(); }

/// Writes an option's text to standard output: 0 when all of it was written, and 1 with a line
/// on standard error when it was not (a full disk, a closed standard output).
int print_option_text(std::string_view text) {
  // The library buffers the text: only the flush shows whether it was written.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "cellmap: standard output: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string problem = start_process(); !problem.empty()) {
    std::fprintf(stderr, "cellmap: %s\n", problem.c_str());
    return 1;
  }
  if (argc > 1) {
    const std::string_view option = argv[1];
    const bool known = option == "--version" || option == "--help";
    if (known && argc == 2)
      return print_option_text(option == "--help" ? std::string(k_help_text) : std::string(k_program_title) + "\n");
    // Behind a known option, the next argument is the one too many.
    std::fprintf(stderr, "cellmap: unexpected argument '%s'\n%s", argv[known ? 2 : 1], k_usage_line);
    return k_usage_status;
  }

  std::optional<Machine> machine;
  std::unique_ptr<PrinterPort> printer_port;
  try {
    const char* machine_setting = std::getenv("CELLMAP_MACHINE");
    machine.emplace(load_machine(machine_setting ? machine_setting : ""));
    printer_port = make_lpt1_port(std::getenv("CELLMAP_LPT1"), std::getenv("CELLMAP_LPT1_TIMEOUT"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cellmap: %s\n", error.what());
    return k_usage_status;
  }

  RunOutcome outcome;
  try {
    TerminalSession session;
    Console console({.stdin_is_console = session.stdin_is_console(),
                     .stdout_is_console = session.stdout_is_console(),
                     .stdout_stream = &session.stdout_stream(),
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
