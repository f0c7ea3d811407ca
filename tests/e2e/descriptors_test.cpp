// The standard descriptors as a careless caller hands them over: closed at the start, or
// non-blocking. Whatever the run opens must not take a closed one's number, a closed one keeps
// its meaning (standard input is empty, standard output cannot be written), and a non-blocking
// one is waited for.
#include <fcntl.h>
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

TEST(Descriptors, ClosedOnesKeepTheirMeaningAndNonBlockingOnesAreWaitedFor) {
  TempFolder folder;
  // A character device stays open for the whole run: the descriptor the run would hand to it.
  const std::string device_machine = (folder.path() / "device.machine").string();
  std::ofstream(device_machine) << "ram A0000-AFFFF\nshared B0000-BFFFF file=/dev/zero\n";
  struct Case {
    const char* what;
    std::function<void()> in_child;  ///< what the program's descriptors are
    std::map<std::string, std::string> environment;
    std::function<void(Process&)> meanwhile;  ///< what the test does before it sends the input
    std::string input;
    int status;
    std::string err;       ///< standard error, exactly
    std::string out_tail;  ///< how standard output ends, but for the site of a failure
  };
  const Case cases[] = {
      // Read as keys, the device's NUL bytes would sound the bell without end.
      {"closed standard input, a device in the machine", [] { close(0); },
       {{"CELLMAP_MACHINE", device_machine}}, {}, "", 62, "", "\r\nInput past end of file" + k_failure_site},
      {"closed standard output, a device in the machine", [] { close(1); },
       {{"CELLMAP_MACHINE", device_machine}}, {}, k_defaults, 1, "cellmap: standard output: Bad file descriptor\n", ""},
      {"non-blocking standard input that has nothing yet", [] { fcntl(0, F_SETFL, O_NONBLOCK); }, {},
       [](Process& run) { ASSERT_TRUE(eventually([&] { return sleeps_in_poll(run.pid()) || has_ended(run.pid()); })); },
       k_defaults, 0, "", "Testing segment FFF0\r\n"},
      {"non-blocking standard output whose reader is slow",
       [] {
         fcntl(1, F_SETFL, O_NONBLOCK);
         fcntl(1, F_SETPIPE_SZ, 4096);
       },
       {},
       [](Process& run) {
         // The reader reads only once the program waits for the full pipe.
         run.send(k_defaults);
         ASSERT_TRUE(eventually([&] { return sleeps_in_poll(run.pid()) || has_ended(run.pid()); }));
       },
       "", 0, "", "Testing segment FFF0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::function<void()> in_child = c.in_child;
    Process run({k_binary}, c.environment, [in_child] {
      in_child();
      // A run that takes its input without end is stopped, not waited for.
      const rlimit seconds{10, 10};
      setrlimit(RLIMIT_CPU, &seconds);
    });
    if (c.meanwhile) c.meanwhile(run);
    const ProcessResult result = run.finish(c.input);
    EXPECT_EQ(c.status, result.exit_status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(0u, count(result.out, "\a"));
    const std::size_t site = c.out_tail.ends_with(k_failure_site) ? 9 + 2 : 0;
    EXPECT_TRUE(result.out.size() >= c.out_tail.size() + site &&
                result.out.compare(result.out.size() - c.out_tail.size() - site, c.out_tail.size(), c.out_tail) == 0)
        << result.out.substr(result.out.size() - std::min<std::size_t>(result.out.size(), 200));
  }
}

}  // namespace
