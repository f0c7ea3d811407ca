#include "survey/memory_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_memory.h"

namespace {

using Kind = FakeMemory::Kind;

std::vector<MemoryRegion> map_of(FakeMemory& memory, std::uint32_t last_address = 0xFFFFF) {
  std::vector<MemoryRegion> regions;
  map_memory(memory, last_address, [&](const MemoryRegion& region) { regions.push_back(region); });
  return regions;
}

TEST(MemoryMap, ClassifiesEachByteAndSteadyBytesByTheirBlock) {
  FakeMemory memory;
  memory.set(0x00000, 0x007FF, Kind::ram)
      .set(0x00800, 0x0087F, Kind::stuck_bit0)
      .set(0x00880, 0x00FFF, Kind::ram)
      // One block: ROM, then bytes with nothing behind them, which read FF: all of it is ROM.
      .set(0x01000, 0x013FF, Kind::rom, 0x12)
      // A block of ROM that holds FF alone cannot be told from nothing.
      .set(0x01800, 0x01FFF, Kind::rom, 0xFF)
      // RAM and ROM in one block: the block's steady bytes are ROM, its RAM is RAM.
      .set(0x02000, 0x023FF, Kind::ram)
      .set(0x02400, 0x0247F, Kind::rom, 0x00)
      // RAM and nothing in one block: the steady bytes read FF alone, so they are nothing.
      .set(0x02800, 0x028FF, Kind::ram);
  const std::vector<MemoryRegion> expected{
      {0x00000, 0x007FF, MemoryClass::ram},     {0x00800, 0x0087F, MemoryClass::faulty_ram},
      {0x00880, 0x00FFF, MemoryClass::ram},     {0x01000, 0x017FF, MemoryClass::rom},
      {0x01800, 0x01FFF, MemoryClass::nothing}, {0x02000, 0x023FF, MemoryClass::ram},
      {0x02400, 0x027FF, MemoryClass::rom},     {0x02800, 0x028FF, MemoryClass::ram},
      {0x02900, 0xFFFFF, MemoryClass::nothing}};
  EXPECT_EQ(expected, map_of(memory));
}

TEST(MemoryMap, AnAddressSpaceOfOneClassIsOneRegion) {
  FakeMemory nothing;
  EXPECT_EQ((std::vector<MemoryRegion>{{0, 0xFFFFF, MemoryClass::nothing}}), map_of(nothing));
  FakeMemory ram;
  ram.set(0, 0xFFFFF, Kind::ram);
  EXPECT_EQ((std::vector<MemoryRegion>{{0, 0xFFFFF, MemoryClass::ram}}), map_of(ram));
}

TEST(MemoryMap, PutsEveryByteBack) {
  FakeMemory memory;
  memory.set(0x00000, 0x0FFFF, Kind::ram, 0x3C).set(0x10000, 0x1FFFF, Kind::stuck_bit0, 0x5A);
  map_of(memory);
  for (std::uint32_t address = 0; address <= 0x1FFFF; ++address)
    ASSERT_EQ(address < 0x10000 ? 0x3C : 0x5A, memory.stored(address)) << std::hex << address;
  EXPECT_EQ(3L * 0x100000, memory.writes);
}

TEST(MemoryMap, ReachesTheHighMemoryAreaThroughSegmentFFFF) {
  EXPECT_EQ(0x0000, window_address(0x00000).segment);
  EXPECT_EQ(0xF000, window_address(0xFFFFF).segment);
  EXPECT_EQ(0xFFFF, window_address(0xFFFFF).offset);
  EXPECT_EQ(0xFFFF, window_address(0x100000).segment);
  EXPECT_EQ(0x0010, window_address(0x100000).offset);
  EXPECT_EQ(0xFFFF, window_address(0x10FFEF).offset);

  // The fake wraps at 1 MiB, so FFFF:0010 on reaches its first 64 KiB again; the last block is
  // the 2032 bytes up to 10FFEF.
  FakeMemory memory;
  memory.set(0x00000, 0x0FFEF, Kind::ram);
  const std::vector<MemoryRegion> expected{{0x000000, 0x00FFEF, MemoryClass::ram},
                                           {0x00FFF0, 0x0FFFFF, MemoryClass::nothing},
                                           {0x100000, 0x10FFEF, MemoryClass::ram}};
  EXPECT_EQ(expected, map_of(memory, 0x10FFEF));
}

TEST(MemoryMap, FailedMemoryEndsTheMapBeforeTheBlockThatMetIt) {
  FakeMemory memory;
  memory.set(0x00000, 0x007FF, Kind::ram).set(0x00800, 0x0087F, Kind::stuck_bit0).set(0x00880, 0x01FFF, Kind::ram);
  memory.fail_at = 0x1234;
  // The RAM from 880 is still open when its next block fails: it is not handed over.
  const std::vector<MemoryRegion> expected{{0x00000, 0x007FF, MemoryClass::ram},
                                           {0x00800, 0x0087F, MemoryClass::faulty_ram}};
  EXPECT_EQ(expected, map_of(memory));
  EXPECT_TRUE(memory.failed());
  // Nothing is tested after the byte that met the failure, which is put back.
  EXPECT_EQ(3L * 0x1235, memory.writes);
}

/// Counts the holds alive, and the writes made while none is.
struct CountedHold {
  CountedHold() { ++alive; }
  ~CountedHold() { --alive; }
  CountedHold(const CountedHold&) = delete;
  CountedHold& operator=(const CountedHold&) = delete;
  static inline int alive = 0;
};

struct HoldCheckingMemory {
  struct Place {
    std::uint8_t read() const { return inner.read(); }
    void write(std::uint8_t value) const {
      if (CountedHold::alive == 0) ++*unheld_writes;
      inner.write(value);
    }
    FakeMemory::Place inner;
    long* unheld_writes;
  };
  Place place(std::uint16_t segment, std::uint16_t offset) { return {memory.place(segment, offset), &unheld_writes}; }
  OnePlace<Place> places(std::uint16_t segment, std::uint16_t offset, std::size_t) {
    return {place(segment, offset)};
  }
  std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset) { return memory.read_byte(segment, offset); }
  void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    memory.write_byte(segment, offset, value);
  }
  bool failed() const noexcept { return memory.failed(); }

  FakeMemory memory;
  long unheld_writes = 0;
};

