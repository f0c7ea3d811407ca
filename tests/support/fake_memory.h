#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/memory_window.h"

/// The places a test window hands out at once: one at a time.
template <class Place>
struct OnePlace {
  std::size_t size() const noexcept { return 1; }
  template <class Visit>
  std::size_t visit(Visit&& visit) const {
    return visit(first) ? 1 : 0;
  }
  Place first;
};

/// A small address space for tests: every byte is RAM, ROM, nothing (reads FF), or RAM with a
/// stuck bit 0. Addresses wrap at 1 MiB. It counts the writes, and fails where a test says. A
/// MemoryWindow.
class FakeMemory {
 public:
  enum class Kind : std::uint8_t { nothing, ram, rom, stuck_bit0 };

  FakeMemory() : bytes_(k_size, 0x00), kinds_(k_size, Kind::nothing) {}

  /// Makes the linear range [first, last] of the given kind, holding `value`.
  FakeMemory& set(std::uint32_t first, std::uint32_t last, Kind kind, std::uint8_t value = 0x3C) {
    for (std::uint32_t a = first; a <= last; ++a) {
      kinds_[a % k_size] = kind;
      bytes_[a % k_size] = value;
    }
    return *this;
  }

  /// A byte's place: its reads and writes are those of the memory at its address.
  class Place {
   public:
    std::uint8_t read() const { return memory_.read_at(address_); }
    void write(std::uint8_t value) const { memory_.write_at(address_, value); }

   private:
    friend class FakeMemory;
    Place(FakeMemory& memory, std::uint32_t address) : memory_(memory), address_(address) {}
    FakeMemory& memory_;
    std::uint32_t address_;
  };

  Place place(std::uint16_t segment, std::uint16_t offset) { return Place(*this, linear(segment, offset)); }
  OnePlace<Place> places(std::uint16_t segment, std::uint16_t offset, std::size_t) {
    return {place(segment, offset)};
  }
  std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset) { return read_at(linear(segment, offset)); }
  void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    write_at(linear(segment, offset), value);
  }
  bool failed() const noexcept { return failed_; }

  std::uint8_t stored(std::uint32_t linear_address) const { return bytes_[linear_address]; }

  long writes = 0;
  /// The window has failed from the first read of this linear address on.
  std::optional<std::uint32_t> fail_at;

 private:
  static constexpr std::uint32_t k_size = 1u << 20;
  static std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return (segment * 16u + offset) % k_size;
  }
  std::uint8_t read_at(std::uint32_t a) {
    if (fail_at == a) failed_ = true;
    switch (kinds_[a]) {
      case Kind::nothing: return 0xFF;
      case Kind::stuck_bit0: return bytes_[a] & 0xFE;
      default: return bytes_[a];
    }
  }
  void write_at(std::uint32_t a, std::uint8_t value) {
    if (kinds_[a] == Kind::ram || kinds_[a] == Kind::stuck_bit0) bytes_[a] = value;
    ++writes;
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<Kind> kinds_;
  bool failed_ = false;
};

static_assert(MemoryWindow<FakeMemory>);
