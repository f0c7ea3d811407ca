#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

/// Copies `count` bytes from `from` to `to`, which do not overlap. Most copies on the way out
/// are a few bytes (a dumped byte's cell is four): up to eight are copied without a library
/// call, as two copies of fixed size that overlap in the middle.
inline void short_copy(void* to, const void* from, std::size_t count) noexcept {
  auto* const out = static_cast<unsigned char*>(to);
  const auto* const in = static_cast<const unsigned char*>(from);
  if (count >= 4 && count <= 8) {
    std::memcpy(out, in, 4);
    std::memcpy(out + count - 4, in + count - 4, 4);
  } else if (count >= 2 && count < 4) {
    std::memcpy(out, in, 2);
    std::memcpy(out + count - 2, in + count - 2, 2);
  } else if (count == 1) {
    *out = *in;
  } else if (count > 8) {
    std::memcpy(out, in, count);
  }
}
