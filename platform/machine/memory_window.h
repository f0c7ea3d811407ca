#pragma once
#include <concepts>
#include <cstdint>

/// One byte's place in an address space, looked up once: reading and writing through it is
/// reading and writing that address.
template <class Place>
concept BytePlace = requires(const Place& place, std::uint8_t value) {
  { place.read() } -> std::same_as<std::uint8_t>;
  place.write(value);
};

/// Byte access to a real-mode address space: the byte at linear address segment * 16 + offset.
/// Every address can be read and written; what a write does depends on what stands there.
/// - `read_byte(segment, offset)` gives the byte there; `write_byte(segment, offset, value)`
///   stores a byte there.
/// - `place(segment, offset)` gives the byte's place, for a caller that touches the same byte
///   several times in a row (the sweep).
/// - `failed()` says whether the memory behind the window has failed (a file behind it went
///   away): a byte read since may not be the machine's. It is cheap enough to ask after every
///   byte.
/// The window's type is known at compile time wherever it is used, so that every byte access
/// can be inlined.
template <class Window>
concept MemoryWindow = requires(Window& window, const Window& unchanged, std::uint16_t segment,
                                std::uint16_t offset, std::uint8_t value) {
  { window.read_byte(segment, offset) } -> std::same_as<std::uint8_t>;
  window.write_byte(segment, offset, value);
  { window.place(segment, offset) } -> BytePlace;
  { unchanged.failed() } -> std::same_as<bool>;
};
