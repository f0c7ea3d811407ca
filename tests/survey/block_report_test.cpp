/*
 * Checks what the block report writes to screen and printer for memory laid out in a FakeMemory.
 * The fixture's sweep() turns a range into settings, runs run_sweep with a new BlockReport and
 * closes it; the tests then read text_rows(), paper() or the cursor. The last test first feeds
 * report_bytes itself, to compare two recorded channels. A block's second address is that of the
 * first byte after it.
 */
#include "survey/block_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_console.h"
#include "support/fake_memory.h"
#include "support/recording_channel.h"
#include "support/screen_text.h"
#include "survey/sweep.h"

namespace {

using Kind = FakeMemory::Kind;
const std::string k_gap(9, ' ');

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

struct BlockReportTest : ::testing::Test {
  /// Sweeps and closes the report; the screen is the text screen, the printer a recorder.
  void sweep(std::int32_t start, std::int32_t end, std::int32_t interval) {
    settings.start_segment = start;
    settings.end_segment = end;
    settings.last_offset = interval - 1;
    BlockReport report(print, settings);
    run_sweep(settings, memory, screen, print, report);
    report.close_report();
  }

  /// Rows 1 to 24 without their trailing blanks, up to the last row that is not empty.
  std::vector<std::string> text_rows() const {
    // Line ends after the last text are lost here, so tests that care about them check the cursor
    // too.
    std::vector<std::string> rows;
    for (int r = 1; r <= 24; ++r) rows.push_back(trimmed_row_text(screen, r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  /// What the printer's device took.
  const std::string& paper() const { return fake.printer.paper; }

  FakeMemory memory;
  SurveySettings settings;
  FakeConsole fake;
  // Bound to fake, which must stay declared above so that it is constructed first.
  TextScreen& screen = fake.screen();
  PrintState& print = fake.print();
};

TEST_F(BlockReportTest, BuiltInPcWithTheDefaults) {
  memory.set(0xA0000, 0xAFFFF, Kind::ram).set(0xB8000, 0xBFFFF, Kind::ram);
  settings.printout = 1;
  sweep(40960, 65535, 256);
  EXPECT_EQ("A000:0   -B000:0   " + k_gap + "B800:0   -C000:0   " + k_gap + "\r\n", paper());
  EXPECT_EQ(std::vector<std::string>{"A000:0   -B000:0            B800:0   -C000:0"}, text_rows());
  EXPECT_EQ((ScreenPosition{2, 1}), screen.position());
}

TEST_F(BlockReportTest, RamDumpOfTheFirst40Bytes) {
  // 40 bytes at 4 columns each fill two 80-column rows; the end address is offset 40, 28 in
  // hexadecimal.
  memory.set(0xA0000, 0xA0027, Kind::ram, 0x5A);
  settings.show_ram_data = 1;
  sweep(40960, 40960, 256);
  std::string line = repeat(" 5A\xFA", 20);
  // The line end that opens the end text only finishes the full dump line.
  EXPECT_EQ((std::vector<std::string>{"A000:0   - START RAM BLOCK", "", line, line,
                                      "END RAM BLOCK -A000:28"}),
            text_rows());
  EXPECT_EQ((ScreenPosition{8, 1}), screen.position());
}

TEST_F(BlockReportTest, ThreeBlocksShareALineAndTheThirdZoneAdvanceEndsIt) {
  // A block and its gap take 19 + 9 = 28 columns, so the third starts at column 57 and ends at 75.
  // Nine more blanks do not fit into 80 columns, and the fourth block moves to the next row.
  for (std::uint32_t block = 0; block < 4; ++block)
    memory.set(0xA0000 + 32 * block, 0xA000F + 32 * block, Kind::ram);
  sweep(40960, 40960, 256);
  EXPECT_EQ((std::vector<std::string>{
                "A000:0   -A000:10  " + k_gap + "A000:20  -A000:30  " + k_gap + "A000:40  -A000:50",
                "A000:60  -A000:70"}),
            text_rows());
  EXPECT_EQ((ScreenPosition{3, 1}), screen.position());
}

TEST_F(BlockReportTest, BlockAddressesAreThoseOfTheirOwnPasses) {
  memory.set(0xA0000, 0xA7F7F, Kind::ram);
  sweep(0xA000, 0xA7F0, 256);
  EXPECT_EQ(std::vector<std::string>{"A000:0   -A7F0:80"}, text_rows());
}

TEST_F(BlockReportTest, OverlappingPassesReportTheirBoundariesTwice) {
  memory.set(0xA0000, 0xA0061, Kind::ram);
  // The step is 100 / 16 = 6 segments, so pass A006 starts at linear A0060, two bytes before the
  // RAM ends. The end is met at offset 98 of the first pass and at offset 2 of the second.
  sweep(0xA000, 0xA006, 100);
  EXPECT_EQ(std::vector<std::string>{"A000:0   -A000:62  " + k_gap + "A006:0   -A006:2"}, text_rows());
}

TEST_F(BlockReportTest, BlockStillOpenAtTheEndGetsNoEndText) {
  memory.set(0xA0000, 0xA00FF, Kind::ram);
  settings.printout = 1;
  // An end address needs a byte that is not RAM after the block, and this sweep stops at the last
  // RAM byte.
  sweep(0xA000, 0xA000, 256);
  EXPECT_EQ("A000:0   -\r\n", paper());
}

TEST_F(BlockReportTest, FourDigitOffsetsFillTheirField) {
  // Offsets from 100 hex up wrap past 1 MiB to address 0, hence the second range; it stops at
  // 0FEFE so that offset FFFF is the first without RAM.
  memory.set(0xFFF00, 0xFFFFF, Kind::ram).set(0x00000, 0x0FEFE, Kind::ram);
  settings.printout = 1;
  sweep(0xFFF0, 0xFFF0, 65536);
  EXPECT_EQ("FFF0:0   -FFF0:FFFF" + k_gap + "\r\n", paper());
}

TEST_F(BlockReportTest, RomDumpAloneFramesEachBlockWithEmptyLines) {
  memory.set(0xA0000, 0xA0001, Kind::rom, 0x00)
      .set(0xA0002, 0xA0003, Kind::rom, 0xFF)
      .set(0xA0004, 0xA0007, Kind::ram);
  settings.show_rom_data = 1;
  sweep(0xA000, 0xA000, 16);
  EXPECT_EQ((std::vector<std::string>{" 0 \xFA 0 \xFA FF\xFA FF\xFA", "", "A000:4   -A000:8", "",
                                      repeat(" FF\xFA", 8)}),
            text_rows());
}

TEST_F(BlockReportTest, NoRamInTheRangeGivesOnlyTheClosingLineEnd) {
  settings.printout = 1;
  sweep(0xA000, 0xA00F, 16);
  EXPECT_EQ("\r\n", paper());
  EXPECT_EQ((ScreenPosition{2, 1}), screen.position());
}

TEST(BlockReportCopies, PrinterGetsTheScreensCharactersWithoutTheStatusLine) {
  FakeMemory memory;
  memory.set(0xA0010, 0xA001F, Kind::ram, 0x07).set(0xA0030, 0xA0033, Kind::ram, 0xC3);
  SurveySettings settings{0xA000, 0xA005, 15, 1, 1, 1};
  RecordingChannel screen_recorder, printer;
  PrintState print(screen_recorder, printer);
  BlockReport report(print, settings);
  std::int32_t was_ram = 0;
  // The 96 offsets cover the same bytes as the settings' six passes of 16. Each call's result goes
  // into the next, so that a block stays open across calls.
  for (std::uint16_t offset = 0; offset < 0x60; ++offset) {
    const ProbedByte probed = probe_byte(memory, 0xA000, offset);
    was_ram = report.report_bytes(0xA000, offset, std::span(&probed, 1), was_ram);
  }
  report.close_report();
  EXPECT_EQ(screen_recorder.text, printer.text);
  EXPECT_NE(std::string::npos, printer.text.find(" START RAM BLOCK\n\n 7 \xFA"));
  EXPECT_NE(std::string::npos, printer.text.find("\nEND RAM BLOCK -A000:34  "));

  FakeConsole fake;
  BlockReport sweep_report(fake.print(), settings);
  run_sweep(settings, memory, fake.screen(), fake.print(), sweep_report);
  EXPECT_EQ(std::string::npos, fake.printer.paper.find("Testing"));
}

}  // namespace
