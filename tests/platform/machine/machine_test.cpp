/*
 * Checks how a machine described in text behaves when its bytes are read and written, and which
 * messages bad descriptions give. Most tests pass a short description to make_machine, which
 * parses it and builds a Machine, then use peek and poke on linear addresses. Tests about address
 * wrapping call read_byte and write_byte with a segment and an offset instead. Tests of images and
 * shared files create them in a TempFolder and pass its path, because relative file names are
 * looked up there. The last tests go through load_machine, which takes a built-in name or the path
 * of a machine file.
 */
#include "platform/machine/machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/builtin_machines.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/machine_file.h"
#include "platform/machine/machine_loader.h"
#include "support/temp_folder.h"

namespace {

// The default folder for descriptions that name no relative file. It has to stay absent: the error
// table expects its path in the "No such file or directory" messages.
const std::filesystem::path k_absent_folder = "/nonexistent-cellmap-folder";

// Parses and builds in one step, so a MachineError from either stage reaches the caller. The name
// "test.machine" is what error messages print before the line number, and the expected texts rely
// on it.
Machine make_machine(std::string_view text, const std::filesystem::path& folder = k_absent_folder) {
  return Machine(parse_machine_text(text, "test.machine", folder));
}

// Returns the message of the MachineError that the text causes, or "no error" if the machine could
// be built. Another type of exception passes through and fails the test by itself.
std::string error_of(std::string_view text, const std::filesystem::path& folder = k_absent_folder) {
  try {
    make_machine(text, folder);
  } catch (const MachineError& error) {
    return error.what();
  }
  return "no error";
}

// Splits a linear address into the segment with the smallest offset: 0x1234 becomes 0123:0004. The
// segment is cut to 16 bits, so this works up to FFFFF; 100000 would turn into 0000:0000. Tests of
// higher addresses must call read_byte directly.
std::uint8_t peek(Machine& machine, std::uint32_t linear) {
  return machine.read_byte(static_cast<std::uint16_t>(linear >> 4),
                           static_cast<std::uint16_t>(linear & 0xF));
}

// Uses the same split as peek, so it has the same upper limit of FFFFF.
void poke(Machine& machine, std::uint32_t linear, std::uint8_t value) {
  machine.write_byte(static_cast<std::uint16_t>(linear >> 4),
                     static_cast<std::uint16_t>(linear & 0xF), value);
}

// The survey's test of one byte: 55 and AA written and read back, the old value restored.
bool behaves_as_ram(Machine& machine, std::uint16_t segment, std::uint16_t offset) {
  // The old value must be read before the first pattern goes in, since both patterns overwrite the
  // byte. Callers rely on RAM being unchanged after the probe.
  const std::uint8_t old = machine.read_byte(segment, offset);
  machine.write_byte(segment, offset, 0x55);
  bool ram = machine.read_byte(segment, offset) == 0x55;
  machine.write_byte(segment, offset, 0xAA);
  // A failed AA can only clear the result, never set it, so a failure with 55 stands. A bit stuck
  // at 0 in the lowest place reads 55 back as 54 but returns AA intact, so both patterns are
  // needed. There is no early return, because the old value still has to be written back.
  if (machine.read_byte(segment, offset) != 0xAA) ram = false;
  machine.write_byte(segment, offset, old);
  return ram;
}

// The same probe for a linear address, split as in peek and so limited to FFFFF. The number of
// arguments picks the overload.
bool behaves_as_ram(Machine& machine, std::uint32_t linear) {
  return behaves_as_ram(machine, static_cast<std::uint16_t>(linear >> 4),
                        static_cast<std::uint16_t>(linear & 0xF));
}

// Where RAM blocks start and end when the segments from `first_segment` to FFFF are swept with
// the interval 256, as "SSSS:O-SSSS:O" pairs.
std::string ram_blocks(Machine& machine, std::uint32_t first_segment) {
  // Records a position whenever the probe's answer changes. The sweep starts as "not RAM", so the
  // first change opens a block. A block's end is the first address that is no longer RAM: RAM at
  // A0000-AFFFF gives "A000:0-B000:0". A block still open after the last segment would be left
  // without an end.
  std::string blocks;
  bool was_ram = false;
  // The counter is wider than a segment: a 16-bit one would wrap from FFF0 to 0 and never end the
  // loop. A step of 16 paragraphs is 256 bytes, which matches the 256 offsets, so each byte is
  // probed once.
  for (std::uint32_t segment = first_segment; segment <= 0xFFFF; segment += 16) {
    for (std::uint16_t offset = 0; offset < 256; ++offset) {
      const bool ram = behaves_as_ram(machine, static_cast<std::uint16_t>(segment), offset);
      if (ram != was_ram) {
        char at[16];
        std::snprintf(at, sizeof at, "%X:%X", segment, offset);
        // A change to "not RAM" closes the open block with a dash. A change to RAM starts a new
        // block, set off by a space unless it is the first.
        if (!ram) {
          blocks += '-';
        } else if (!blocks.empty()) {
          blocks += ' ';
        }
        blocks += at;
      }
      was_ram = ram;
    }
  }
  return blocks;
}

// The values wrap from FF to 00. Started at 0x80, position 0x100 holds 80 again and position 0x1FF
// holds 7F, values the shared-file and live-rom tests count on.
std::vector<std::uint8_t> counting_bytes(std::size_t size, std::uint8_t from = 0) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), from);
  return bytes;
}

// The four values put each bit in both states. The probes at the end cover the first and last byte
// of the range, where an error in the bounds would show.
TEST(MachineKinds, RamKeepsWhatIsWritten) {
  Machine machine = make_machine("ram 00000-0FFFF");
  for (const std::uint8_t value : std::array<std::uint8_t, 4>{0x00, 0x55, 0xAA, 0xFF}) {
    poke(machine, 0x1234, value);
    EXPECT_EQ(value, peek(machine, 0x1234));
  }
  EXPECT_TRUE(behaves_as_ram(machine, 0x0000));
  EXPECT_TRUE(behaves_as_ram(machine, 0xFFFF));
}

