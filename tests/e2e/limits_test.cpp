// The program at the limits a run can meet: a file-size limit on what it writes, and machine
// files that are too large, whose lines are too long, or that never end.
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
// Dumps of 64 KiB: more than the limit lets through.
const std::string k_dump_everything = "&HA000\n&HAFFF\n\ny\ny\nn\n";
const std::string k_dump_everything_printed = "&HA000\n&HAFFF\n\ny\ny\ny\n";

/// Limits the size of every file the program writes (ulimit -f), in bytes.
void limit_file_size(rlim_t bytes) {
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

/// Bounds the program's memory, so that a reader without a bound of its own fails instead of
/// filling the machine. A sanitized program reserves more address space than any such bound.
void limit_memory() {
#if defined(__has_feature)
  if (__has_feature(address_sanitizer)) return;
#endif
  const rlimit limit{1u << 30, 1u << 30};
  setrlimit(RLIMIT_AS, &limit);
}

/// Standard output into the file at `path`.
void output_into(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  close(fd);
}

TEST(Limits, EndTheRunWithAMessageAndTheirStatusNeverBySignal) {
  TempFolder folder;
  const std::string out = (folder.path() / "out").string();
  const std::string paper = (folder.path() / "paper").string();
  const std::string large = (folder.path() / "large.machine").string();
  std::ofstream(large) << std::string(1 << 20, '#') << "\n";
  const std::string long_line = (folder.path() / "long-line.machine").string();
  std::ofstream(long_line) << "name long\n# " << std::string(4095, 'x') << "\n";
  struct Case {
    const char* what;
    std::function<void()> in_child;
    const std::string& answers;
    std::map<std::string, std::string> environment;
    int status;
    std::string err;       ///< standard error, exactly
    std::string out_holds;  ///< a text standard output holds
  };
  const Case cases[] = {
      {"standard output at the file-size limit", [&] { output_into(out); limit_file_size(1000); }, k_dump_everything, {}, 1,
       "cellmap: standard output: File too large\n", ""},
      {"a printer file at the file-size limit", [] { limit_file_size(1000); }, k_dump_everything_printed,
       {{"CELLMAP_LPT1", "file:" + paper}},
       27, "cellmap: printer file:" + paper + ": File too large\n", "Out of paper in module CELLMAP  at address "},
      {"a machine file of more than 1 MiB", {}, k_dump_everything, {{"CELLMAP_MACHINE", large}}, 2,
       "cellmap: " + large + ": a machine file holds at most 1048576 bytes\n", ""},
      {"a machine file that never ends", limit_memory, k_dump_everything, {{"CELLMAP_MACHINE", "/dev/zero"}}, 2,
       "cellmap: /dev/zero: a machine file holds at most 1048576 bytes\n", ""},
      {"a machine-file line of more than 4 KiB", {}, k_dump_everything, {{"CELLMAP_MACHINE", long_line}}, 2,
       "cellmap: " + long_line + ":2: the line holds more than 4096 bytes\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult run = run_process({k_binary}, c.answers, c.environment, c.in_child);
    EXPECT_EQ(c.status, run.exit_status);
    EXPECT_EQ(c.err, run.err);
    EXPECT_NE(std::string::npos, run.out.find(c.out_holds));
  }
  EXPECT_EQ(1000u, read_file(out).size());  // all that the limit let through
  EXPECT_EQ(1000u, read_file(paper).size());
}

}  // namespace
