#pragma once
// Turns what the terminal shows into what the 80x25 text screen holds, as bytes; does no I/O.
//
// Every sequence it sends is the terminal's own, from its terminfo description, by name:
//   CAN (0x18)          first byte of a full repaint and of the finish bytes: aborts whatever
//                       sequence an interrupted write left half-sent (ECMA-48, also the Linux
//                       console)
//   Sync 1 / 0          begin / end a synchronized update around each frame, where described
//   rmam / smam         autowrap off while running, so that column 80 is simply written; on
//                       again at the end. A terminal without rmam defers the wrap (xenl), and
//                       the next thing after column 80 is always a cursor move
//   civis / cnorm       hide / show the cursor (hidden while cells are drawn)
//   Ss 3 / Ss 1         cursor shape: blinking underline (normal), blinking block (insert);
//                       without Ss, cnorm shows the normal cursor and cvvis after it the insert
//                       one; at the end Ss 0, the terminal's own shape
//   csr                 scroll region over the text rows shown (moves the cursor home); over
//                       the whole terminal at the end
//   clear               erase everything before a full repaint (without it, blanks are written)
//   cup                 cursor to a row and column
//   cuu / cud / cuf / cub / hpa, cr, cub1
//                       relative cursor moves, where shorter than cup
//   ind                 on the bottom row of the scroll region: scrolls the text rows up one
//   sgr0                attribute 0x07 in the terminal's own colours; also the only way back
//                       from bold or blink
//   setaf / setab       ANSI colours 0-7; 8-15 for the bright foregrounds where the terminal
//                       has 16 colours, else bold with 0-7
//   blink               attribute bit 7
//   UTF-8 glyphs        each cell byte as its code-page-437 glyph, never a control character
//
// Geometry: the grid sits at the top-left of the terminal. An 80x24 terminal shows the status
// line (model row 25) on its last row and, above it, a window of 23 consecutive text rows: the
// highest window that shows both the cursor's text row and the lowest text row written (so a
// short report from row 1 after a clear is seen whole, and output streaming on row 24 shows
// with the rows above it). A window move repaints. A terminal with fewer than 80 columns or 24
// rows shows a notice of the size it needs instead, until it is large enough again.
//
// The finish bytes put back what the run changed (the scroll region, attributes, autowrap,
// the cursor's visibility and shape), show the cursor where the model has it, and then leave
// the shell a clean line below everything shown: when anything stands on the cursor's row or
// below it (the status line), the cursor goes to the row below the lowest row written, and when
// that row is the terminal's last, the rows from the lowest blank one down first scroll up one
// row (so the report above stays where it is).
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/screen_view.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_size.h"

/// Keeps a belief of what the terminal shows (cells, cursor, attributes, scroll region) and
/// produces the bytes that make it show a `ScreenView`: changed cells only, cheap cursor moves,
/// and a scroll of the model as a scroll of the terminal.
class TerminalRenderer {
 public:
  /// A renderer for a terminal with these capabilities; it must have those that
  /// TerminalCapabilities::missing() asks for.
  explicit TerminalRenderer(TerminalCapabilities capabilities);

  /// Appends to `out` the bytes that make a terminal of `size` show `view` (or the size notice,
  /// on a terminal too small for it), and believes them written. Appends nothing when the
  /// terminal shows that already. The first frame, the first after invalidate() and the first
  /// on a new size repaint everything.
  void render(const ScreenView& view, TerminalSize size, std::string& out);
  /// Forgets what the terminal shows: after a stop, a lost write or another writer.
  void invalidate() noexcept;
  /// Appends the finish bytes for the last frame: the terminal put back as it was, the cursor
  /// shown where the model has it, then a clean line for whatever comes next (see the top of
  /// this file). Appends nothing before the first frame, which is when nothing was changed.
  void finish(std::string& out) const;

 private:
  using Grid = std::array<std::array<Cell, ScreenView::columns>, ScreenView::rows>;
  enum class Showing : std::uint8_t { nothing, screen, notice };
  // How the cursor reaches a column of its row.
  enum class ColumnMove : std::uint8_t { none, carriage_return, backspace, relative, absolute };
  struct Choice {
    ColumnMove how;
    std::size_t cost;
  };

  void render_notice(TerminalSize size, std::string& out);
  // Begins or ends a synchronized update, where the terminal has one.
  void synchronize(bool begin, std::string& out) const;
  void begin_repaint(int region_rows, std::string& out);
  void repaint_all(const ScreenView& view, std::string& out);
  void scroll_text(std::uint64_t count, std::string& out);
  void draw_row(ScreenView::Row model, int model_row, int row, std::string& out);
  void place_cursor(CursorView cursor, std::string& out);
  void show_cursor(CursorShape shape, std::string& out);
  void hide_cursor(std::string& out);
  void move_to(int row, int column, std::string& out);
  Choice cheapest_column_move(int column);
  void set_attribute(std::uint8_t attribute, std::string& out);
  void hand_over(std::string& out) const;
  // The length of `capability` with `parameters` put in; far too much when there is none.
  std::size_t cost(const std::string& capability, std::initializer_list<int> parameters);
  // The terminal row that shows model row `model_row`, 0 when none does.
  int terminal_row(int model_row) const noexcept;
  // Whether terminal row `row` shows nothing but blanks in the terminal's own colours.
  bool row_is_blank(int row) const noexcept;
  int text_rows_shown() const noexcept;
  bool turns_wrap_off() const noexcept;

  const TerminalCapabilities caps_;
  std::string measured_;  // where cost() puts a capability to measure it

  // What the terminal shows, by model row and column; meaningful only for the cells shown.
  Grid shown_{};
  Showing showing_ = Showing::nothing;
  bool known_ = false;
  TerminalSize size_{};
  int notice_rows_ = 0;  // the rows the size notice fills
  int top_ = 0;  // the text rows shown are model rows top_ + 1 to top_ + text_rows_shown()
  std::uint64_t scroll_count_ = 0;
  // The cursor and the attributes in effect, as the first repaint sets them.
  int cursor_row_ = 1;     // terminal row of the cursor
  int cursor_column_ = 1;  // terminal column of the cursor, 0 when unknown
  int attribute_ = 0x07;   // the attribute the terminal draws with
  bool cursor_shown_ = false;
  std::optional<CursorShape> cursor_shape_;
  std::optional<CursorView> last_cursor_;
};
