#include "platform/machine/machine_contents.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <string_view>

namespace {

constexpr std::uint32_t k_ram_seed = 0x6D2B79F5;
constexpr std::uint32_t k_rom_seed = 0x3C6EF372;

// A mixing hash of the address, so that each byte is fixed by where it is, whatever the
// ranges around it.
std::uint8_t scattered_byte(std::uint32_t linear, std::uint32_t seed) {
  std::uint32_t x = linear * 0x9E3779B1u + seed;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return static_cast<std::uint8_t>(x);
}

struct FarPointer {
  std::uint16_t offset;
  std::uint16_t segment;
};

// The firmware's vectors 00-1F, as a PC's BIOS sets them up: handlers in the system ROM, ROM
// BASIC at F600:0000 (18), no user font table (1F). The vectors above stay 0000:0000.
constexpr FarPointer k_firmware_vectors[0x20] = {
    {0xFF47, 0xF000}, {0xFF47, 0xF000}, {0xE2C3, 0xF000}, {0xFF47, 0xF000},  // 00-03
    {0xFF47, 0xF000}, {0xFF54, 0xF000}, {0xFF47, 0xF000}, {0xFF47, 0xF000},  // 04-07
    {0xFEA5, 0xF000}, {0xE987, 0xF000}, {0xFF23, 0xF000}, {0xFF23, 0xF000},  // 08-0B
    {0xFF23, 0xF000}, {0xFF23, 0xF000}, {0xEF57, 0xF000}, {0xFF23, 0xF000},  // 0C-0F
    {0xF065, 0xF000}, {0xF84D, 0xF000}, {0xF841, 0xF000}, {0xEC59, 0xF000},  // 10-13
    {0xE739, 0xF000}, {0xF859, 0xF000}, {0xE82E, 0xF000}, {0xEFD2, 0xF000},  // 14-17
    {0x0000, 0xF600}, {0xE6F2, 0xF000}, {0xFE6E, 0xF000}, {0xFF53, 0xF000},  // 18-1B
    {0xFF53, 0xF000}, {0xF0A4, 0xF000}, {0xEFC7, 0xF000}, {0x0000, 0x0000},  // 1C-1F
};

struct DataWord {
  std::uint32_t address;
  std::uint16_t value;
};

// The BIOS data area: two serial ports, one printer at 378, a diskette drive, colour text
// mode 3 with 80 columns, 640 KiB of memory, an empty keyboard buffer.
constexpr DataWord k_bios_data[] = {
    {0x400, 0x03F8}, {0x402, 0x02F8}, {0x408, 0x0378}, {0x410, 0x442D}, {0x413, 0x0280},
    {0x41A, 0x001E}, {0x41C, 0x001E}, {0x448, 0x0300}, {0x44A, 0x0050}, {0x463, 0x03D4},
};

constexpr std::uint32_t k_low_memory_end = 0x500;

constexpr auto k_low_memory = [] {
  std::array<std::uint8_t, k_low_memory_end> bytes{};
  const auto put_word = [&bytes](std::uint32_t address, std::uint16_t value) {
    bytes[address] = static_cast<std::uint8_t>(value);
    bytes[address + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  for (std::uint32_t vector = 0; vector < std::size(k_firmware_vectors); ++vector) {
    put_word(vector * 4, k_firmware_vectors[vector].offset);
    put_word(vector * 4 + 2, k_firmware_vectors[vector].segment);
  }
  for (const DataWord& word : k_bios_data) put_word(word.address, word.value);
  return bytes;
}();

// Text video memory: blank cells, light grey on black.
constexpr std::uint32_t k_text_memory_first = 0xB0000;
constexpr std::uint32_t k_text_memory_last = 0xBFFFF;
std::uint8_t text_memory_byte(std::uint32_t linear) { return (linear & 1) != 0 ? 0x07 : 0x20; }

constexpr std::uint32_t k_reset_address = 0xFFFF0;
constexpr std::uint32_t k_firmware_end = 0xFFFFF;

// The firmware's last paragraph: JMP F000:E05B, the date, a blank, the model byte.
std::array<std::uint8_t, 15> firmware_tail(std::uint8_t model) {
  constexpr std::string_view date = "06/10/85";
  std::array<std::uint8_t, 15> tail = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};
  std::copy(date.begin(), date.end(), tail.begin() + 5);
  tail[13] = 0x00;
  tail[14] = model;
  return tail;
}

void write_option_rom_header(std::span<std::uint8_t> bytes) {
  constexpr std::size_t block = 512;
  const std::size_t blocks = std::min<std::size_t>(bytes.size() / block, 0xFF);
  const std::span<std::uint8_t> rom = bytes.first(blocks * block);
  // 55 AA, the length, then JMP NEAR to the entry at byte 50.
  constexpr std::uint8_t header[] = {0x55, 0xAA, 0x00, 0xE9, 0x4A, 0x00};
  std::copy(std::begin(header), std::end(header), rom.begin());
  rom[2] = static_cast<std::uint8_t>(blocks);
  rom.back() = 0;
  const unsigned sum = std::accumulate(rom.begin(), rom.end(), 0u);
  rom.back() = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

/// Every byte of the range that starts at `first` scattered with `seed`. A loop of nothing but
/// the hash, which the compiler turns into vector code, eight lanes wide where the processor
/// has AVX2: a megabyte of it is the larger part of making a machine.
[[gnu::target_clones("avx2", "default")]] void scatter(std::uint32_t first, std::span<std::uint8_t> bytes, std::uint32_t seed) {
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = scattered_byte(first + static_cast<std::uint32_t>(i), seed);
}

void generate_rom(std::uint32_t first, std::span<std::uint8_t> bytes, std::uint8_t model) {
  scatter(first, bytes, k_rom_seed);
  const std::uint32_t last = first + static_cast<std::uint32_t>(bytes.size() - 1);
  if (first <= k_firmware_end && last >= k_reset_address) {
    const auto tail = firmware_tail(model);
    for (std::uint32_t address = std::max(first, k_reset_address);
         address <= std::min(last, k_reset_address + std::uint32_t{tail.size() - 1}); ++address) {
      bytes[address - first] = tail[address - k_reset_address];
    }
  } else if (bytes.size() >= 512) {
    write_option_rom_header(bytes);
  }
}

}  // namespace

void generate_contents(RangeKind kind, std::uint32_t first, std::span<std::uint8_t> bytes,
                       std::uint8_t model) {
  if (kind == RangeKind::rom) return generate_rom(first, bytes, model);
  scatter(first, bytes, k_ram_seed);
  // Then what stands where the firmware and the video card have put their own bytes.
  const std::uint32_t last = first + static_cast<std::uint32_t>(bytes.size() - 1);
  const auto overwrite = [&](std::uint32_t from, std::uint32_t to, auto byte_at) {
    for (std::uint32_t address = std::max(from, first); address <= std::min(to, last); ++address)
      bytes[address - first] = byte_at(address);
  };
  overwrite(0, k_low_memory_end - 1, [](std::uint32_t address) { return k_low_memory[address]; });
  overwrite(k_text_memory_first, k_text_memory_last, text_memory_byte);
}