// The fill value differs from the probe's two patterns, so a write that got through would show up
// in the read that follows.
TEST(MachineKinds, RomIgnoresWrites) {
  Machine machine = make_machine("rom 10000-1FFFF fill=3C");
  poke(machine, 0x10000, 0x55);
  EXPECT_EQ(0x3C, peek(machine, 0x10000));
  EXPECT_FALSE(behaves_as_ram(machine, 0x1FFFF));
  EXPECT_EQ(0x3C, peek(machine, 0x1FFFF));
}

// The masks apply to what is read: FF and 55 pass through and=FE as FE and 54, and 55 passes
// through or=80 as D5. AA has its lowest bit clear and its highest set, so it survives either
// mask, and the 55 step is what gives such a byte away in the probe.
TEST(MachineKinds, StuckRamReadsThroughItsMasks) {
  Machine machine = make_machine("stuck 00000-000FF and=FE fill=FF\nstuck 00100-001FF or=80");
  EXPECT_EQ(0xFE, peek(machine, 0x10));
  poke(machine, 0x10, 0x55);
  EXPECT_EQ(0x54, peek(machine, 0x10));
  poke(machine, 0x10, 0xAA);
  EXPECT_EQ(0xAA, peek(machine, 0x10));
  EXPECT_FALSE(behaves_as_ram(machine, 0x10));

  poke(machine, 0x110, 0x55);
  EXPECT_EQ(0xD5, peek(machine, 0x110));
  EXPECT_FALSE(behaves_as_ram(machine, 0x110));
}

// The first two addresses lie in a declared "nothing" range and the last two in no range at all;
// both kinds must behave alike.
TEST(MachineKinds, NothingReadsFFAndLosesWrites) {
  Machine machine = make_machine("nothing 00000-0FFFF\nram 10000-100FF");
  for (const std::uint32_t address : {0x0u, 0x8000u, 0x10100u, 0xFFFFFu}) {
    EXPECT_EQ(0xFF, peek(machine, address)) << std::hex << address;
    poke(machine, address, 0x12);
    EXPECT_EQ(0xFF, peek(machine, address)) << std::hex << address;
  }
}

// A mirrored address keeps its distance from the start of the mirror: BC123 is 123 into it and
// reaches B8123. One write goes in through the mirror and one through the target, so neither side
// can hold a copy of its own.
TEST(MachineMirror, ReachesItsTargetBothWays) {
  Machine machine = make_machine("ram B8000-BBFFF\nmirror BC000-BFFFF of=B8000");
  poke(machine, 0xBC123, 0x5A);
  EXPECT_EQ(0x5A, peek(machine, 0xB8123));
  poke(machine, 0xB8FFF, 0xA5);
  EXPECT_EQ(0xA5, peek(machine, 0xBCFFF));
  EXPECT_TRUE(behaves_as_ram(machine, 0xBFFFF));
}

// Ranges that start and end inside pages, and a mirror of all of them at an address that
// lines up with none of their page places: every byte must behave as its range says.
TEST(MachinePages, EveryByteBehavesAsItsRangeWhereRangesMeetInsidePages) {
  struct Range {
    std::uint32_t first;
    std::uint32_t last;
    std::string_view kind;  // the declaration's words after the range
    int initial;            // the value read first
    int after_5a;           // the value read after 5A is written
  };
  constexpr Range ranges[] = {
      {0x003, 0x007, "ram fill=11", 0x11, 0x5A},          {0x008, 0x00A, "rom fill=22", 0x22, 0x22},
      {0x00B, 0x00B, "stuck fill=FF and=0F", 0x0F, 0x0A}, {0x00C, 0x0FE, "ram fill=33", 0x33, 0x5A},
      {0x0FF, 0x1FF, "rom fill=44", 0x44, 0x44},  // crosses into the second page
      {0x200, 0x280, "stuck fill=00 or=81", 0x81, 0xDB},  {0x2F0, 0x3FF, "ram fill=55", 0x55, 0x5A},
  };
  // The mirror line comes before the ranges it reaches, so the order of lines must not matter. It
  // covers 400 (hexadecimal) bytes, from 20037 to 20436.
  std::string text = "mirror 20037-20436 of=00000\n";
  for (const Range& range : ranges) {
    // The range has to go between the kind and its options, so the words are split at the first
    // space: "ram fill=11" for 3 to 7 becomes "ram 00003-00007 fill=11". The pieces are views
    // without a terminating zero, which is why they are printed with explicit lengths.
    const std::string_view kind = range.kind.substr(0, range.kind.find(' '));
    const std::string_view options = range.kind.substr(range.kind.find(' ') + 1);
    char line[80];
    std::snprintf(line, sizeof line, "%.*s %05X-%05X %.*s\n", static_cast<int>(kind.size()),
                  kind.data(), range.first, range.last, static_cast<int>(options.size()),
                  options.data());
    text += line;
  }
  // Addresses that no range covers, such as 281 to 2EF, fall through to FF both before and after a
  // write.
  const auto expected = [&ranges](std::uint32_t address, bool written) {
    for (const Range& range : ranges) {
      if (address >= range.first && address <= range.last) {
        return written ? range.after_5a : range.initial;
      }
    }
    return 0xFF;
  };
  // Each pass gets a fresh machine. The first pass writes 5A to every byte, so a second pass on
  // the same machine would no longer find the initial values through the mirror.
  for (const std::uint32_t base : {0x00000u, 0x20037u}) {
    Machine machine = make_machine(text);
    for (std::uint32_t address = 0; address < 0x400; ++address) {
      EXPECT_EQ(expected(address, false), peek(machine, base + address)) << std::hex << address;
      poke(machine, base + address, 0x5A);
      EXPECT_EQ(expected(address, true), peek(machine, base + address)) << std::hex << address;
    }
  }
}

// The mirror spans a rom, a gap and stuck RAM, and must take on the behaviour of each. 10200
// reaches 00200, where 55 reads as 54 through and=FE, and the mirror shows the same 54 rather than
// a value of its own.
TEST(MachineMirror, ReachesWhatItsTargetHoldsAndNothingWhereItHoldsNothing) {
  Machine machine = make_machine(
      "rom 00000-000FF fill=12\n"
      "stuck 00200-002FF fill=FF and=FE\n"
      "mirror 10000-103FF of=00000\n");
  EXPECT_EQ(0x12, peek(machine, 0x10000));
  poke(machine, 0x10000, 0x55);
  EXPECT_EQ(0x12, peek(machine, 0x00000));
  EXPECT_EQ(0xFF, peek(machine, 0x10100));  // 00100 holds nothing
  poke(machine, 0x10100, 0x00);
  EXPECT_EQ(0xFF, peek(machine, 0x10100));
  poke(machine, 0x10200, 0x55);
  EXPECT_EQ(0x54, peek(machine, 0x00200));
  EXPECT_EQ(0x54, peek(machine, 0x10200));
}

