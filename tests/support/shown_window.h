#pragma once
#include <algorithm>

#include "platform/screen_view.h"
#include "platform/terminal_renderer.h"

/// Which model rows a terminal shows, worked out as a user watching it sees them: the status
/// line (row 25) on the terminal's last row, or on row 25 of a taller one; above it as many
/// consecutive text rows as fit, from `first` on. Fed the cursor row of every frame, `first`
/// moves only when the cursor is on a text row out of sight, and then only as far as it takes.
class ShownWindow {
 public:
  static constexpr int status_row = ScreenView::rows;

  /// Text rows `first` on (1 for a terminal tall enough for all of them).
  explicit ShownWindow(int first = 1) : first_(first) {}

  /// Takes the cursor row of the next frame, drawn on a terminal of `size`.
  void follow(int cursor_row, TerminalSize size) {
    const int fit = fitting(size);
    first_ = std::clamp(first_, 1, status_row - fit);
    if (cursor_row == status_row) return;
    if (cursor_row < first_) first_ = cursor_row;
    if (cursor_row > first_ + fit - 1) first_ = cursor_row - fit + 1;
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
