#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// What stands behind a declared range of addresses.
enum class RangeKind : std::uint8_t {
  ram,      ///< keeps what is written
  rom,      ///< ignores writes; with a file, its bytes are the file's as they are now
  stuck,    ///< RAM whose read-back is (stored AND and_mask) OR or_mask
  mirror,   ///< reaches whatever stands at the same place of its target range
  shared,   ///< a file shared with the host: a regular file mapped, or a character device
  nothing,  ///< reads FF, writes are lost
};

/// The last linear address a machine reaches: FFFFF with the A20 line off (addresses wrap at
/// 1 MiB), 10FFEF (FFFF:FFFF) with it on.
constexpr std::uint32_t last_reachable_address(bool a20) noexcept {
  return a20 ? 0x10FFEF : 0xFFFFF;
}

/// One declared line: an inclusive range of linear addresses and what stands there. Fields a
/// kind does not use keep their defaults.
struct RangeDeclaration {
  RangeKind kind = RangeKind::nothing;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  int line = 0;                      ///< where it was declared, for errors
  std::optional<std::uint8_t> fill;  ///< ram, rom, stuck: every byte's starting value
  std::string image;                 ///< ram, rom, stuck: a file of starting contents, as written
  std::uint8_t and_mask = 0xFF;      ///< stuck
  std::uint8_t or_mask = 0x00;       ///< stuck
  std::uint8_t model = 0xFC;         ///< rom: the model byte its generated contents put at FFFFE
  std::uint32_t target = 0;          ///< mirror: the first address of the range it reaches
  std::string file;                  ///< shared, and a live rom: the file, as written
  std::uint64_t offset = 0;          ///< shared, live rom: the file position of the first byte

  std::uint32_t size() const noexcept { return last - first + 1; }
};

/// A machine as its text declares it, checked: ranges inside the reachable space, sorted by
/// address, none overlapping another, no mirror reaching a mirror.
struct MachineDescription {
  std::string file_name;         ///< how errors name the text
  std::filesystem::path folder;  ///< where image= and file= names are looked up
  std::string name;              ///< the `name` line; empty when there is none
  bool a20 = false;
  std::vector<RangeDeclaration> ranges;
};
