#pragma once

/// A terminal's size in character cells.
struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

/// The smallest terminal that shows the screen: all 80 columns, and the status line below 23 of
/// the 24 text rows.
inline constexpr TerminalSize k_smallest_terminal{80, 24};

/// Whether a terminal of `size` shows the screen; a smaller one shows a notice instead.
constexpr bool shows_the_screen(TerminalSize size) noexcept {
  return size.columns >= k_smallest_terminal.columns && size.rows >= k_smallest_terminal.rows;
}
