#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>

/// One byte's place in an address space, looked up once: reading and writing through it is
/// reading and writing that address.
template <class Place>
concept BytePlace = requires(const Place& place, std::uint8_t value) {
  { place.read() } -> std::same_as<std::uint8_t>;
  place.write(value);
};

/// A visitor of places for the concepts' checks: it takes any place and asks for the next.
struct AnyPlaceVisit {
  template <class Place>
  bool operator()(const Place&) const noexcept {
    return true;
  }
};

/// The places of bytes in a row, looked up together. `visit(f)` calls f with each byte's place
/// in order (a BytePlace, whose type may differ from the window's place()) for as long as f
/// returns true, and returns how many places f was given and returned true for.
template <class Places>
concept BytePlaces = requires(const Places& places) {
  { places.size() } -> std::convertible_to<std::size_t>;
  { places.visit(AnyPlaceVisit{}) } -> std::convertible_to<std::size_t>;
};

/// Byte access to a real-mode address space: the byte at linear address segment * 16 + offset.
/// Every address can be read and written; what a write does depends on what stands there.
/// - `read_byte(segment, offset)` gives the byte there; `write_byte(segment, offset, value)`
///   stores a byte there.
/// - `place(segment, offset)` gives the byte's place, for a caller that touches the same byte
///   several times in a row (the sweep).
/// - `places(segment, offset, count)` gives the places of 1 to `count` bytes from there on,
///   looked up at once: as many as the window can hand out together. The offsets must stay
///   within the segment.
/// - `failed()` says whether the memory behind the window has failed (a file behind it went
///   away): a byte read since may not be the machine's. It is cheap enough to ask after every
///   byte.
/// The window's type is known at compile time wherever it is used, so that every byte access
/// can be inlined.
template <class Window>
concept MemoryWindow = requires(Window& window, const Window& unchanged, std::uint16_t segment,
                                std::uint16_t offset, std::size_t count, std::uint8_t value) {
  { window.read_byte(segment, offset) } -> std::same_as<std::uint8_t>;
  window.write_byte(segment, offset, value);
  { window.place(segment, offset) } -> BytePlace;
  { window.places(segment, offset, count) } -> BytePlaces;
  { unchanged.failed() } -> std::same_as<bool>;
};
