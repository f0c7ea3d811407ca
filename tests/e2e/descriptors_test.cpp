// The standard descriptors as a careless caller hands them over: closed at the start, or
// non-blocking. Whatever the run opens must not take a closed one's number, and a closed one
// keeps its meaning: standard input is empty, standard output cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;
const std::string k_defaults = "\n\n\n\n\n\n";
const std::string k_failure_site = " in module CELLMAP  at address ";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Descriptors, AClosedStandardDescriptorKeepsItsMeaningAndItsNumber) {
  TempFolder folder;
  // A character device stays open for the whole run: the descriptor the run would hand to it.
  const std::string device_machine = (folder.path() / "device.machine").string();
  std::ofstream(device_machine) << "ram A0000-AFFFF\nshared B0000-BFFFF file=/dev/zero\n";
  struct Case {
    const char* what;
    int closed;
    std::string input;
    std::map<std::string, std::string> environment;
    int status;
    std::string err;        ///< standard error, exactly
    std::string out_tail;   ///< the end of standard output, before the failure site
  };
  const Case cases[] = {
      // Read as keys, the device's NUL bytes would sound the bell without end.
      {"standard input, a device in the machine", 0, "", {{"CELLMAP_MACHINE", device_machine}}, 62, "",
       "\r\nInput past end of file"},
      {"standard output, a device in the machine", 1, k_defaults, {{"CELLMAP_MACHINE", device_machine}}, 1,
       "cellmap: standard output: Bad file descriptor\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int closed = c.closed;
    const ProcessResult run = run_process({k_binary}, c.input, c.environment, [closed] {
      close(closed);
      // A run that takes its input without end is stopped, not waited for.
      const rlimit seconds{10, 10};
      setrlimit(RLIMIT_CPU, &seconds);
    });
    EXPECT_EQ(c.status, run.exit_status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(0u, count(run.out, "\a"));
    if (!c.out_tail.empty()) {
      const std::size_t tail = run.out.rfind(c.out_tail + k_failure_site);
      EXPECT_EQ(run.out.size(), tail + c.out_tail.size() + k_failure_site.size() + 9 + 2)
          << run.out.substr(run.out.size() - std::min<std::size_t>(run.out.size(), 200));
    }
  }
}

}  // namespace