// Each mirror adds pieces to the tables the next mirror is looked up in: several mirrors, of
// every kind of target and two of the same target, must each reach their own target.
TEST(MachineMirror, SeveralMirrorsEachReachTheirOwnTarget) {
  // The last mirror covers all four targets, so each target is reached through two mirrors: its
  // own at 10000 and up, and the common one at 20000.
  TempFolder folder;
  folder.write("guest.ram", std::vector<std::uint8_t>(0x100, 0x77));
  Machine machine = make_machine(
      "ram 00000-000FF fill=10\n"
      "rom 00100-001FF fill=C0\n"
      "stuck 00200-002FF fill=FF and=FE\n"
      "shared 00300-003FF file=guest.ram\n"
      "mirror 10000-100FF of=00000\n"
      "mirror 10100-101FF of=00100\n"
      "mirror 10200-102FF of=00200\n"
      "mirror 10300-103FF of=00300\n"
      "mirror 20000-203FF of=00000\n",
      folder.path());
  struct Target {
    std::uint32_t first;
    int initial;   // what each of its bytes reads at first
    int after_55;  // what it reads once 55 is written through a mirror
  };
  // The stuck target starts at FE because its fill FF is read through and=FE, and gives 54 for a
  // written 55. The rom keeps C0.
  constexpr Target targets[] = {{0x000, 0x10, 0x55}, {0x100, 0xC0, 0xC0}, {0x200, 0xFE, 0x54}, {0x300, 0x77, 0x55}};
  for (const Target& target : targets) {
    for (const std::uint32_t mirror : {0x10000u, 0x20000u}) {
      // Each mirror writes a byte of its own, so that it sees the target's first value.
      const std::uint32_t place = target.first + (mirror >> 12);
      // Without the address in the trace, a failure inside these nested loops would not tell which
      // mirror and target it belongs to.
      SCOPED_TRACE(address_text(mirror + place));
      EXPECT_EQ(target.initial, peek(machine, mirror + place));
      poke(machine, mirror + place, 0x55);
      EXPECT_EQ(target.after_55, peek(machine, place));
      EXPECT_EQ(target.after_55, peek(machine, mirror + place));
    }
  }
}

// Each pair names one byte in two ways. FFFF:0010 is 100000, which wraps to 00000, and FFFF:FFFF
// is 10FFEF, which wraps to 0FFEF. F000:FFFF and FFFF:000F are both FFFFF, the last address that
// needs no wrapping.
TEST(MachineAddress, WrapsAtOneMegabyteWithA20Off) {
  Machine machine = make_machine("ram 00000-0FFFF\nram F0000-FFFFF");
  EXPECT_EQ(0xFFFFFu, machine.last_address());
  machine.write_byte(0xFFFF, 0x0010, 0x77);
  EXPECT_EQ(0x77, machine.read_byte(0x0000, 0x0000));
  machine.write_byte(0x0000, 0xFFEF, 0x66);
  EXPECT_EQ(0x66, machine.read_byte(0xFFFF, 0xFFFF));
  machine.write_byte(0xF000, 0xFFFF, 0x44);
  EXPECT_EQ(0x44, machine.read_byte(0xFFFF, 0x000F));
}

// FFFF:0010 now reaches 100000 itself. The low RAM has another fill, so 22 at 0FFEF after the
// write to 10FFEF shows that nothing wrapped.
TEST(MachineAddress, ReachesTheHighMemoryAreaWithA20On) {
  Machine machine = make_machine("a20 on\nram 00000-0FFFF fill=22\nram 100000-10FFEF fill=11");
  EXPECT_EQ(0x10FFEFu, machine.last_address());
  EXPECT_EQ(0x11, machine.read_byte(0xFFFF, 0x0010));
  machine.write_byte(0xFFFF, 0xFFFF, 0x33);
  EXPECT_EQ(0x33, machine.read_byte(0xFFFF, 0xFFFF));
  EXPECT_EQ(0x22, machine.read_byte(0x0000, 0xFFEF));
  EXPECT_EQ(0x22, machine.read_byte(0x0000, 0x0000));

  // With A20 on and no range above FFFFF, the high area must read as nothing. A 22 here would mean
  // that the address had wrapped into low RAM.
  Machine undeclared = make_machine("a20 on\nram 00000-0FFFF fill=22");
  EXPECT_EQ(0xFF, undeclared.read_byte(0xFFFF, 0x0010));
  EXPECT_EQ(0xFF, undeclared.read_byte(0xFFFF, 0xFFFF));
}

// The 3-byte image leaves 13 bytes of its range unfilled, and those read FF. The 16-byte image
// fills its range exactly, so its last byte, 40 + F = 4F, lands on 0002F.
TEST(MachineContents, FillAndImage) {
  TempFolder folder;
  folder.write("short.bin", {0x01, 0x02, 0x03});
  folder.write("exact.bin", counting_bytes(16, 0x40));
  Machine machine = make_machine(
      "ram 00000-0000F fill=5A\nrom 00010-0001F image=short.bin\nstuck 00020-0002F image=exact.bin",
      folder.path());
  EXPECT_EQ(0x5A, peek(machine, 0x00));
  EXPECT_EQ(0x5A, peek(machine, 0x0F));
  EXPECT_EQ(0x01, peek(machine, 0x10));
  EXPECT_EQ(0x03, peek(machine, 0x12));
  EXPECT_EQ(0xFF, peek(machine, 0x13));
  EXPECT_EQ(0xFF, peek(machine, 0x1F));
  EXPECT_EQ(0x40, peek(machine, 0x20));
  EXPECT_EQ(0x4F, peek(machine, 0x2F));
}

