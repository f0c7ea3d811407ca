// --map as users run it: the map of a machine file, what it does to a shared file, memory that
// fails under it, and a run that needs no terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/pty_pair.h"
#include "support/temp_folder.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;

ProcessResult map_of(const std::filesystem::path& machine) {
  return run_process({k_binary, "--map", "--machine=" + machine.string()}, "");
}

TEST(MemoryMap, AFaultyBitAndTwoRomsMapAsTheirClasses) {
  TempFolder folder;
  const auto machine = folder.path() / "example.machine";
  std::ofstream(machine) << "ram 00000-9FFFF\nram A0000-A407F\nstuck A4080-A40FF and=FE\nram A4100-AFFFF\n"
                            "rom C0000-C7FFF fill=AA\nrom F0000-FFFFF\n";
  const ProcessResult run = map_of(machine);
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ(
      "00000000-000a407f : RAM\n"
      "000a4080-000a40ff : faulty RAM\n"
      "000a4100-000affff : RAM\n"
      "000b0000-000bffff : nothing\n"
      "000c0000-000c7fff : ROM\n"
      "000c8000-000effff : nothing\n"
      "000f0000-000fffff : ROM\n",
      run.out);
}

TEST(MemoryMap, LeavesASharedFileAsItWas) {
  TempFolder folder;
  std::vector<std::uint8_t> bytes(0x10000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  const auto guest = folder.write("guest.ram", bytes);
  const std::string before = read_file(guest);
  const auto machine = folder.path() / "shared.machine";
  std::ofstream(machine) << "shared D0000-DFFFF file=guest.ram\n";
  const ProcessResult run = map_of(machine);
  EXPECT_EQ(0, run.exit_status);
  EXPECT_EQ("00000000-000cffff : nothing\n000d0000-000dffff : RAM\n000e0000-000fffff : nothing\n", run.out);
  EXPECT_TRUE(before == read_file(guest)) << "the shared file changed";
}

TEST(MemoryMap, ASharedFileThatShrinksEndsTheMapWithADeviceError) {
  TempFolder folder;
  // Below the shared file, 12285 regions of 32 bytes or less: more lines than standard output
  // holds, so that the map waits for its reader before it reaches the file.
  std::string text;
  std::string expected;
  char line[96];
  constexpr std::uint32_t k_pairs_end = 4095 * 0x40;  // a machine holds at most 8192 ranges
  for (std::uint32_t at = 0; at < k_pairs_end; at += 0x40) {
    std::snprintf(line, sizeof line, "ram %05X-%05X\nstuck %05X-%05X and=FE\n", at, at + 0xF, at + 0x10, at + 0x1F);
    text += line;
    const std::uint32_t nothing_end = at + 0x40 == k_pairs_end ? 0x7FFFF : at + 0x3F;
    std::snprintf(line, sizeof line, "%08x-%08x : RAM\n%08x-%08x : faulty RAM\n%08x-%08x : nothing\n", at,
                  at + 0xF, at + 0x10, at + 0x1F, at + 0x20, nothing_end);
    expected += line;
  }
  text += "shared 80000-FFFFF file=guest.ram\n";
  const auto guest = folder.write("guest.ram", std::vector<std::uint8_t>(0x80000, 0x3C));
  const auto machine = folder.path() / "shrinking.machine";
  std::ofstream(machine) << text;

  Process run({k_binary, "--map", "--machine=" + machine.string()});
  ASSERT_TRUE(eventually([&] { return sleeps_in_poll(run.pid()); }));
  // Its first page stays: the map fails in the block at 81000.
  ASSERT_EQ(0, ::truncate(guest.c_str(), 4096));
  const ProcessResult result = run.finish("");
  EXPECT_EQ(57, result.exit_status);
  EXPECT_EQ("cellmap: shared file " + guest.string() + " shrank while the run was using it\n", result.err);
  // The RAM from 80000 was still open when the memory failed: no line reaches the failure.
  EXPECT_TRUE(expected == result.out) << result.out.substr(result.out.size() - std::min<std::size_t>(200, result.out.size()));
}

TEST(MemoryMap, NeedsNoTerminalDescriptionAndNoPrinter) {
  PtyPair terminal;
  // Standard input and output a terminal whose description a survey could not drive, and a
  // printer setting that would stop a survey before it started.
  Process run({k_binary, "--map"}, {{"TERM", "dumb"}, {"CELLMAP_LPT1_TIMEOUT", "soon"}}, [&terminal] {
    dup2(terminal.slave, STDIN_FILENO);
    dup2(terminal.slave, STDOUT_FILENO);
  });
  const std::string shown = terminal.read_until("000f0000-000fffff : ROM", std::chrono::seconds(10));
  const ProcessResult result = run.finish("");
  EXPECT_EQ(0, result.exit_status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(0u, shown.find("00000000-000affff : RAM\r\n")) << shown;
}

}  // namespace
