#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/call_site.h"
#include "platform/terminal/display.h"
#include "platform/terminal/screen_view.h"

/// The cursor's place: row 1..25, column 1..81, where 81 means the last byte went into column 80
/// and the move to the next row is still pending.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

/// The 80x25 text screen: rows 1 to 24 are the text area that scrolls, row 25 stays where it is.
/// A byte written into column 80 leaves the wrap pending; the next byte or line end takes the
/// next row. The screen tells its display when it has changed and knows nothing of terminals.
class TextScreen final : public ScreenView {
 public:
  static constexpr int k_text_rows = 24;
  static constexpr int k_wrap_pending = columns + 1;

  /// The display may be attached later; without one the screen is only a model.
  explicit TextScreen(Display* display = nullptr) noexcept;
  void attach(Display* display) noexcept { display_ = display; }

  // Set-up. The run's start selects the colour text mode and 80 columns, as a program must on a
  // screen that may be in another mode; a TextScreen is always an 80-column colour text
  // screen, so these two change nothing.
  void select_text_mode() noexcept {}
  void set_columns(int) noexcept {}
  /// Sets the attribute of what is written from now on. Raises "Illegal function call" for a
  /// foreground above 31 or a background above 15.
  void set_colors(int foreground, int background, CallSite site = SourceLocation::current());
  /// Moves the cursor; an omitted argument keeps what the cursor has. `visible` is 0 or 1.
  /// Raises "Illegal function call" for a row outside 1..25, a column outside 1..80 or another
  /// visibility.
  void move_cursor(std::optional<int> row, std::optional<int> column,
                   std::optional<int> visible = std::nullopt,
                   CallSite site = SourceLocation::current());
  /// Blanks all 25 rows in the current attribute and puts the cursor at row 1, column 1.
  void clear() noexcept;

  ScreenPosition save_position() const noexcept { return {row_, column_}; }
  /// Puts the cursor back exactly, a pending wrap included. Moves nothing on the screen.
  void restore_position(ScreenPosition position) noexcept;

  /// The cursor's column minus one: 0..79, and 80 while a wrap is pending.
  int column() const noexcept { return column_ - 1; }
  /// Writes one byte as a character, any byte: it is shown as its code-page-437 glyph.
  void put_char(std::uint8_t c) noexcept;
  /// The same as put_char for each byte, a row at a time.
  void put_text(std::string_view text) noexcept;
  /// Takes the next row, whether a wrap is pending or not.
  void end_line() noexcept { next_row(); }

  // The cursor while line entry waits for a key.
  void show_entry_cursor(bool insert) noexcept;
  void hide_cursor() noexcept;
  /// Shows the cursor with the normal shape or hides it, as the visibility flag says.
  void restore_cursor() noexcept;
  /// The end of the run: the cursor shown again at its place, in the shape it had at start-up.
  void finish() noexcept;

  /// The display is to be brought fully up to date now (before a wait for a key).
  void present() const;
  void bell() const;

  std::uint8_t attribute() const noexcept { return attribute_; }
  ScreenPosition position() const noexcept { return {row_, column_}; }
  Cell cell(int row, int column) const noexcept { return this->row(row)[column - 1]; }

  // What the display reads.
  Row row(int r) const noexcept override;
  CursorView cursor() const noexcept override;
  std::uint64_t scroll_count() const noexcept override { return scroll_count_; }

 private:
  using Cells = std::array<Cell, columns>;
  Cells& row_cells(int r) noexcept;
  void next_row() noexcept;
  void scroll_text_area() noexcept;
  void changed() const {
    if (display_) display_->refresh();
  }

  Display* display_;
  // The text area is a ring, so that scrolling moves no rows: text_rows_[top_] is row 1.
  std::array<Cells, k_text_rows> text_rows_;
  Cells status_row_;
  int top_ = 0;
  std::uint64_t scroll_count_ = 0;
  int row_ = 1;
  int column_ = 1;
  std::uint8_t attribute_ = 0x07;
  bool visible_ = false;  ///< the visibility flag that move_cursor sets
  CursorView shown_;      ///< how the cursor is shown now
};
