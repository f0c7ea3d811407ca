#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/terminal/screen_view.h"

/// A text screen held in plain arrays, changed directly by a test.
class FakeScreenView : public ScreenView {
 public:
  Row row(int r) const override { return Row(cells[static_cast<std::size_t>(r - 1)]); }
  CursorView cursor() const override { return cursor_view; }
  std::uint64_t scroll_count() const override { return scrolls; }

  Cell& at(int row, int column) {
    return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  /// Writes `text` from (row, column) on, clipped at column 80.
  void put_text(int row, int column, std::string_view text, std::uint8_t attribute = 0x07) {
    for (char c : text) {
      if (column > columns) break;
      at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
    }
  }
  /// Scrolls rows 1 to 24 up by `n` as the text screen does, blanks coming in at the bottom.
  void scroll_text(int n, std::uint8_t attribute = 0x07) {
    constexpr int text_rows = rows - 1;
    for (int r = 0; r < text_rows; ++r)
      cells[static_cast<std::size_t>(r)] =
          r + n < text_rows ? cells[static_cast<std::size_t>(r + n)] : blank_row(attribute);
    scrolls += static_cast<std::uint64_t>(n);
  }
  /// Blanks all 25 rows.
  void clear(std::uint8_t attribute = 0x07) { cells.fill(blank_row(attribute)); }

  std::array<std::array<Cell, columns>, rows> cells{};
  CursorView cursor_view{};
  std::uint64_t scrolls = 0;

 private:
  static std::array<Cell, columns> blank_row(std::uint8_t attribute) {
    std::array<Cell, columns> row;
    row.fill(Cell{' ', attribute});
    return row;
  }
};
