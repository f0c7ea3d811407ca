#include "platform/terminal_renderer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/cp437.h"

namespace {

constexpr std::string_view k_begin_update = "\x1b[?2026h";
constexpr std::string_view k_end_update = "\x1b[?2026l";
constexpr std::string_view k_hide_cursor = "\x1b[?25l";
constexpr std::string_view k_show_cursor = "\x1b[?25h";
constexpr std::string_view k_autowrap_off = "\x1b[?7l";
constexpr std::string_view k_default_attribute = "\x1b[m";
constexpr std::string_view k_erase_screen = "\x1b[2J";
constexpr char k_cancel = '\x18';
constexpr std::string_view k_finish =
    "\x18\x1b[?2026l\x1b[r\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";

constexpr int k_text_rows = ScreenView::rows - 1;  // rows 1 to 24 scroll; row 25 stays
constexpr std::uint8_t k_plain = 0x07;  // shown in the terminal's own colours
constexpr Cell k_blank{' ', k_plain};   // what an erase or a scroll leaves
// The colour numbers of the PC's palette in ANSI order: CGA 1 is blue, ANSI 1 is red.
constexpr int k_ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Rewriting up to this many unchanged cells is never dearer than moving the cursor past them.
constexpr int k_max_rewrite = 3;

int decimal_digits(int n) noexcept {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

void append_number(int n, std::string& out) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

/// CSI n final, with n = 1 left out.
void append_csi(int n, char final, std::string& out) {
  out += "\x1b[";
  if (n != 1) append_number(n, out);
  out += final;
}

std::size_t csi_length(int n) noexcept { return 3 + (n == 1 ? 0 : decimal_digits(n)); }

void append_position(int row, int column, std::string& out) {
  out += "\x1b[";
  if (row != 1 || column != 1) append_number(row, out);
  if (column != 1) {
    out += ';';
    append_number(column, out);
  }
  out += 'H';
}

std::size_t position_length(int row, int column) noexcept {
  if (row == 1 && column == 1) return 3;
  return 3 + decimal_digits(row) + (column == 1 ? 0 : 1 + decimal_digits(column));
}

/// The byte 0 shows as a blank, exactly like 0x20.
Cell as_shown(Cell cell) noexcept {
  if (cell.character == 0) cell.character = ' ';
  return cell;
}

int shape_parameter(CursorShape shape) noexcept {
  switch (shape) {
    case CursorShape::normal: return 3;
    case CursorShape::insert: return 1;
    case CursorShape::start_up: return 0;
  }
  return 0;
}

/// How many text rows a terminal of `size` shows: all its rows but the status line's.
int text_rows_on(TerminalSize size) noexcept { return std::clamp(size.rows - 1, 0, k_text_rows); }

/// The lowest text row that holds more than blanks, 0 for none.
int lowest_written_row(const ScreenView& view) noexcept {
  for (int row = k_text_rows; row >= 1; --row)
    for (const Cell& cell : view.row(row))
      if (cell.character != ' ' && cell.character != 0) return row;
  return 0;
}

/// The window of text rows for a frame, as the model row above the first one shown: as high as
/// it can be while it shows the cursor's text row and the lowest row written, so that a short
/// report from the top is seen whole and streaming output at the bottom is seen as it comes.
int window_top(const ScreenView& view, TerminalSize size) noexcept {
  const int shown = text_rows_on(size);
  if (shown >= k_text_rows) return 0;
  const int cursor_row = view.cursor().row;
  const int lowest = std::max(cursor_row <= k_text_rows ? cursor_row : 0, lowest_written_row(view));
  return std::clamp(lowest - shown, 0, k_text_rows - shown);
}

}  // namespace

FinishBytes::FinishBytes() noexcept {
  std::copy(k_finish.begin(), k_finish.end(), bytes_.begin());
  size_ = k_finish.size();
}

FinishBytes::FinishBytes(int row, int column) noexcept : FinishBytes() {
  char* const end = bytes_.data() + capacity;
  char* p = bytes_.data() + size_;
  *p++ = '\x1b';
  *p++ = '[';
  p = std::to_chars(p, end, row).ptr;
  *p++ = ';';
  p = std::to_chars(p, end, column).ptr;
  *p++ = 'H';
  size_ = static_cast<std::size_t>(p - bytes_.data());
}

std::string_view FinishBytes::view() const noexcept { return {bytes_.data(), size_}; }

void TerminalRenderer::render(const ScreenView& view, TerminalSize size, std::string& out) {
  size.columns = std::max(1, size.columns);
  size.rows = std::max(1, size.rows);
  const int top = window_top(view, size);
  const bool repaint = !known_ || size != size_ || top != top_;
  const std::size_t start = out.size();
  if (repaint) out += k_cancel;
  out += k_begin_update;
  const std::size_t body = out.size();

  if (repaint) {
    size_ = size;
    top_ = top;
    repaint_all(view, out);
  } else {
    scroll_text(view.scroll_count(), out);
  }
  for (int model_row = 1; model_row <= ScreenView::rows; ++model_row)
    if (const int row = terminal_row(model_row); row != 0)
      draw_row(view.row(model_row), model_row, row, out);
  place_cursor(view.cursor(), out);
  last_cursor_ = view.cursor();

  if (out.size() == body)
    out.resize(start);
  else
    out += k_end_update;
}

void TerminalRenderer::invalidate() noexcept {
  // A repaint sets everything else before it is read; only the cursor's shape stays unknown.
  known_ = false;
  cursor_shape_.reset();
}

FinishBytes TerminalRenderer::finish_bytes() const noexcept {
  if (!last_cursor_) return FinishBytes();
  // The window holds the cursor's row; only a one-row terminal, which shows no text row, can
  // leave it out.
  const int row = std::max(1, terminal_row(last_cursor_->row));
  const int column =
      std::clamp(std::min(last_cursor_->column, ScreenView::columns), 1, size_.columns);
  return FinishBytes(row, column);
}

void TerminalRenderer::repaint_all(const ScreenView& view, std::string& out) {
  out += k_hide_cursor;
  cursor_shown_ = false;
  out += k_autowrap_off;
  out += k_default_attribute;
  attribute_ = k_plain;
  out += "\x1b[";
  // A region needs two rows; a terminal that small gets no scroll region and no scrolls.
  if (text_rows_shown() >= 2) {
    out += "1;";
    append_number(text_rows_shown(), out);
  }
  out += 'r';
  out += k_erase_screen;
  cursor_row_ = 1;
  cursor_column_ = 1;
  for (auto& row : shown_) row.fill(k_blank);
  scroll_count_ = view.scroll_count();
  known_ = true;
}

void TerminalRenderer::scroll_text(std::uint64_t count, std::string& out) {
  // A count that went back (a new model) tells nothing: the cells are compared all the same.
  const std::uint64_t delta = count > scroll_count_ ? count - scroll_count_ : 0;
  scroll_count_ = count;
  const int bottom = text_rows_shown();
  // When every shown text row is replaced, moving rows saves nothing.
  if (delta == 0 || bottom < 2 || delta >= static_cast<std::uint64_t>(bottom)) return;
  const int lines = static_cast<int>(delta);

  hide_cursor(out);
  move_to(bottom, 1, out);
  // The rows a scroll brings in are erased in the SGR in effect.
  set_attribute(k_plain, out);
  out.append(static_cast<std::size_t>(lines), '\n');
  // The region holds the window: its rows move up, and the ones it blanks are its last rows,
  // whatever model rows those are.
  const auto window = shown_.begin() + top_;
  std::copy(window + lines, window + bottom, window);
  for (auto row = window + (bottom - lines); row != window + bottom; ++row) row->fill(k_blank);
}

void TerminalRenderer::draw_row(ScreenView::Row model, int model_row, int row, std::string& out) {
  auto& shown = shown_[model_row - 1];
  const int columns = shown_columns();
  for (int column = 1; column <= columns; ++column) {
    const Cell want = as_shown(model[column - 1]);
    if (want == shown[column - 1]) continue;
    hide_cursor(out);
    const int gap = column - cursor_column_;
    // The cells between the cursor and here are unchanged: rewriting a few plain ones is
    // shorter than a cursor move.
    const bool rewrite =
        cursor_row_ == row && cursor_column_ > 0 && gap > 0 && gap <= k_max_rewrite &&
        std::all_of(shown.begin() + (cursor_column_ - 1), shown.begin() + (column - 1),
                    [this](Cell c) {
                      return c.attribute == attribute_ && c.character >= 0x20 && c.character < 0x7F;
                    });
    if (rewrite) {
      for (int c = cursor_column_; c < column; ++c)
        out += static_cast<char>(shown[c - 1].character);
    } else {
      move_to(row, column, out);
    }
    set_attribute(want.attribute, out);
    out += Cp437Glyph(want.character).view();
    shown[column - 1] = want;
    // Without autowrap the cursor stays on the last column; not every terminal agrees where.
    cursor_column_ = column == size_.columns ? 0 : column + 1;
  }
}

void TerminalRenderer::place_cursor(CursorView cursor, std::string& out) {
  const int row = terminal_row(cursor.row);
  const int column = std::min(cursor.column, ScreenView::columns);
  if (!cursor.visible || row == 0 || column > size_.columns) {
    hide_cursor(out);
    return;
  }
  if (cursor_shape_ != cursor.shape) {
    out += "\x1b[";
    append_number(shape_parameter(cursor.shape), out);
    out += " q";
    cursor_shape_ = cursor.shape;
  }
  move_to(row, column, out);
  if (!cursor_shown_) {
    out += k_show_cursor;
    cursor_shown_ = true;
  }
}

void TerminalRenderer::hide_cursor(std::string& out) {
  if (!cursor_shown_) return;
  out += k_hide_cursor;
  cursor_shown_ = false;
}

void TerminalRenderer::move_to(int row, int column, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  const std::size_t position_cost = position_length(row, column);
  // CUD stops at the bottom of the scroll region (xterm, tmux): the status row below it is
  // reached only by an absolute move.
  const int margin = text_rows_shown() >= 2 ? text_rows_shown() : size_.rows;
  if (cursor_row_ <= margin && row > margin) {
    append_position(row, column, out);
    cursor_row_ = row;
    cursor_column_ = column;
    return;
  }
  // A relative move: the row by CUU/CUD (never LF, which scrolls at the region's bottom), the
  // column by CR, BS, CUF/CUB or CHA.
  const int rows = row - cursor_row_;
  const std::size_t row_cost = rows == 0 ? 0 : csi_length(std::abs(rows));
  const int columns = column - cursor_column_;
  enum class ColumnMove { none, carriage_return, backspace, relative, absolute } how;
  std::size_t column_cost;
  if (cursor_column_ == column) {
    how = ColumnMove::none;
    column_cost = 0;
  } else if (column == 1) {
    how = ColumnMove::carriage_return;
    column_cost = 1;
  } else if (cursor_column_ == 0) {
    how = ColumnMove::absolute;
    column_cost = csi_length(column);
  } else if (columns < 0 && -columns < static_cast<int>(csi_length(-columns))) {
    how = ColumnMove::backspace;
    column_cost = static_cast<std::size_t>(-columns);
  } else {
    how = ColumnMove::relative;
    column_cost = csi_length(std::abs(columns));
  }

  if (position_cost <= row_cost + column_cost) {
    append_position(row, column, out);
  } else {
    if (rows != 0) append_csi(std::abs(rows), rows < 0 ? 'A' : 'B', out);
    switch (how) {
      case ColumnMove::none: break;
      case ColumnMove::carriage_return: out += '\r'; break;
      case ColumnMove::backspace: out.append(static_cast<std::size_t>(-columns), '\b'); break;
      case ColumnMove::relative: append_csi(std::abs(columns), columns < 0 ? 'D' : 'C', out); break;
      case ColumnMove::absolute: append_csi(column, 'G', out); break;
    }
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalRenderer::set_attribute(std::uint8_t attribute, std::string& out) {
  if (attribute == attribute_) return;
  if (attribute == k_plain) {
    out += k_default_attribute;
    attribute_ = k_plain;
    return;
  }
  const auto foreground = [](int a) { return ((a & 0x08) ? 90 : 30) + k_ansi_colour[a & 0x07]; };
  const auto background = [](int a) { return 40 + k_ansi_colour[(a >> 4) & 0x07]; };
  const auto blink = [](int a) { return (a & 0x80) != 0; };
  bool first = true;
  const auto parameter = [&](int p) {
    if (!first) out += ';';
    first = false;
    append_number(p, out);
  };
  out += "\x1b[";
  // From the terminal's own colours every part is set; otherwise only the parts that change.
  const bool whole = attribute_ == k_plain;
  if (whole || foreground(attribute_) != foreground(attribute)) parameter(foreground(attribute));
  if (whole || background(attribute_) != background(attribute)) parameter(background(attribute));
  const bool blink_changes = whole ? blink(attribute) : blink(attribute_) != blink(attribute);
  if (blink_changes) parameter(blink(attribute) ? 5 : 25);
  out += 'm';
  attribute_ = attribute;
}

int TerminalRenderer::terminal_row(int model_row) const noexcept {
  if (model_row == ScreenView::rows) return std::min(ScreenView::rows, size_.rows);
  const int row = model_row - top_;
  return row >= 1 && row <= text_rows_shown() ? row : 0;
}

int TerminalRenderer::shown_columns() const noexcept {
  return std::min(ScreenView::columns, size_.columns);
}

int TerminalRenderer::text_rows_shown() const noexcept { return text_rows_on(size_); }
