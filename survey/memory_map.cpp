/*
 * Writes a region of the memory map as one line of text, assembled piece by piece in the line's
 * own array.
 */
#include "survey/memory_map.h"

#include <cstring>

#include "platform/encoding/hex_digits.h"

std::string_view memory_class_name(MemoryClass kind) noexcept {
  switch (kind) {
    case MemoryClass::ram: return "RAM";
    case MemoryClass::faulty_ram: return "faulty RAM";
    case MemoryClass::rom: return "ROM";
    case MemoryClass::nothing: break;
  }
  return "nothing";
}

MapLine::MapLine(const MemoryRegion& region) noexcept {
  // The longest line, for faulty RAM, takes 8 + 1 + 8 + 3 + 10 + 1 = 31 of the 32 characters, so a
  // class name of more than 11 characters needs a larger array.
  const auto append = [this](std::string_view piece) {
    std::memcpy(text_.data() + size_, piece.data(), piece.size());
    size_ += piece.size();
  };
  append(HexDigits(region.first, 8, LetterCase::lower));
  append("-");
  append(HexDigits(region.last, 8, LetterCase::lower));
  append(" : ");
  append(memory_class_name(region.kind));
  append("\n");
}