TEST(MachineContents, AnImageLongerThanItsRangeIsAnError) {
  TempFolder folder;
  folder.write("long.bin", counting_bytes(17));
  EXPECT_EQ("test.machine:2: image " + (folder.path() / "long.bin").string() +
                ": its 17 bytes do not fit the 16 bytes of 00010-0001F",
            error_of("ram 00000-0000F\nrom 00010-0001F image=long.bin", folder.path()));
  // A device gives no size; one byte past the range tells.
  EXPECT_EQ("test.machine:1: image /dev/zero: it holds more than the 16 bytes of 00000-0000F",
            error_of("rom 00000-0000F image=/dev/zero"));
}

TEST(MachineContents, GeneratedContentsArePlausibleAndTheSameEachTime) {
  constexpr std::string_view text = "ram 00000-9FFFF\nrom C0000-C7FFF\nrom F0000-FFFFF model=FE";
  Machine machine = make_machine(text);
  Machine again = make_machine(text);
  int zeros = 0;
  // Starts above the interrupt vectors and the BIOS data area, and covers 10000 (hexadecimal)
  // bytes. ASSERT stops at the first difference instead of reporting thousands of them.
  for (std::uint32_t address = 0x500; address < 0x10500; ++address) {
    ASSERT_EQ(peek(again, address), peek(machine, address)) << std::hex << address;
    zeros += peek(machine, address) == 0;
  }
  // Fewer than one byte in sixteen may be zero, so memory left blank would fail here.
  EXPECT_LT(zeros, 0x1000);
  // Vector 08 (the timer) points into the system ROM; the BIOS data area names the printer
  // port and 640 KiB of memory.
  EXPECT_EQ((std::array<int, 4>{0xA5, 0xFE, 0x00, 0xF0}),
            (std::array<int, 4>{peek(machine, 0x20), peek(machine, 0x21), peek(machine, 0x22),
                                peek(machine, 0x23)}));
  // Words are stored low byte first: 78 03 is port 0378, and 80 02 at 413 is 0280, which is 640 in
  // decimal.
  EXPECT_EQ(0x78, peek(machine, 0x408));
  EXPECT_EQ(0x03, peek(machine, 0x409));
  EXPECT_EQ(0x80, peek(machine, 0x413));
  EXPECT_EQ(0x02, peek(machine, 0x414));

  // An option ROM starts with 55 AA and its length in units of 512 bytes. 40 units make 8000 bytes
  // (both hexadecimal), just the size of C0000-C7FFF.
  EXPECT_EQ(0x55, peek(machine, 0xC0000));
  EXPECT_EQ(0xAA, peek(machine, 0xC0001));
  EXPECT_EQ(0x40, peek(machine, 0xC0002));
  // A BIOS accepts an option ROM only if its bytes add up to 0 modulo 256, so the generated
  // contents must include a byte that balances the sum.
  unsigned sum = 0;
  for (std::uint32_t address = 0xC0000; address <= 0xC7FFF; ++address)
    sum += peek(machine, address);
  EXPECT_EQ(0u, sum % 256);

  // The processor starts at FFFF0 after a reset, and EA is the opcode of a far jump. The eight
  // characters from FFFF5 and the model byte at FFFFE follow in the same top paragraph; the model
  // byte comes from model=FE.
  EXPECT_EQ(0xEA, peek(machine, 0xFFFF0));
  std::string date;
  for (std::uint32_t address = 0xFFFF5; address <= 0xFFFFC; ++address) {
    date += static_cast<char>(peek(machine, address));
  }
  EXPECT_EQ("06/10/85", date);
  EXPECT_EQ(0xFE, peek(machine, 0xFFFFE));
}

// Offsets in a description are hexadecimal, so address 01000 is file position 0x100, 01005 is
// 0x105 and 010FF is 0x1FF. The probe puts the old values back, so it leaves the file as it was.
TEST(SharedFile, ReadsAndWritesReachTheFile) {
  TempFolder folder;
  const auto file = folder.write("guest.ram", counting_bytes(0x300, 0x80));
  Machine machine = make_machine(
      "shared 01000-010FF file=guest.ram offset=100\n"
      "mirror 02000-020FF of=01000",
      folder.path());
  EXPECT_EQ(0x80, peek(machine, 0x1000));  // file position 100
  EXPECT_TRUE(behaves_as_ram(machine, 0x1000));

  // A second descriptor of the test's own stands in for another program: bytes poked into the
  // machine must be readable through it, and bytes written through it must show in the machine and
  // its mirror.
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_LE(0, fd);
  poke(machine, 0x1005, 0x77);
  std::uint8_t byte = 0;
  ASSERT_EQ(1, ::pread(fd, &byte, 1, 0x105));
  EXPECT_EQ(0x77, byte);
  byte = 0x99;
  ASSERT_EQ(1, ::pwrite(fd, &byte, 1, 0x1FF));
  EXPECT_EQ(0x99, peek(machine, 0x10FF));
  EXPECT_EQ(0x99, peek(machine, 0x20FF));
  ::close(fd);
}

TEST(SharedFile, AFileThatShrinksUnderItsMappingFailsTheMachineNotTheProcess) {
  TempFolder folder;
  const auto file = folder.write("guest.ram", std::vector<std::uint8_t>(0x3000, 0x3C));
  folder.write("other.ram", std::vector<std::uint8_t>(0x1000, 0x4D));
  Machine machine = make_machine("shared 10000-12FFF file=guest.ram", folder.path());
  Machine other = make_machine("shared 10000-10FFF file=other.ram", folder.path());
  // Cutting the file after it has been mapped leaves mapped pages with no file behind them;
  // touching one raises SIGBUS. Of the three pages, the one at 10000 remains and those at 11000
  // and 12000 are lost.
  ASSERT_EQ(0, ::truncate(file.c_str(), 0x1000));
  EXPECT_EQ(0x3C, peek(machine, 0x10FFF));
  // Shrinking alone is not a failure. Reading 10FFF, the last byte the file still holds, must not
  // mark the machine as failed.
  EXPECT_FALSE(machine.failed());
  EXPECT_EQ("", machine.failure_text());

  poke(machine, 0x12000, 0x55);  // a lost page, and the one before it
  // A lost page reads 00, not the FF of an address that holds nothing, so callers need failed() to
  // tell that the value is not real.
  EXPECT_EQ(0x00, peek(machine, 0x11000));
  EXPECT_TRUE(machine.failed());
  EXPECT_EQ("shared file " + file.string() + " shrank while the run was using it", machine.failure_text());
  EXPECT_EQ(0x3C, peek(machine, 0x10000));  // the page the file still holds is still the file's
  // The failure belongs to the machine whose mapping faulted. A second machine with its own shared
  // file must neither be marked nor lose its bytes.
  EXPECT_FALSE(other.failed());
  EXPECT_EQ(0x4D, peek(other, 0x10000));
}

