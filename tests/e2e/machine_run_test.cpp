// Machine files as a redirected run meets them: several mirrors, a shared file that shrinks
// while the run has it mapped, and files whose bytes are odd or cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/process_runner.h"
#include "support/redirected_report.h"
#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

const std::string k_binary = CELLMAP_BINARY;

TEST(MachineRun, EachOfTwoMirrorsDumpsWhatItsTargetHolds) {
  TempFolder folder;
  const auto machine = folder.path() / "two-mirrors.machine";
  std::ofstream(machine) << "ram B8000-B800F fill=10\nmirror B8010-B801F of=B8000\n"
                            "rom B8020-B802F fill=C0\nmirror B8030-B803F of=B8020\n";
  const ProcessResult run =
      run_process({k_binary}, "47104\n47104\n64\ny\ny\nn\n", {{"CELLMAP_MACHINE", machine.string()}});
  EXPECT_EQ(0, run.exit_status);
  std::string expected;
  for (int i = 0; i < 32; ++i) expected += "10 ";
  for (int i = 0; i < 32; ++i) expected += "C0 ";
  EXPECT_EQ(expected, dumped_bytes(run.out));
}

TEST(MachineRun, OddBytesAreShownEscapedAndAReadErrorIsAnError) {
  TempFolder folder;
  const auto file = folder.path() / "odd.machine";
  const std::string name = file.string();
  struct Case {
    const char* what;
    std::string text;
    std::string err;  ///< standard error, exactly; empty for a machine that loads
  };
  const Case cases[] = {
      {"a leading byte-order mark", "\xEF\xBB\xBFname marked\nram A0000-AFFFF\n", ""},
      {"a byte-order mark further on", "name marked\n\xEF\xBB\xBFram A0000-AFFFF\n",
       "cellmap: " + name + ":2: unknown word '\\xEF\\xBB\\xBFram' (a line starts with name, a20, ram, "
       "rom, stuck, mirror, shared or nothing)\n"},
      {"a NUL byte in an address", "ram 0-FF\0\n"s,
       "cellmap: " + name + ":1: bad address 'FF\\x00' (addresses are hexadecimal, up to 10FFEF)\n"},
      {"a NUL byte in a file name", "rom 0-F image=\0x\n"s,
       "cellmap: " + name + ":1: image= takes a file name without a NUL byte, not '\\x00x'\n"},
      {"control sequences", "ram 0-F\x1B[2J\xC2\x9B\n",
       "cellmap: " + name + ":1: bad address 'F\\x1B[2J\\xC2\\x9B' (addresses are hexadecimal, up to 10FFEF)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    const ProcessResult run = run_process({k_binary}, "\n\n\n\n\n\n", {{"CELLMAP_MACHINE", name}});
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.err.empty() ? 0 : 2, run.exit_status);
  }

  struct Unreadable {
    std::string path;
    std::string reason;
  };
  const Unreadable unreadable[] = {
      {"/proc/self/mem", "Input/output error"},  // a read error at the first byte
      {folder.path().string(), "Is a directory"},
      {folder.path().string() + "/new\nline", "No such file or directory"},
  };
  for (const Unreadable& u : unreadable) {
    SCOPED_TRACE(u.path);
    const ProcessResult run = run_process({k_binary}, "", {{"CELLMAP_MACHINE", u.path}});
    EXPECT_EQ(2, run.exit_status);
    std::string shown = u.path;
    if (const auto feed = shown.find('\n'); feed != std::string::npos) shown.replace(feed, 1, "\\x0A");
    EXPECT_EQ("cellmap: " + shown + ": cannot read the machine file: " + u.reason + "\n", run.err);
  }
}

/// Waits until the process has a mapping of `file`; returns whether it came before the deadline.
bool wait_for_mapping(pid_t pid, const std::filesystem::path& file) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
  while (read_file(maps).find(file.string()) == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(MachineRun, ASharedFileThatShrinksEndsTheRunWithADeviceError) {
  TempFolder folder;
  const auto guest = folder.write("guest.ram", std::vector<std::uint8_t>(0x100000, 0x3C));
  const auto machine = folder.path() / "shared.machine";
  std::ofstream(machine) << "shared 00000-FFFFF file=guest.ram\n";
  Process run({k_binary}, {{"CELLMAP_MACHINE", machine.string()}});
  // Cut by another process while the dialogue waits for its answers.
  ASSERT_TRUE(wait_for_mapping(run.pid(), guest));
  ASSERT_EQ(0, ::truncate(guest.c_str(), 4096));
  const ProcessResult result = run.finish("0\n65535\n\nn\nn\nn\n");

  EXPECT_EQ(57, result.exit_status);
  EXPECT_EQ("cellmap: shared file " + guest.string() + " shrank while the run was using it\n", result.err);
  // Everything up to the first lost byte is written: the block that starts at 0 and each pass's
  // status line, the failed pass's too, then the failure.
  const std::string report = result.out.substr(result.out.find("Generate Printout (Y/N): n\r\n"));
  EXPECT_NE(std::string::npos, report.find("Testing segment 0   0   :0   -Testing segment 10  "));
  const std::string end = "Testing segment 100 \r\nDevice I/O error in module CELLMAP  at address ";
  ASSERT_NE(std::string::npos, report.find(end)) << report;
  EXPECT_EQ(report.find(end) + end.size() + 9 + 2, report.size());
}

}  // namespace
