#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/run_failure.h"
#include "platform/fd_writer.h"
#include "survey/run_driver.h"
#include "tests/support/fake_memory.h"

namespace {

constexpr const char* k_usage = "usage: cellmap [--help | --version]\n";

class NoPrinter : public OutputChannel {
 public:
  int column() const override { return 0; }
  int width() const override { return 80; }
  void put_char(std::uint8_t, const CallSite& site) override {
    throw RunFailure(Failure::device_unavailable, site);
  }
  void end_line(const CallSite& site) override { throw RunFailure(Failure::device_unavailable, site); }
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
  NoPrinter printer;
  Console console({.stdin_is_console = false, .stdout_is_console = false,
                   .stdout_stream = &out, .display = nullptr, .printer = &printer});
  run_survey(console, memory, SurveySettings{});
  return 0;
}
