/*
 * Checks which bytes a sweep tests, in what order, and what it makes of them. run_sweep hands
 * RecordingReport runs of probed bytes, and it keeps one Probe a byte, so the tests index by byte
 * and do not depend on how long the runs are. The fixture's sweep() sets up a range and returns
 * those records; probe_byte is also tested on its own. RAM is marked by -1, anything else by 0.
 */
#include "survey/sweep.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "support/fake_console.h"
#include "support/fake_memory.h"
#include "support/screen_text.h"

namespace {

struct Probe {
  std::int32_t segment, offset, old_value, was_ram, is_ram;
  friend bool operator==(const Probe&, const Probe&) = default;
};

struct RecordingReport {
  std::int32_t report_bytes(std::int32_t segment, std::int32_t first_offset,
                            std::span<const ProbedByte> bytes, std::int32_t was_ram) {
    // The state goes from byte to byte inside a run and is returned at its end; run_sweep passes
    // it into the next call, which is how it crosses passes.
    for (const ProbedByte& byte : bytes) {
      probes.push_back({segment, first_offset++, byte.old_value, was_ram, byte.is_ram()});
      was_ram = byte.is_ram();
    }
    return was_ram;
  }
  std::vector<Probe> probes;
};

struct SweepTest : ::testing::Test {
  std::vector<Probe> sweep(std::int32_t start, std::int32_t end, std::int32_t interval) {
    SurveySettings settings;
    settings.start_segment = start;
    settings.end_segment = end;
    // An inclusive last offset: an interval of 65536 becomes 65535.
    settings.last_offset = interval - 1;
    RecordingReport report;
    run_sweep(settings, memory, screen, print, report);
    return report.probes;
  }

  FakeMemory memory;
  FakeConsole fake;
  TextScreen& screen = fake.screen();
  PrintState& print = fake.print();
};

struct CoverageCase {
  std::int32_t start, end, interval;
  std::vector<std::int32_t> first_segments;
  std::size_t segments;
};

class SweepCoverage : public SweepTest, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(SweepCoverage, TestsEachPassFromOffsetZeroToTheLastOffset) {
  const CoverageCase& c = GetParam();
  auto probes = sweep(c.start, c.end, c.interval);
  ASSERT_EQ(c.segments * static_cast<std::size_t>(c.interval), probes.size());
  std::vector<std::int32_t> segments;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    EXPECT_EQ(static_cast<std::int32_t>(i % static_cast<std::size_t>(c.interval)), probes[i].offset);
    if (probes[i].offset == 0) segments.push_back(probes[i].segment);
  }
  // min keeps resize from padding a short list with zeros, which would read as passes at segment
  // 0.
  segments.resize(std::min(segments.size(), c.first_segments.size()));
  EXPECT_EQ(c.first_segments, segments);
}

// The step is interval / 16 segments, rounded down: 24576 / 16 = 1536 passes for 256, and for 100
// a step of 6, with the last pass at 65530. The end segment itself can start a pass, and an end
// below the start gives none.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SweepCoverage,
    ::testing::Values(CoverageCase{40960, 65535, 256, {40960, 40976, 40992}, 1536},
                      CoverageCase{40960, 65535, 65536, {40960, 45056, 49152, 53248, 57344, 61440}, 6},
                      CoverageCase{40960, 65535, 100, {40960, 40966, 40972}, (65535 - 40960) / 6 + 1},
                      CoverageCase{50000, 40000, 256, {}, 0},
                      CoverageCase{65535, 65535, 16, {65535}, 1}));

TEST_F(SweepTest, ResultCarriesAcrossPasses) {
  memory.set(0xA0000, 0xA00FF, FakeMemory::Kind::ram);
  auto probes = sweep(0xA000, 0xA00F, 16);
  ASSERT_EQ(256u, probes.size());
  EXPECT_EQ((Probe{0xA000, 0, 0x3C, 0, -1}), probes[0]);
  EXPECT_EQ((Probe{0xA001, 0, 0x3C, -1, -1}), probes[16]);
}

TEST_F(SweepTest, OverlappingPassesTestTheSharedBytesTwice) {
  memory.set(0xA0000, 0xA005F, FakeMemory::Kind::ram);
  auto probes = sweep(0xA000, 0xA006, 100);  // step 6 segments: 96 bytes, 4 tested twice
  ASSERT_EQ(200u, probes.size());
  EXPECT_EQ((Probe{0xA000, 95, 0x3C, -1, -1}), probes[95]);
  EXPECT_EQ((Probe{0xA000, 96, 0xFF, -1, 0}), probes[96]);
  EXPECT_EQ((Probe{0xA006, 0, 0xFF, 0, 0}), probes[100]);  // linear A0060 again
}