// The machine's handler takes only the faults of the shared mappings it knows; any other SIGBUS
// still ends the process.
TEST(SharedFileDeathTest, ASigbusThatNoSharedFileExplainsStillEndsTheProcess) {
  TempFolder folder;
  folder.write("guest.ram", std::vector<std::uint8_t>(0x1000, 0x3C));
  const auto unshared = folder.write("unshared.ram", std::vector<std::uint8_t>(0x2000, 0x3C));
  Machine machine = make_machine("shared 10000-10FFF file=guest.ram", folder.path());
  // A raised signal comes from no memory access at all. EXPECT_DEATH runs its statement in a child
  // process, so the machine in this process is still there for the final check.
  EXPECT_DEATH(raise(SIGBUS), "");
  // This is a real fault past the end of a shrunken file, but in a mapping that the test made
  // itself, so no machine can account for it.
  EXPECT_DEATH(
      {
        const int fd = ::open(unshared.c_str(), O_RDWR);
        void* bytes = ::mmap(nullptr, 0x2000, PROT_READ, MAP_SHARED, fd, 0);
        (void)!::ftruncate(fd, 0);
        std::printf("%d\n", static_cast<volatile std::uint8_t*>(bytes)[0x1000]);
      },
      "");
  EXPECT_EQ(0x3C, peek(machine, 0x10000));
}

// The offset counts towards the needed size: 256 bytes from offset 1 need a file of 257. A file
// that ends exactly with the range is accepted, and a rom with file= follows the same rule.
TEST(SharedFile, AFileTooShortForTheRangeIsAnError) {
  TempFolder folder;
  folder.write("guest.ram", counting_bytes(0x100));
  const std::string file = (folder.path() / "guest.ram").string();
  EXPECT_EQ("test.machine:1: " + file + " holds 256 bytes, too few for 256 bytes from offset 1",
            error_of("shared 01000-010FF file=guest.ram offset=1", folder.path()));
  EXPECT_EQ("test.machine:1: " + file + " holds 256 bytes, too few for 257 bytes from offset 0",
            error_of("shared 01000-01100 file=guest.ram", folder.path()));
  EXPECT_EQ("test.machine:1: " + file + " holds 256 bytes, too few for 256 bytes from offset 1",
            error_of("rom 01000-010FF file=guest.ram offset=1", folder.path()));
  EXPECT_EQ("no error", error_of("shared 01000-010FF file=guest.ram", folder.path()));
}

TEST(SharedFile, ACharacterDeviceIsReadAndWrittenNotMapped) {
  // /dev/zero could be mapped, and a mapping would keep what is written.
  Machine machine = make_machine("shared 00000-0FFFF file=/dev/zero offset=A0000");
  EXPECT_EQ(0x00, peek(machine, 0x1234));
  poke(machine, 0x1234, 0x55);
  EXPECT_EQ(0x00, peek(machine, 0x1234));
  EXPECT_FALSE(behaves_as_ram(machine, 0x1234));
}

TEST(SharedFile, AFileThatIsNeitherRegularNorADeviceIsAnError) {
  TempFolder folder;
  const auto fifo = folder.path() / "pipe";
  // Nobody holds the other end of the pipe. Opening it for reading in the usual blocking way
  // before looking at its type would hang the test.
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  EXPECT_EQ(
      "test.machine:1: " + fifo.string() + " is neither a regular file nor a character device",
      error_of("shared 00000-000FF file=pipe", folder.path()));
}

// The file of a live rom, read through the machine at the time of each read.
TEST(LiveRom, ShowsTheFileAsItIsAtEachReadAndDropsWrites) {
  TempFolder folder;
  const auto file = folder.write("guest.ram", counting_bytes(0x300, 0x80));
  Machine machine = make_machine(
      "rom    01000-010FF file=guest.ram offset=100\n"
      "mirror 02000-020FF of=01000",
      folder.path());
  EXPECT_EQ(0x80, peek(machine, 0x1000));  // file position 100
  EXPECT_EQ(0x7F, peek(machine, 0x10FF));
  EXPECT_FALSE(behaves_as_ram(machine, 0x1000));
  // One write goes directly and one through the mirror, and neither may reach the file. The whole
  // file is compared afterwards, so a byte written to a wrong position would show too.
  poke(machine, 0x1005, 0x55);
  poke(machine, 0x2006, 0x55);
  EXPECT_EQ(0x85, peek(machine, 0x1005));
  const std::vector<std::uint8_t> loaded = counting_bytes(0x300, 0x80);
  EXPECT_EQ(std::string(loaded.begin(), loaded.end()), read_file(file));

  // Another process writing the file, as an emulator does its guest's memory.
  const int fd = ::open(file.c_str(), O_RDWR);
  ASSERT_LE(0, fd);
  const std::uint8_t byte = 0x99;
  ASSERT_EQ(1, ::pwrite(fd, &byte, 1, 0x1FF));
  ::close(fd);
  // The changed position 0x1FF is the last byte of the rom. 010FF was already read above as 7F, so
  // a value kept from that read would fail here.
  EXPECT_EQ(0x99, peek(machine, 0x10FF));
  EXPECT_EQ(0x99, peek(machine, 0x20FF));
}

/// The descriptors of this process that are open on `path`, with their access modes.
std::vector<int> access_modes_of_descriptors_on(const std::filesystem::path& path) {
  std::vector<int> modes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // Each entry in /proc/self/fd is a link to what the descriptor has open. An entry that cannot
    // be read gives an empty path, which does not match and is skipped instead of throwing.
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    // The entry's file name is the descriptor's number. A descriptor that has been closed in the
    // meantime gives a negative result and is left out; the mask drops all flags but the access
    // mode.
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
    if (flags >= 0) modes.push_back(flags & O_ACCMODE);
  }
  return modes;
}

