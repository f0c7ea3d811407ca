// Machine files as a redirected run meets them: several mirrors, and a shared file that shrinks
// while the run has it mapped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;

/// The dumped bytes of a run's report, each as its two digits, in order.
std::string dumped_bytes(const std::string& out) {
  std::string bytes;
  for (std::size_t dot = out.find('\xFA'); dot != std::string::npos; dot = out.find('\xFA', dot + 1))
    bytes += out.substr(dot - 2, 2) + ' ';
  return bytes;
}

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

}  // namespace