TEST_F(SweepTest, ByteThatHoldsOnlyOnePatternIsNotRamAndEveryByteIsRestored) {
  // The four passes of 16 bytes meet one kind each, the last having nothing behind it, so indexes
  // 0, 16, 32 and 48 are their first bytes. The stuck 0x35 gives 0x34 because its bit 0 reads as
  // 0.
  memory.set(0x00000, 0x0000F, FakeMemory::Kind::ram, 0x12)
      .set(0x00010, 0x0001F, FakeMemory::Kind::stuck_bit0, 0x35)
      .set(0x00020, 0x0002F, FakeMemory::Kind::rom, 0x77);
  auto probes = sweep(0, 3, 16);
  EXPECT_EQ((Probe{0, 0, 0x12, 0, -1}), probes[0]);
  EXPECT_EQ((Probe{1, 0, 0x34, -1, 0}), probes[16]);  // reads 0x54 for 0x55, AA holds: not RAM
  EXPECT_EQ((Probe{2, 0, 0x77, 0, 0}), probes[32]);
  EXPECT_EQ((Probe{3, 0, 0xFF, 0, 0}), probes[48]);
  EXPECT_EQ(0x12, memory.stored(0x00000));
  EXPECT_EQ(0x34, memory.stored(0x00010));  // the restore writes what was read
  EXPECT_EQ(0x77, memory.stored(0x00020));
  EXPECT_EQ(64 * 3, memory.writes);  // every byte written three times, ROM and nothing too
}

TEST(ProbeByte, GivesTheOldValueWhatEachPatternReadBackAndWhetherBothHeld) {
  struct Case {
    FakeMemory::Kind kind;
    std::uint8_t old_value, after_55, after_aa;
    std::int32_t is_ram;
  };
  for (const Case& c : {Case{FakeMemory::Kind::ram, 0x3C, 0x55, 0xAA, -1},
                        Case{FakeMemory::Kind::stuck_bit0, 0x3C, 0x54, 0xAA, 0},
                        Case{FakeMemory::Kind::rom, 0x3C, 0x3C, 0x3C, 0},
                        Case{FakeMemory::Kind::nothing, 0xFF, 0xFF, 0xFF, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FakeMemory memory;
    memory.set(0x12345, 0x12345, c.kind);
    // 0x1234 * 16 + 5 is 0x12345, the byte set above. The three writes are 55, AA and the old
    // value.
    const ProbedByte probed = probe_byte(memory, 0x1234, 5);
    EXPECT_EQ(c.old_value, probed.old_value);
    EXPECT_EQ(c.after_55, probed.after_55);
    EXPECT_EQ(c.after_aa, probed.after_aa);
    EXPECT_EQ(c.is_ram, probed.is_ram());
    EXPECT_EQ(3, memory.writes);
  }
}

TEST_F(SweepTest, MemoryThatFailsEndsTheSweepBeforeTheByteThatMetItIsReported) {
  memory.set(0xA0000, 0xA00FF, FakeMemory::Kind::ram);
  // A0012 is offset 2 of the pass at A001, so 16 bytes of the first pass and two of this one are
  // reported, 18 in all.
  memory.fail_at = 0xA0012;
  RecordingReport report;
  SurveySettings settings;
  settings.start_segment = 0xA000;
  settings.end_segment = 0xA00F;
  settings.last_offset = 15;
  try {
    run_sweep(settings, memory, screen, print, report);
    FAIL() << "the sweep went on over failed memory";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(Failure::device_io_error, failure.number());
  }
  ASSERT_EQ(18u, report.probes.size());
  EXPECT_EQ((Probe{0xA001, 1, 0x3C, -1, -1}), report.probes.back());
}

TEST_F(SweepTest, StatusLineShowsTheSegmentOnRow25AndLeavesAPendingWrapPending) {
  screen.move_cursor(24, 1);
  // 80 characters leave the cursor at column 80 with the wrap still due. If the status line lost
  // that state, y would not wrap; as it is, y scrolls the x row up to row 23 and lands in column 1
  // of row 24.
  for (int i = 0; i < 80; ++i) screen.put_char('x');
  ASSERT_EQ(80, screen.column());

  sweep(16, 16, 16);

  EXPECT_EQ("Testing segment 10   ", row_text(screen, 25).substr(0, 21));
  EXPECT_EQ(80, screen.column());
  screen.put_char('y');
  EXPECT_EQ('x', screen.cell(23, 80).character);
  EXPECT_EQ('y', screen.cell(24, 1).character);
}

}  // namespace