TEST(LiveRom, ReadsACharacterDeviceAtEachReadAndNeverWritesIt) {
  Machine machine = make_machine(
      "rom 00000-0FFFF file=/dev/urandom offset=0\n"
      "rom 10000-1FFFF file=/dev/zero offset=A0000");
  // A copy taken at load, or a mapping, would give the same bytes twice.
  std::string first, second;
  // Reads the same 64 addresses twice. Two equal runs of 64 random bytes are so unlikely that
  // equality would mean the device was not read again.
  for (std::uint32_t address = 0x100; address < 0x140; ++address) first += peek(machine, address);
  for (std::uint32_t address = 0x100; address < 0x140; ++address) second += peek(machine, address);
  EXPECT_NE(first, second);

  EXPECT_EQ(0x00, peek(machine, 0x11234));
  poke(machine, 0x11234, 0x55);
  EXPECT_EQ(0x00, peek(machine, 0x11234));
  EXPECT_FALSE(behaves_as_ram(machine, 0x11234));
  // A device may keep what is written, as /dev/mem does: a rom's device is open for reading only.
  EXPECT_EQ(std::vector<int>{O_RDONLY}, access_modes_of_descriptors_on("/dev/zero"));
}

// The same loss of pages as for a shared file, here for a rom, whose message starts with "rom
// file". F0FFF is the last byte still backed by the file; F2000 lies in a lost page.
TEST(LiveRom, AFileThatShrinksUnderItsMappingFailsTheMachineNotTheProcess) {
  TempFolder folder;
  const auto file = folder.write("bios.rom", std::vector<std::uint8_t>(0x3000, 0x3C));
  Machine machine = make_machine("rom F0000-F2FFF file=bios.rom", folder.path());
  ASSERT_EQ(0, ::truncate(file.c_str(), 0x1000));
  EXPECT_EQ(0x3C, peek(machine, 0xF0FFF));
  EXPECT_FALSE(machine.failed());
  EXPECT_EQ(0x00, peek(machine, 0xF2000));
  EXPECT_TRUE(machine.failed());
  EXPECT_EQ("rom file " + file.string() + " shrank while the run was using it", machine.failure_text());
  EXPECT_EQ(0x3C, peek(machine, 0xF0000));
}

TEST(Machine, AMovedMachineStillReachesItsBytes) {
  TempFolder folder;
  folder.write("guest.ram", counting_bytes(0x100));
  // Uses storage of the machine's own as well as a mapped file, since both must follow the machine
  // through a move construction and a move assignment. The assignment replaces a machine built
  // from a text with no lines, so the target already exists.
  Machine first = make_machine(
      "ram 00000-0007F fill=01\nrom 00080-000FF fill=02\n"
      "shared 10000-100FF file=guest.ram",
      folder.path());
  poke(first, 0x10, 0x5A);
  Machine moved = std::move(first);
  Machine assigned = make_machine("");
  // The checks below would fail if the lookup still pointed into the machines moved from, or if
  // the file's mapping were released along with them.
  assigned = std::move(moved);
  EXPECT_EQ(0x5A, peek(assigned, 0x10));
  EXPECT_EQ(0x02, peek(assigned, 0x80));
  EXPECT_EQ(0x20, peek(assigned, 0x10020));
  poke(assigned, 0x10020, 0x99);
  EXPECT_EQ(0x99, peek(assigned, 0x10020));
}

TEST(MachineFile, ReadsCommentsBlankLinesTabsAndCarriageReturns) {
  const MachineDescription description = parse_machine_text(
      "# a machine\r\n\r\n  name\t  Test machine  # with a comment\r\n"
      "a20\ton\r\n"
      "rom\tf0000-FFFFF   model=fe # lower-case digits too\r\n"
      "ram 00000-9FFFF\n"
      "   \t\n"
      "mirror 100000-10FFEF of=0",
      "test.machine", {});
  // The blanks around the name and the comment after it are dropped, but the space inside the name
  // stays.
  EXPECT_EQ("Test machine", description.name);
  EXPECT_TRUE(description.a20);
  ASSERT_EQ(3u, description.ranges.size());
  // The ranges come out ordered by address, although the rom line stands before the ram line.
  EXPECT_EQ(RangeKind::ram, description.ranges[0].kind);  // sorted by address
  EXPECT_EQ(0xF0000u, description.ranges[1].first);
  EXPECT_EQ(0xFEu, description.ranges[1].model);
  EXPECT_EQ(8, description.ranges[2].line);
}

// A description and the whole message expected for it, including the file name and line number.
struct ErrorCase {
  std::string_view text;
  std::string_view message;
};

class MachineFileErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MachineFileErrors, NameTheLineAndWhatIsWrong) {
  EXPECT_EQ(GetParam().message, error_of(GetParam().text));
}

