#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

/// Copies `count` bytes from `from` to `to`, which do not overlap. Most copies on the way out
/// are a few bytes (a dumped byte's cell is four, a status line twenty): up to 32 are copied
/// without a library call, as two copies of fixed size that overlap in the middle.
inline void short_copy(void* to, const void* from, std::size_t count) noexcept {
  auto* const out = static_cast<unsigned char*>(to);
  const auto* const in = static_cast<const unsigned char*>(from);
  const auto two_copies = [&](auto size) {
    std::memcpy(out, in, size);
    std::memcpy(out + count - size, in + count - size, size);
  };
  if (count >= 4 && count <= 8) {
    two_copies(std::integral_constant<std::size_t, 4>{});
  } else if (count > 8 && count <= 16) {
    two_copies(std::integral_constant<std::size_t, 8>{});
  } else if (count > 16 && count <= 32) {
    two_copies(std::integral_constant<std::size_t, 16>{});
  } else if (count >= 2 && count < 4) {
    two_copies(std::integral_constant<std::size_t, 2>{});
  } else if (count == 1) {
    *out = *in;
  } else if (count > 32) {
    std::memcpy(out, in, count);
  }
}
