#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/run_failure.h"
#include "platform/fd_writer.h"
#include "platform/printer_port.h"
#include <cstdlib>
#include "survey/run_driver.h"
#include "tests/support/fake_memory.h"

namespace {

constexpr const char* k_usage = "usage: cellmap [--help | --version]\n";

class NoKeys : public KeySource {
 public:
  std::optional<KeyEvent> next_key() override { return std::nullopt; }
  bool key_waiting() override { return false; }
  void discard_type_ahead() override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::fputs("Cellmap V1.0\n", stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(k_usage, stdout);
      return 0;
    }
    std::fprintf(stderr, "cellmap: unexpected argument '%s'\n%s", argv[1], k_usage);
    return 2;
  }
  FakeMemory memory;
  memory.set(0xA0000, 0xAFFFF, FakeMemory::Kind::ram).set(0xB8000, 0xBFFFF, FakeMemory::Kind::ram);
  FdWriter out(STDOUT_FILENO);
  NoKeys keys;
  auto printer_port = make_printer_port(std::getenv("CELLMAP_LPT1"), std::getenv("CELLMAP_LPT1_TIMEOUT"));
  Console console({.stdin_is_console = false, .stdout_is_console = false,
                   .stdout_stream = &out, .display = nullptr, .keys = &keys,
                   .printer_port = printer_port.get()});
  RunOutcome outcome = run_cellmap(console, memory);
  for (const std::string& problem : outcome.problems) std::fprintf(stderr, "cellmap: %s\n", problem.c_str());
  return outcome.exit_status;
}
