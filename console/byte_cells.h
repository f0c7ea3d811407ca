#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/field_template.h"

/// What a template of one field writes for the hexadecimal text of each byte value, laid out
/// once through the template itself: a dump then writes each byte's cell with one copy instead
/// of formatting its digits and laying them out every time.
class ByteCells {
 public:
  /// The longest cell: the field with the ordinary text around it.
  static constexpr std::size_t k_max_cell = 8;

  /// Lays out hex_text(value) through `layout` for every value from 0 to 255. Throws
  /// std::invalid_argument for a layout with other than one field, or whose cell is longer
  /// than k_max_cell.
  explicit ByteCells(const TemplateLayout& layout);

  /// The bytes that `layout` writes for hex_text(value): the same as a template statement of
  /// that one item writes.
  std::string_view operator[](std::uint8_t value) const noexcept {
    return {cells_[value].data(), size_};
  }
  /// The size of every cell.
  std::size_t size() const noexcept { return size_; }
  /// Writes value's cell at `to`, and may write up to k_max_cell bytes there: the cell is
  /// copied as one word. Returns where the cell ends, where the next one goes.
  char* put(std::uint8_t value, char* to) const noexcept {
    std::memcpy(to, cells_[value].data(), k_max_cell);
    return to + size_;
  }

 private:
  std::array<std::array<char, k_max_cell>, 256> cells_{};
  std::size_t size_ = 0;
};
