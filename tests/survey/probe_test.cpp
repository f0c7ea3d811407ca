#include "survey/probe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/machine_file.h"
#include "support/fake_memory.h"
#include "support/temp_folder.h"

namespace {

// Ranges that meet inside pages, masks, a mirror of each, nothing between them, and a device:
// every kind of run the machine hands out, and every way one ends.
constexpr const char* k_mixed_machine =
    "ram     A0000-A0047 fill=11\n"
    "stuck   A0048-A0107 and=FE or=01\n"
    "rom     A0108-A0110 fill=C3\n"
    "ram     A0111-A02FF\n"
    "mirror  A0300-A04FF of=A0000\n"
    "shared  A0600-A06FF file=/dev/zero offset=0\n"
    "rom     A0700-A07FF\n";

std::vector<ProbedByte> one_at_a_time(Machine& machine, std::uint16_t segment, std::size_t count) {
  std::vector<ProbedByte> probed;
  for (std::size_t offset = 0; offset < count; ++offset)
    probed.push_back(probe_byte(machine, segment, static_cast<std::uint16_t>(offset)));
  return probed;
}

// The bytes tested a run at a time are tested exactly as one at a time: the same values read,
// and the same memory left behind, wherever a run starts and however long it may be.
TEST(ProbeBytes, TestsRunsOfAlikeBytesAsOneByteAtATime) {
  for (std::size_t longest : {std::size_t{1}, std::size_t{7}, std::size_t{256}, std::size_t{2048}}) {
    Machine by_runs(parse_machine_text(k_mixed_machine, "mixed.machine", "/"));
    Machine by_bytes(parse_machine_text(k_mixed_machine, "mixed.machine", "/"));
    const std::vector<ProbedByte> expected = one_at_a_time(by_bytes, 0xA000, 0x800);
    std::vector<ProbedByte> probed(0x800);
    for (std::size_t at = 0; at < probed.size(); at += longest) {
      const std::size_t count = std::min(longest, probed.size() - at);
      ASSERT_EQ(count, probe_bytes(by_runs, 0xA000, static_cast<std::uint16_t>(at),
                                   std::span(probed).subspan(at, count)));
    }
    EXPECT_EQ(expected, probed) << "runs of at most " << longest;
    for (std::uint16_t offset = 0; offset < 0x800; ++offset)
      EXPECT_EQ(by_bytes.read_byte(0xA000, offset), by_runs.read_byte(0xA000, offset)) << offset;
  }
}

TEST(ProbeBytes, StopsAtTheByteThatMetTheFailureAndCountsOnlyTheOnesBefore) {
  FakeMemory memory;
  memory.set(0xA0000, 0xA00FF, FakeMemory::Kind::ram);
  memory.fail_at = 0xA0010;
  std::array<ProbedByte, 64> probed{};
  EXPECT_EQ(16u, probe_bytes(memory, 0xA000, 0, probed));
}

}  // namespace
