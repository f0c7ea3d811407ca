#pragma once
// Turns what the terminal shows into what the 80x25 text screen holds, as bytes; does no I/O.
//
// Every sequence it emits (ESC = 0x1B, CSI = ESC [; a parameter of 1 is left out):
//   CAN (0x18)          first byte of a full repaint and of the finish bytes: aborts whatever
//                       sequence an interrupted write left half-sent
//   CSI ? 2026 h / l    begin / end a synchronized update around each frame (ignored where
//                       unsupported)
//   CSI ? 7 l           autowrap off while running, so that column 80 is simply written
//   CSI ? 25 l / h      hide / show the cursor (hidden while cells are drawn)
//   CSI Ps SP q         cursor shape: 3 blinking underline (normal), 1 blinking block (insert),
//                       0 the terminal's own default (the shape from before the run)
//   CSI t ; b r         scroll region over the text rows shown (moves the cursor home)
//   CSI 2 J             erase the whole screen in default colours before a full repaint
//   CSI r ; c H         cursor to row r, column c
//   CSI n A / B / C / D cursor up / down / forward / back n
//   CSI n G             cursor to column n
//   CR, BS              cursor to column 1 / one column back
//   LF                  on the bottom row of the scroll region: scrolls the text rows up one
//   CSI Ps;... m        SGR: 0 the terminal's default colours (attribute 0x07), 30-37 and 90-97
//                       foreground, 40-47 background, 5 / 25 blink on / off
//   UTF-8 glyphs        each cell byte as its code-page-437 glyph, never a control character
// The finish bytes: CAN, CSI ? 2026 l, CSI r (scroll region reset), CSI 0 m, CSI ? 7 h,
// CSI 0 SP q, CSI ? 25 h, then CSI r ; c H to the cell where the model's cursor shows.
//
// Geometry: the grid sits at the top-left of the terminal. With h < 25 rows the status line
// (model row 25) stays on the last row h, and the h - 1 rows above it show a window of as many
// consecutive text rows: the highest window that shows both the cursor's text row and the
// lowest text row written (so a short report from row 1 after a clear is seen whole, and
// output streaming on row 24 shows with the rows above it). A window move repaints. With fewer
// than 80 columns the right part is clipped. A cursor outside what is shown is hidden.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen_view.h"

/// A terminal's size in character cells.
struct TerminalSize {
  int columns = 80;
  int rows = 25;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

/// The bytes that put a terminal back as it was before the run: a fixed part, then a move to
/// the cell where a cursor shows. Built without allocation; a signal handler may write them.
class FinishBytes {
 public:
  static constexpr std::size_t capacity = 64;
  /// The fixed part alone: the cursor stays where it is.
  FinishBytes() noexcept;
  /// The fixed part, then the cursor to terminal row `row`, column `column` (both from 1).
  FinishBytes(int row, int column) noexcept;
  std::string_view view() const noexcept;

 private:
  std::array<char, capacity> bytes_{};
  std::size_t size_ = 0;
};

/// Keeps a belief of what the terminal shows (cells, cursor, attributes, scroll region) and
/// produces the bytes that make it show a `ScreenView`: changed cells only, cheap cursor moves,
/// and a scroll of the model as a scroll of the terminal.
class TerminalRenderer {
 public:
  /// Appends to `out` the bytes that make a terminal of `size` show `view`, and believes them
  /// written. Appends nothing when the terminal shows the view already. The first frame, the
  /// first after invalidate() and the first on a new size repaint everything.
  void render(const ScreenView& view, TerminalSize size, std::string& out);
  /// Forgets what the terminal shows: after a stop, a lost write or another writer.
  void invalidate() noexcept;
  /// The finish bytes for the cursor, the size and the window of the last frame: the cursor to
  /// where it shows, or to the nearest cell shown (the fixed part alone before the first frame).
  FinishBytes finish_bytes() const noexcept;

 private:
  using Grid = std::array<std::array<Cell, ScreenView::columns>, ScreenView::rows>;

  void repaint_all(const ScreenView& view, std::string& out);
  void scroll_text(std::uint64_t count, std::string& out);
  void draw_row(ScreenView::Row model, int model_row, int row, std::string& out);
  void place_cursor(CursorView cursor, std::string& out);
  void hide_cursor(std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_attribute(std::uint8_t attribute, std::string& out);
  // The terminal row that shows model row `model_row`, 0 when none does.
  int terminal_row(int model_row) const noexcept;
  int shown_columns() const noexcept;
  int text_rows_shown() const noexcept;

  // What the terminal shows, by model row and column; meaningful only for the cells shown.
  Grid shown_{};
  bool known_ = false;
  TerminalSize size_{};
  int top_ = 0;  // the text rows shown are model rows top_ + 1 to top_ + text_rows_shown()
  std::uint64_t scroll_count_ = 0;
  // The cursor and the SGR in effect, as the first repaint sets them.
  int cursor_row_ = 1;     // terminal row of the cursor
  int cursor_column_ = 1;  // terminal column of the cursor, 0 when unknown
  int attribute_ = 0x07;   // the attribute the SGR in effect draws
  bool cursor_shown_ = false;
  std::optional<CursorShape> cursor_shape_;
  std::optional<CursorView> last_cursor_;
};
