// Cellmap's entry point: the command line, then everything that can be wrong with the settings
// before the terminal is touched, then what the command line asks for.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/machine_list.h"
#include "app/memory_map_output.h"
#include "app/options.h"
#include "app/survey_run.h"
#include "app/usage.h"
#include "platform/machine/builtin_machines.h"
#include "platform/machine/machine_loader.h"
#include "platform/printer/lpt1_binding.h"
#include "platform/session/process_start.h"
#include "survey/run_driver.h"

namespace {

constexpr int k_usage_status = 2;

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
  const auto read = read_command_line(std::span(argv, static_cast<std::size_t>(argc)),
                                      [](const char* name) -> const char* { return std::getenv(name); });
  if (const auto* error = std::get_if<UsageError>(&read)) {
    std::fprintf(stderr, "cellmap: %s\n%s", error->text.c_str(), k_usage_text);
    return k_usage_status;
  }
  const CommandLine& command = std::get<CommandLine>(read);
  switch (command.action) {
    case Action::help: return print_option_text(std::string(k_usage_text) + k_help_text);
    case Action::version: return print_option_text(std::string(k_program_title) + "\n");
    case Action::list_machines: return print_option_text(machine_list_text(builtin_machines()));
    case Action::map:
    case Action::survey: break;
  }

  std::optional<Machine> machine;
  std::unique_ptr<PrinterPort> printer_port;
  try {
    machine.emplace(load_machine(command.machine.value, command.machine.name));
    // The map prints nothing: its printer settings are not looked at.
    if (command.action == Action::survey)
      printer_port = make_lpt1_port(command.printer.value.c_str(), command.printer_timeout.value.c_str(),
                                    {command.printer.name, command.printer_timeout.name});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cellmap: %s\n", error.what());
    return k_usage_status;
  }
  if (command.action == Action::map) return write_memory_map(*machine);
  return run_survey(*machine, *printer_port);
}
