#pragma once
#include <cstdint>

/// Byte access to a real-mode address space: the byte at linear address segment * 16 + offset.
/// Every address can be read and written; what a write does depends on what stands there.
class MemoryWindow {
 public:
  virtual ~MemoryWindow() = default;
  virtual std::uint8_t read_byte(std::uint16_t segment, std::uint16_t offset) = 0;
  virtual void write_byte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) = 0;
  /// Whether the memory behind the window has failed (a file behind it went away): a byte read
  /// since may not be the machine's. Cheap enough to ask after every byte.
  virtual bool failed() const noexcept = 0;
};
