#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/machine/memory_window.h"
#include "survey/probe.h"

/// How a stretch of the address space behaves when each byte is tested as the sweep tests it.
enum class MemoryClass : std::uint8_t {
  ram,         ///< both patterns read back
  faulty_ram,  ///< the two reads differ, but not both patterns read back (a stuck bit)
  rom,         ///< reads that do not change, in a 2 KiB block that holds a byte other than FF
  nothing,     ///< reads that do not change, in a 2 KiB block that reads FF throughout
};

/// "RAM", "faulty RAM", "ROM" or "nothing".
std::string_view memory_class_name(MemoryClass kind) noexcept;

/// Adjacent bytes of one class, from `first` to `last` (inclusive linear addresses).
struct MemoryRegion {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  MemoryClass kind = MemoryClass::nothing;
  friend bool operator==(const MemoryRegion&, const MemoryRegion&) = default;
};

/// A region as a line of the map, in the form of /proc/iomem: "000a0000-000affff : RAM" and a
/// line feed. Holds its own characters.
class MapLine {
 public:
  explicit MapLine(const MemoryRegion& region) noexcept;
  std::string_view view() const noexcept { return {text_.data(), size_}; }

 private:
  std::array<char, 32> text_;
  std::size_t size_ = 0;
};

/// Bytes whose reads do not change are told apart as ROM or nothing by blocks of this size,
/// aligned: a ROM's bytes of FF are still ROM, and a block of FF alone is nothing.
inline constexpr std::uint32_t k_map_block_size = 2048;

/// The window's address of a linear address: segment and offset, with the high memory area
/// (from 100000) reached through segment FFFF.
struct WindowAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};
constexpr WindowAddress window_address(std::uint32_t linear) noexcept {
  if (linear > 0xFFFFF) return {0xFFFF, static_cast<std::uint16_t>(linear - 0xFFFF0)};
  return {static_cast<std::uint16_t>((linear >> 16) << 12), static_cast<std::uint16_t>(linear & 0xFFFF)};
}

/// What map_memory() holds while it tests a block, when the caller asks for nothing.
struct NoHold {};

/// Tests every byte from linear address 0 to `last_address` with probe_byte(), which puts each
/// one back, and hands `emit` each region of adjacent bytes of one class, in address order.
/// A `BlockHold` lives while the bytes of a block are tested (so that a signal cannot end the
/// process between a byte's test and its restore); regions are handed over outside it.
/// Memory that fails under the window ends the map at the byte that met it: the regions handed
/// over by then all end before that byte's block, and the region still open is dropped. The
/// caller asks `memory.failed()` to tell the two ends apart.
template <class BlockHold = NoHold, MemoryWindow Window, class RegionSink>
void map_memory(Window& memory, std::uint32_t last_address, RegionSink&& emit) {
  // A steady byte's class waits for the rest of its block: it is stored as `nothing` and
  // becomes ROM when the block turns out to hold a byte other than FF.
  std::array<ProbedByte, k_map_block_size> probed;
  std::array<MemoryClass, k_map_block_size> classes;
  MemoryRegion open{0, 0, MemoryClass::nothing};
  for (std::uint32_t block = 0; block <= last_address; block += k_map_block_size) {
    const std::uint32_t size = std::min(k_map_block_size, last_address - block + 1);
    {
      [[maybe_unused]] const BlockHold hold;
      const WindowAddress at = window_address(block);
      if (probe_bytes(memory, at.segment, at.offset, std::span(probed).first(size)) < size) [[unlikely]]
        return;
    }
    bool holds_other_than_ff = false;
    bool one_class = true;
    for (std::uint32_t i = 0; i < size; ++i) {
      const bool steady = probed[i].after_55 == probed[i].after_aa;
      classes[i] = probed[i].is_ram() ? MemoryClass::ram : steady ? MemoryClass::nothing : MemoryClass::faulty_ram;
      holds_other_than_ff |= steady && probed[i].after_55 != 0xFF;
      one_class &= classes[i] == classes[0];
    }
    const MemoryClass steady_class = holds_other_than_ff ? MemoryClass::rom : MemoryClass::nothing;
    // Most blocks are of one class: only their first byte can start a region.
    const std::uint32_t looked_at = one_class ? 1 : size;
    for (std::uint32_t i = 0; i < looked_at; ++i) {
      const MemoryClass kind = classes[i] == MemoryClass::nothing ? steady_class : classes[i];
      if (kind == open.kind) [[likely]]
        continue;
      // The region that the default opens at 0 is handed over only if a byte belongs to it.
      if (block + i != 0) {
        open.last = block + i - 1;
        emit(open);
      }
      open = {block + i, 0, kind};
    }
  }
  open.last = last_address;
  emit(open);
}
