#pragma once
#include <algorithm>

#include "platform/terminal/screen_view.h"
#include "platform/terminal/terminal_renderer.h"

/// Which model rows a terminal shows, worked out as a user watching it sees them: the status
/// line (row 25) on the terminal's last row, or on row 25 of a taller one; above it as many
/// consecutive text rows as fit, from `first` on: the highest window that shows the cursor's
/// text row and the lowest text row with more than blanks.
class ShownWindow {
 public:
  static constexpr int status_row = ScreenView::rows;

  /// Text rows `first` on (1 for a terminal tall enough for all of them).
  explicit ShownWindow(int first = 1) : first_(first) {}

  /// Takes the model of the next frame, drawn on a terminal of `size`.
  void follow(const ScreenView& model, TerminalSize size) {
    int lowest = model.cursor().row == status_row ? 0 : model.cursor().row;
    for (int row = lowest + 1; row < status_row; ++row)
      for (const Cell& cell : model.row(row))
        if (cell.character != ' ' && cell.character != 0) lowest = row;
    first_ = std::clamp(lowest - fitting(size) + 1, 1, std::max(1, status_row - fitting(size)));
  }

  int first() const { return first_; }

  /// The model row that terminal row `row` of a terminal of `size` shows, 0 for none.
  int model_row(int row, TerminalSize size) const {
    if (row == std::min(status_row, size.rows)) return status_row;
    return row <= fitting(size) ? first_ + row - 1 : 0;
  }

  /// The terminal row that shows model row `model_row`, 0 for none.
  int terminal_row(int model_row, TerminalSize size) const {
    for (int row = 1; row <= size.rows; ++row)
      if (this->model_row(row, size) == model_row) return row;
    return 0;
  }

 private:
  /// How many text rows fit above the status line.
  static int fitting(TerminalSize size) { return std::clamp(size.rows - 1, 0, status_row - 1); }

  int first_;
};
