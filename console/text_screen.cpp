/*
 * Keeps the 80x25 screen as cells in memory, with the cursor and the current attribute, for a
 * display to read through row(), cursor() and scroll_count(). Writes find their storage through
 * row_cells(), and text that runs past column 80 goes on through next_row(), which may scroll.
 * Moving the cursor, clearing and taking a new row refresh the display; plain writes and cursor
 * shape changes do not, and show at its next update.
 */
#include "console/text_screen.h"

#include <algorithm>

#include "console/run_failure.h"

TextScreen::TextScreen(Display* display) noexcept : display_(display) {
  Cells blank;
  blank.fill(Cell{});
  text_rows_.fill(blank);
  status_row_ = blank;
}

// Row 1 is at top_ and the rest follow round the ring: with top_ = 5, row 24 is element (5 + 23) %
// 24 = 4.
TextScreen::Cells& TextScreen::row_cells(int r) noexcept {
  if (r == rows) return status_row_;
  return text_rows_[static_cast<std::size_t>((top_ + r - 1) % k_text_rows)];
}

ScreenView::Row TextScreen::row(int r) const noexcept {
  return const_cast<TextScreen*>(this)->row_cells(r);
}

CursorView TextScreen::cursor() const noexcept {
  CursorView view = shown_;
  view.row = row_;
  // A pending wrap, column 81, is shown on column 80.
  view.column = std::min(column_, columns);
  return view;
}

void TextScreen::set_colors(int foreground, int background, CallSite site) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    throw RunFailure(Failure::illegal_function_call, site);
  // Foregrounds 16 to 31 are 0 to 15 with bit 7 set, and backgrounds 8 to 15 repeat 0 to 7: 30 on
  // 9 gives 16 + 14 + 128 = 158.
  attribute_ = static_cast<std::uint8_t>(16 * (background % 8) + foreground % 16 +
                                         (foreground >= 16 ? 128 : 0));
}

void TextScreen::move_cursor(std::optional<int> row, std::optional<int> column,
                             std::optional<int> visible, CallSite site) {
  // All arguments are checked before any is stored, so a refused call leaves the cursor as it was.
  if ((row && (*row < 1 || *row > rows)) || (column && (*column < 1 || *column > columns)) ||
      (visible && *visible != 0 && *visible != 1))
    throw RunFailure(Failure::illegal_function_call, site);
  if (row) row_ = *row;
  if (column) column_ = *column;
  if (visible) {
    visible_ = *visible == 1;
    shown_.visible = visible_;
    shown_.shape = CursorShape::normal;
  }
  changed();
}

void TextScreen::clear() noexcept {
  Cell blank{' ', attribute_};
  for (auto& cells : text_rows_) cells.fill(blank);
  status_row_.fill(blank);
  row_ = 1;
  column_ = 1;
  changed();
}

void TextScreen::restore_position(ScreenPosition position) noexcept {
  row_ = position.row;
  column_ = position.column;
}

void TextScreen::put_char(std::uint8_t c) noexcept {
  if (column_ == k_wrap_pending) next_row();
  row_cells(row_)[static_cast<std::size_t>(column_ - 1)] = Cell{c, attribute_};
  ++column_;
}

void TextScreen::put_text(std::string_view text) noexcept {
  while (!text.empty()) {
    if (column_ == k_wrap_pending) next_row();
    // At least 1, as a pending wrap has just been taken. From column 79, five bytes go as two,
    // then three on the next row.
    auto count = std::min(text.size(), static_cast<std::size_t>(k_wrap_pending - column_));
    Cell* cell = &row_cells(row_)[static_cast<std::size_t>(column_ - 1)];
    for (char c : text.substr(0, count)) *cell++ = Cell{static_cast<std::uint8_t>(c), attribute_};
    column_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
}

void TextScreen::next_row() noexcept {
  // Row 25 lies outside the text area: leaving it goes to the bottom of the text area.
  int from = std::min(row_, k_text_rows);
  if (from < k_text_rows) {
    row_ = from + 1;
  } else {
    scroll_text_area();
    row_ = k_text_rows;
  }
  column_ = 1;
  changed();
}

void TextScreen::scroll_text_area() noexcept {
  top_ = (top_ + 1) % k_text_rows;
  // The new row 24 reuses the storage of the old row 1, so the old text must be blanked.
  row_cells(k_text_rows).fill(Cell{' ', attribute_});
  ++scroll_count_;
}

void TextScreen::show_entry_cursor(bool insert) noexcept {
  shown_.visible = true;
  shown_.shape = insert ? CursorShape::insert : CursorShape::normal;
}

void TextScreen::hide_cursor() noexcept { shown_.visible = false; }

void TextScreen::restore_cursor() noexcept {
  // The entry cursor calls change only shown_, so visible_ still holds what move_cursor last set.
  shown_.visible = visible_;
  shown_.shape = CursorShape::normal;
}

void TextScreen::finish() noexcept {
  shown_.visible = true;
  shown_.shape = CursorShape::start_up;
}

void TextScreen::present() const {
  if (display_) display_->present();
}

void TextScreen::bell() const {
  if (display_) display_->bell();
}