// Several texts name files that do not exist, yet expect an error about their options, so options
// must be checked before a file is opened. The a20 setting holds for the whole text: 100000-10FFF0
// is measured against "a20 on" though that line comes after it. An overlap is reported on the
// later line, not at the higher address. A mirror's target is as long as the mirror: 100-1FF
// of=180 reaches 180-27F, which overlaps itself.
constexpr ErrorCase k_error_cases[] = {
    {"\n# comment\nramm 0-F",
     "test.machine:3: unknown word 'ramm' (a line starts with name, a20, ram, rom, stuck, mirror, "
     "shared or nothing)"},
    {"RAM 0-F",
     "test.machine:1: unknown word 'RAM' (a line starts with name, a20, ram, rom, "
     "stuck, mirror, shared or nothing)"},
    {"ram", "test.machine:1: ram needs a range such as A0000-AFFFF"},
    {"ram 0", "test.machine:1: expected a range FIRST-LAST such as A0000-AFFFF, not '0'"},
    {"ram 0-G", "test.machine:1: bad address 'G' (addresses are hexadecimal, up to 10FFEF)"},
    {"ram 0-", "test.machine:1: bad address '' (addresses are hexadecimal, up to 10FFEF)"},
    {"ram 0-1-2", "test.machine:1: bad address '1-2' (addresses are hexadecimal, up to 10FFEF)"},
    {"ram 123456789-123456790",
     "test.machine:1: bad address '123456789' (addresses are hexadecimal, up to 10FFEF)"},
    {"ram B0000-A0000", "test.machine:1: reversed range B0000-A0000"},
    {"ram FFFF0-10000F",
     "test.machine:1: FFFF0-10000F lies beyond FFFFF, the last address reachable with a20 off"},
    {"ram 100000-10FFF0\na20 on",
     "test.machine:1: 100000-10FFF0 lies beyond 10FFEF, the last address reachable with a20 on"},
    {"mirror 00000-0FFFF of=F8000",
     "test.machine:1: the mirror's target F8000-107FFF lies beyond FFFFF, the last address "
     "reachable with a20 off"},
    {"ram 0-FFF\nrom 800-17FF", "test.machine:2: 00800-017FF overlaps 00000-00FFF on line 1"},
    {"rom 800-17FF\n\nram 0-FFF", "test.machine:3: 00000-00FFF overlaps 00800-017FF on line 1"},
    {"nothing 0-F\nnothing F-F", "test.machine:2: 0000F-0000F overlaps 00000-0000F on line 1"},
    {"ram 0-F bogus=1", "test.machine:1: unknown option 'bogus=1'"},
    {"ram 0-F fill", "test.machine:1: expected OPTION=VALUE, not 'fill'"},
    {"ram 0-F and=FE", "test.machine:1: and= does not apply to ram"},
    {"rom 0-F of=0", "test.machine:1: of= does not apply to rom"},
    {"nothing 0-F fill=00", "test.machine:1: fill= does not apply to nothing"},
    {"ram 0-F fill=1 fill=2", "test.machine:1: fill= given twice"},
    {"ram 0-F fill=100", "test.machine:1: fill= takes a hexadecimal byte (00-FF), not '100'"},
    {"stuck 0-F and=", "test.machine:1: and= takes a hexadecimal byte (00-FF), not ''"},
    {"ram 0-F fill=00 image=a.bin", "test.machine:1: fill= and image= exclude each other"},
    {"rom 0-F model=FE image=a.bin",
     "test.machine:1: model= sets a byte of generated contents; it does not go with fill= or "
     "image="},
    {"ram 0-F image=", "test.machine:1: image= needs a file name"},
    {"rom 0-F file=g fill=00",
     "test.machine:1: file= makes a ROM of a file's current bytes; it does not go with fill=, "
     "image= or model="},
    {"rom 0-F image=a.bin file=g",
     "test.machine:1: file= makes a ROM of a file's current bytes; it does not go with fill=, "
     "image= or model="},
    {"rom 0-F model=FE file=g",
     "test.machine:1: file= makes a ROM of a file's current bytes; it does not go with fill=, "
     "image= or model="},
    {"rom 0-F offset=100",
     "test.machine:1: offset= is a place in the file of file=, which this rom line does not name"},
    {"rom 0-F file=", "test.machine:1: file= needs a file name"},
    {"mirror 0-F", "test.machine:1: mirror needs of=ADDRESS"},
    {"mirror 0-F of=X",
     "test.machine:1: bad address 'X' (addresses are hexadecimal, up to 10FFEF)"},
    {"shared 0-F", "test.machine:1: shared needs file=PATH"},
    {"shared 0-F file=g offset=7FFFFFFFFFFFFFF1",
     "test.machine:1: offset= takes a hexadecimal file position, not '7FFFFFFFFFFFFFF1'"},
    {"ram 0-F\nmirror 100-10F of=0\nmirror 200-20F of=100",
     "test.machine:3: mirror of a mirror: its target 00100-0010F reaches the mirror on line 2"},
    {"mirror 100-1FF of=180",
     "test.machine:1: mirror of a mirror: its target 00180-0027F reaches this mirror itself"},
    {"name", "test.machine:1: name needs a text"},
    {"name A\nname B", "test.machine:2: a second name line (the first is line 1)"},
    {"a20 maybe", "test.machine:1: a20 takes on or off"},
    {"a20", "test.machine:1: a20 takes on or off"},
    {"a20 on off", "test.machine:1: a20 takes on or off"},
    {"a20 on\na20 off", "test.machine:2: a second a20 line (the first is line 1)"},
    {"ram 0-F\nname \xC3\x28", "test.machine:2: the line is not UTF-8 text"},
    {"name \xED\xA0\x80", "test.machine:1: the line is not UTF-8 text"},  // a surrogate
    {"name \xC0\xAF", "test.machine:1: the line is not UTF-8 text"},      // overlong '/'
    {"ram 0-F image=missing.bin",
     "test.machine:1: image /nonexistent-cellmap-folder/missing.bin: No such file or directory"},
    {"shared 0-F file=missing.ram",
     "test.machine:1: cannot open /nonexistent-cellmap-folder/missing.ram: No such file or "
     "directory"},
};

INSTANTIATE_TEST_SUITE_P(Table, MachineFileErrors, ::testing::ValuesIn(k_error_cases));

TEST(MachineFile, HoldsABoundedNumberOfRanges) {
  std::string text;
  // The condition is <=, so the text has one range more than allowed, and the error falls on the
  // line of that last range. Neighbouring one-byte ranges of one kind still count singly.
  for (std::size_t i = 0; i <= k_max_machine_ranges; ++i) {
    text += "ram " + address_text(i) + '-' + address_text(i) + '\n';
  }
  EXPECT_EQ("test.machine:8193: too many ranges: a machine holds at most 8192", error_of(text));

  // A mirror counts each range it reaches.
  text.clear();
  // The ranges sit at even addresses, with a gap after each. The 5001 lines alone are within the
  // limit of 8192; the mirror reaches all 5000 ranges and takes the total past it, so the error is
  // reported on the mirror's line.
  for (std::size_t i = 0; i < 5000; ++i) {
    text += "ram " + address_text(2 * i) + '-' + address_text(2 * i) + '\n';
  }
  text += "mirror 10000-1FFFF of=0\n";
  EXPECT_EQ(
      "test.machine:5001: too many ranges: a machine holds at most 8192, counting each "
      "range a mirror reaches",
      error_of(text));
}