TEST(MemoryMap, TestsEachBlockUnderTheHoldAndHandsRegionsOverOutsideIt) {
  HoldCheckingMemory checked;
  checked.memory.set(0x00000, 0x9FFFF, Kind::ram).set(0xF0000, 0xFFFFF, Kind::rom);
  int regions = 0;
  map_memory<CountedHold>(checked, 0xFFFFF, [&](const MemoryRegion&) {
    EXPECT_EQ(0, CountedHold::alive);
    ++regions;
  });
  EXPECT_EQ(3, regions);
  EXPECT_EQ(0, checked.unheld_writes);
  EXPECT_EQ(3L * 0x100000, checked.memory.writes);
}

TEST(MapLine, IsTheRegionInTheFormOfProcIomem) {
  const std::pair<MemoryRegion, std::string> cases[] = {
      {{0xA0000, 0xAFFFF, MemoryClass::ram}, "000a0000-000affff : RAM\n"},
      {{0xA4080, 0xA40FF, MemoryClass::faulty_ram}, "000a4080-000a40ff : faulty RAM\n"},
      {{0xC0000, 0xC7FFF, MemoryClass::rom}, "000c0000-000c7fff : ROM\n"},
      {{0x00000, 0x10FFEF, MemoryClass::nothing}, "00000000-0010ffef : nothing\n"},
  };
  for (const auto& [region, line] : cases) EXPECT_EQ(line, MapLine(region).view());
}

}  // namespace
