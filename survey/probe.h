#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/machine/memory_window.h"

/// What the test of one byte found: the value it held, and what it read back after 0x55 and
/// after 0xAA were written.
struct ProbedByte {
  std::uint8_t old_value;
  std::uint8_t after_55;
  std::uint8_t after_aa;
  /// -1 when the byte held both patterns, 0 otherwise.
  std::int32_t is_ram() const noexcept { return after_55 == 0x55 && after_aa == 0xAA ? -1 : 0; }
  friend bool operator==(const ProbedByte&, const ProbedByte&) = default;
};

/// Tests the byte at `byte`: writes 0x55 and 0xAA, reading each back, then puts the old value
/// back (always, once, without reading it back).
template <BytePlace Place>
inline ProbedByte probe_place(const Place& byte) {
  ProbedByte probed{};
  probed.old_value = byte.read();
  byte.write(0x55);
  probed.after_55 = byte.read();
  byte.write(0xAA);
  probed.after_aa = byte.read();
  byte.write(probed.old_value);
  return probed;
}

/// Tests one byte, its address looked up once, not six times.
template <MemoryWindow Window>
inline ProbedByte probe_byte(Window& memory, std::uint16_t segment, std::uint16_t offset) {
  return probe_place(memory.place(segment, offset));
}

/// Tests the bytes from (segment, offset) on, one after the other, into `probed`; the offsets
/// must stay within the segment. The addresses are looked up a run of alike bytes at a time.
/// Returns how many were tested before the memory behind the window failed: the byte that met
/// the failure, and any after it, hold nothing of the machine's and are not counted.
template <MemoryWindow Window>
std::size_t probe_bytes(Window& memory, std::uint16_t segment, std::uint16_t offset,
                        std::span<ProbedByte> probed) {
  std::size_t done = 0;
  while (done < probed.size()) {
    const auto places = memory.places(segment, static_cast<std::uint16_t>(offset + done),
                                      probed.size() - done);
    const std::size_t tested = places.visit([&](const auto& place) {
      probed[done] = probe_place(place);
      if (memory.failed()) [[unlikely]]
        return false;
      ++done;
      return true;
    });
    if (tested < places.size()) break;
  }
  return done;
}