TEST(MachineFile, ImagesAndFilesAreFoundBesideTheMachineFile) {
  TempFolder folder;
  folder.write("bios.bin", {0xEA});
  const auto path = folder.write("test.machine", {});
  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before load_machine reads the file.
  std::ofstream(path) << "name Beside\nrom F0000-FFFFF image=bios.bin\n";
  // The program's working folder is elsewhere: the image is found beside the machine file.
  Machine machine = load_machine(path.string());
  EXPECT_EQ("Beside", machine.name());
  EXPECT_EQ(0xEA, peek(machine, 0xF0000));
  EXPECT_EQ(0xFF, peek(machine, 0xF0001));
}

TEST(MachineFile, AMachineFileThatCannotBeReadIsAnError) {
  // Like error_of, but for load_machine, which takes a setting instead of a description's text.
  const auto error_of_setting = [](std::string_view setting) {
    try {
      load_machine(setting);
    } catch (const MachineError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  // The "./" makes the setting a path. A bare word such as pc-jr is looked up among the built-in
  // machines and gets a different message.
  EXPECT_EQ("./no-such.machine: cannot read the machine file: No such file or directory",
            error_of_setting("./no-such.machine"));
  // A folder exists and can be opened, so here it is the reading that fails; that must be reported
  // as well and not taken for an empty machine file.
  TempFolder folder;
  EXPECT_EQ(folder.path().string() + ": cannot read the machine file: Is a directory",
            error_of_setting(folder.path().string()));
}

TEST(BuiltinMachines, AreTheShippedMachineFiles) {
  std::vector<std::string_view> names;
  for (const BuiltinMachine& machine : builtin_machines()) names.push_back(machine.name);
  // The comparison includes the order, which is alphabetical; the message for an unknown name
  // lists the machines in the same order.
  EXPECT_EQ((std::vector<std::string_view>{"386-ems", "pc", "pc-faulty", "xt-cga"}), names);
  for (const BuiltinMachine& builtin : builtin_machines()) {
    // Loading each one shows that its text parses. The name checked is the one from the
    // description, not the short name it is loaded by.
    const Machine machine = load_machine(builtin.name);
    EXPECT_FALSE(machine.name().empty()) << builtin.name;
  }
  EXPECT_EQ("PC with colour graphics", load_machine("").name());
}

TEST(BuiltinMachines, AnUnknownNameListsTheNamesThereAre) {
  try {
    load_machine("pc-jr");
    // Reached only if load_machine returns; without it, an accepted name would let the test pass
    // with nothing checked.
    FAIL() << "pc-jr is no built-in machine";
  } catch (const MachineError& error) {
    EXPECT_STREQ(
        "CELLMAP_MACHINE: no built-in machine is named 'pc-jr'; the built-in machines "
        "are 386-ems, pc, pc-faulty, xt-cga, and a path names a machine file",
        error.what());
  }
}

// A built-in machine, the segment where the sweep starts, and the blocks expected in the notation
// of ram_blocks.
struct SweepCase {
  std::string_view machine;
  std::uint32_t first_segment;
  std::string_view blocks;
};

class BuiltinSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(BuiltinSweep, FindsTheRamBlocksTheMachineDeclares) {
  Machine machine = load_machine(GetParam().machine);
  EXPECT_EQ(GetParam().blocks, ram_blocks(machine, GetParam().first_segment));
}

// Ranges that touch come out as one block: the pc swept from 0 shows 0:0-B000:0, although its
// layout has separate rows up to 9FFFF and from A0000. The faulty machine shows its gap from
// 4000:0 to 5000:0 as a break between two blocks.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltinSweep,
    ::testing::Values(SweepCase{"pc", 0xA000, "A000:0-B000:0 B800:0-C000:0"},
                      SweepCase{"pc", 0x0000, "0:0-B000:0 B800:0-C000:0"},
                      SweepCase{"xt-cga", 0xA000, "B800:0-C000:0"},
                      SweepCase{"386-ems", 0xA000, "A000:0-C000:0 D000:0-E000:0"},
                      SweepCase{"pc-faulty", 0x0000, "0:0-4000:0 5000:0-A800:0 B800:0-C000:0"}));

// The built-in pc, row by row: RAM keeps what is written, ROM holds bytes and ignores
// writes, nothing reads FF.
TEST(BuiltinMachines, PcIsTheDefaultLayout) {
  enum class What { ram, rom, nothing };
  struct Row {
    std::uint32_t first;
    std::uint32_t last;
    What what;
  };
  // The rows follow each other without a gap from 00000 to FFFFF, so each kind of area is checked
  // right up to its border with the next.
  constexpr Row rows[] = {
      {0x00000, 0x9FFFF, What::ram},     {0xA0000, 0xAFFFF, What::ram},
      {0xB0000, 0xB7FFF, What::nothing}, {0xB8000, 0xBFFFF, What::ram},
      {0xC0000, 0xC7FFF, What::rom},     {0xC8000, 0xEFFFF, What::nothing},
      {0xF0000, 0xFFFFF, What::rom},
  };
  Machine machine = load_machine("pc");
  for (const Row& row : rows) {
    // The two ends catch a border that is off by one, and the middle catches a hole inside.
    for (const std::uint32_t address : {row.first, (row.first + row.last) / 2, row.last}) {
      SCOPED_TRACE(address_text(address));
      const std::uint8_t old = peek(machine, address);
      EXPECT_EQ(row.what == What::ram, behaves_as_ram(machine, address));
      // The probe must leave the byte as it found it; the checks below still compare with the old
      // value.
      EXPECT_EQ(old, peek(machine, address));
      if (row.what == What::nothing) {
        EXPECT_EQ(0xFF, old);
      }
      // The inverted value differs from the old one in each bit, so a lost or a kept write shows
      // whatever the byte held before.
      poke(machine, address, static_cast<std::uint8_t>(old ^ 0xFF));
      EXPECT_EQ(row.what == What::ram ? old ^ 0xFF : old, peek(machine, address));
    }
  }
  // The generated contents must be in place in the built-in machine too: the option ROM's
  // signature and length, the far jump at the reset address, and the model byte, which is FC here.
  EXPECT_EQ(0x55, peek(machine, 0xC0000));
  EXPECT_EQ(0xAA, peek(machine, 0xC0001));
  EXPECT_EQ(0x40, peek(machine, 0xC0002));
  EXPECT_EQ(0xEA, peek(machine, 0xFFFF0));
  EXPECT_EQ(0xFC, peek(machine, 0xFFFFE));
}

}  // namespace
