/*
 * Boils the calling file's base name down to a number for failure reports.
 */
#include "console/call_site.h"

#include <string_view>

std::uint16_t CallSite::segment() const noexcept {
  std::string_view name = where_.file_name();
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // FNV-1a, folded to 16 bits.
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    // Where char is signed, a byte above 127 would otherwise sign-extend into the upper bits.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  // 0x12345678 folds to 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
}
