#include "platform/terminal/terminal_renderer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/encoding/cp437.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminfo_parameters.h"

namespace {

constexpr char k_cancel = '\x18';
constexpr int k_text_rows = ScreenView::rows - 1;  // rows 1 to 24 scroll; row 25 stays
constexpr std::uint8_t k_plain = 0x07;  // shown in the terminal's own colours
constexpr Cell k_blank{' ', k_plain};   // what an erase or a scroll leaves
// The colour numbers of the PC's palette in ANSI order: CGA 1 is blue, ANSI 1 is red.
constexpr int k_ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Rewriting up to this many unchanged cells is never dearer than moving the cursor past them.
constexpr int k_max_rewrite = 3;
// The cost of a move the terminal cannot make; sums of a few of them do not overflow.
constexpr std::size_t k_unavailable = std::size_t{1} << 20;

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

/// How an attribute shows on a terminal: ANSI colours, and bold where the bright foregrounds
/// have no colour numbers of their own.
struct Look {
  int foreground;
  int background;
  bool bold;
  bool blink;
};

Look look_of(int attribute, const TerminalCapabilities& caps) noexcept {
  const bool bright = (attribute & 0x08) != 0;
  const bool sixteen = caps.colours >= 16;
  return {k_ansi_colour[attribute & 0x07] + (bright && sixteen ? 8 : 0),
          k_ansi_colour[(attribute >> 4) & 0x07], bright && !sixteen && !caps.bold.empty(),
          (attribute & 0x80) != 0 && !caps.blink.empty()};
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalCapabilities capabilities)
    : caps_(std::move(capabilities)) {}

void TerminalRenderer::render(const ScreenView& view, TerminalSize size, std::string& out) {
  if (!shows_the_screen(size)) {
    render_notice(size, out);
    return;
  }
  const int top = window_top(view, size);
  const bool repaint = !known_ || showing_ != Showing::screen || size != size_ || top != top_;
  const std::size_t start = out.size();
  if (repaint) out += k_cancel;
  synchronize(true, out);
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
    synchronize(false, out);
}

void TerminalRenderer::invalidate() noexcept {
  // A repaint sets everything else before it is read; only the cursor's shape stays unknown.
  known_ = false;
  cursor_shape_.reset();
}

void TerminalRenderer::render_notice(TerminalSize size, std::string& out) {
  if (known_ && showing_ == Showing::notice && size == size_) return;
  out += k_cancel;
  synchronize(true, out);
  size_ = size;
  showing_ = Showing::notice;
  begin_repaint(size.rows, out);
  const std::vector<std::string> lines = size_notice_lines(size);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    move_to(static_cast<int>(i) + 1, 1, out);
    out += lines[i];
    cursor_column_ = 0;  // a line may reach the last column
  }
  synchronize(false, out);
  notice_rows_ = static_cast<int>(lines.size());
  // What the terminal shows is known, and it is not the screen: that is drawn whole once the
  // terminal is large enough again.
  known_ = true;
}

void TerminalRenderer::synchronize(bool begin, std::string& out) const {
  if (!caps_.synchronized_update.empty())
    expand_capability(caps_.synchronized_update, {begin ? 1 : 0}, out);
}

void TerminalRenderer::begin_repaint(int region_rows, std::string& out) {
  out += caps_.hide_cursor;
  cursor_shown_ = false;
  if (turns_wrap_off()) out += caps_.wrap_off;
  out += caps_.plain;
  attribute_ = k_plain;
  expand_capability(caps_.scroll_region, {0, region_rows - 1}, out);
  if (!caps_.clear_screen.empty()) {
    out += caps_.clear_screen;
  } else {
    const std::string blanks(static_cast<std::size_t>(size_.columns), ' ');
    for (int row = 0; row < size_.rows; ++row) {
      expand_capability(caps_.cursor_address, {row, 0}, out);
      out += blanks;
    }
    expand_capability(caps_.cursor_address, {0, 0}, out);
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void TerminalRenderer::repaint_all(const ScreenView& view, std::string& out) {
  showing_ = Showing::screen;
  begin_repaint(text_rows_shown(), out);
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
  if (delta == 0 || caps_.scroll_forward.empty() || delta >= static_cast<std::uint64_t>(bottom))
    return;
  const int lines = static_cast<int>(delta);

  hide_cursor(out);
  move_to(bottom, 1, out);
  // The rows a scroll brings in are erased in the attributes in effect.
  set_attribute(k_plain, out);
  for (int i = 0; i < lines; ++i) out += caps_.scroll_forward;
  // The region holds the window: its rows move up, and the ones it blanks are its last rows,
  // whatever model rows those are.
  const auto window = shown_.begin() + top_;
  std::copy(window + lines, window + bottom, window);
  for (auto row = window + (bottom - lines); row != window + bottom; ++row) row->fill(k_blank);
}

void TerminalRenderer::draw_row(ScreenView::Row model, int model_row, int row, std::string& out) {
  auto& shown = shown_[model_row - 1];
  for (int column = 1; column <= ScreenView::columns; ++column) {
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
    // Past the last column the cursor stays on it or waits to wrap; not every terminal agrees
    // where it is.
    cursor_column_ = column == size_.columns ? 0 : column + 1;
  }
}

void TerminalRenderer::place_cursor(CursorView cursor, std::string& out) {
  const int row = terminal_row(cursor.row);
  if (!cursor.visible || row == 0) {
    hide_cursor(out);
    return;
  }
  move_to(row, std::min(cursor.column, ScreenView::columns), out);
  show_cursor(cursor.shape, out);
}

void TerminalRenderer::show_cursor(CursorShape shape, std::string& out) {
  if (!caps_.cursor_style.empty()) {
    if (cursor_shape_ != shape) {
      expand_capability(caps_.cursor_style, {shape_parameter(shape)}, out);
      cursor_shape_ = shape;
    }
    if (!cursor_shown_) out += caps_.show_cursor;
  } else if (!cursor_shown_ || cursor_shape_ != shape) {
    out += caps_.show_cursor;
    if (shape == CursorShape::insert) out += caps_.emphasize_cursor;
    cursor_shape_ = shape;
  }
  cursor_shown_ = true;
}

void TerminalRenderer::hide_cursor(std::string& out) {
  if (!cursor_shown_) return;
  out += caps_.hide_cursor;
  cursor_shown_ = false;
}

void TerminalRenderer::move_to(int row, int column, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  // cud stops at the bottom of the scroll region (xterm, tmux): the status row below it is
  // reached only by an absolute move.
  const int margin = showing_ == Showing::screen ? text_rows_shown() : size_.rows;
  const int rows = row - cursor_row_;
  const std::string& vertical = rows < 0 ? caps_.cursor_up : caps_.cursor_down;
  const std::size_t row_cost =
      rows == 0 ? 0 : cursor_row_ <= margin && row > margin ? k_unavailable : cost(vertical, {std::abs(rows)});
  const Choice column_move = cheapest_column_move(column);
  if (cost(caps_.cursor_address, {row - 1, column - 1}) <= row_cost + column_move.cost) {
    expand_capability(caps_.cursor_address, {row - 1, column - 1}, out);
  } else {
    if (rows != 0) expand_capability(vertical, {std::abs(rows)}, out);
    const int columns = column - cursor_column_;
    switch (column_move.how) {
      case ColumnMove::none: break;
      case ColumnMove::carriage_return: out += caps_.carriage_return; break;
      case ColumnMove::backspace:
        for (int i = 0; i < -columns; ++i) out += caps_.cursor_left;
        break;
      case ColumnMove::relative:
        expand_capability(columns < 0 ? caps_.cursor_backward : caps_.cursor_forward,
                          {std::abs(columns)}, out);
        break;
      case ColumnMove::absolute: expand_capability(caps_.column_address, {column - 1}, out); break;
    }
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

TerminalRenderer::Choice TerminalRenderer::cheapest_column_move(int column) {
  if (column == cursor_column_) return {ColumnMove::none, 0};
  Choice best{ColumnMove::absolute, cost(caps_.column_address, {column - 1})};
  const auto consider = [&best](ColumnMove how, std::size_t cost) {
    if (cost < best.cost) best = {how, cost};
  };
  if (column == 1 && !caps_.carriage_return.empty())
    consider(ColumnMove::carriage_return, caps_.carriage_return.size());
  // From an unknown column only an absolute move helps.
  if (cursor_column_ == 0) return best;
  const int columns = column - cursor_column_;
  if (columns < 0 && !caps_.cursor_left.empty() && -columns <= 4)
    consider(ColumnMove::backspace, static_cast<std::size_t>(-columns) * caps_.cursor_left.size());
  consider(ColumnMove::relative,
           cost(columns < 0 ? caps_.cursor_backward : caps_.cursor_forward, {std::abs(columns)}));
  return best;
}

void TerminalRenderer::set_attribute(std::uint8_t attribute, std::string& out) {
  // A terminal that cannot put its attributes back gets none.
  if (attribute == attribute_ || caps_.plain.empty()) return;
  const Look want = look_of(attribute, caps_);
  Look have = look_of(attribute_, caps_);
  // sgr0 is the way to the terminal's own colours, and the only way back from bold or blink.
  if (attribute == k_plain || (have.bold && !want.bold) || (have.blink && !want.blink)) {
    out += caps_.plain;
    attribute_ = k_plain;
    if (attribute == k_plain) return;
    have = look_of(k_plain, caps_);
  }
  // From the terminal's own colours every part is set; otherwise only the parts that change.
  const bool whole = attribute_ == k_plain;
  if (want.bold && !have.bold) out += caps_.bold;
  if (caps_.colours >= 8) {
    if (whole || want.foreground != have.foreground)
      expand_capability(caps_.foreground, {want.foreground}, out);
    if (whole || want.background != have.background)
      expand_capability(caps_.background, {want.background}, out);
  }
  if (want.blink && !have.blink) out += caps_.blink;
  attribute_ = attribute;
}

void TerminalRenderer::finish(std::string& out) const {
  if (showing_ == Showing::nothing) return;
  out += k_cancel;
  synchronize(false, out);
  out += caps_.plain;
  if (turns_wrap_off()) out += caps_.wrap_on;
  if (!caps_.cursor_style.empty())
    expand_capability(caps_.cursor_style, {shape_parameter(CursorShape::start_up)}, out);
  out += caps_.show_cursor;
  expand_capability(caps_.scroll_region, {0, size_.rows - 1}, out);
  hand_over(out);
}

void TerminalRenderer::hand_over(std::string& out) const {
  const int last = size_.rows;
  int cursor_row = 1;
  int cursor_column = 1;
  if (showing_ == Showing::screen && last_cursor_) {
    // The window holds the cursor's row.
    cursor_row = std::max(1, terminal_row(last_cursor_->row));
    cursor_column = std::min(last_cursor_->column, ScreenView::columns);
  }
  int lowest_written = last;
  while (lowest_written > 0 && row_is_blank(lowest_written)) --lowest_written;
  if (lowest_written < cursor_row) {
    expand_capability(caps_.cursor_address, {cursor_row - 1, cursor_column - 1}, out);
    return;
  }
  if (lowest_written < last) {
    expand_capability(caps_.cursor_address, {lowest_written, 0}, out);
    return;
  }
  // Something stands on the last row: the rows from the lowest blank one down move up, so
  // that the last row is free and nothing above that blank row leaves the screen.
  int blank = last - 1;
  while (blank > 0 && !row_is_blank(blank)) --blank;
  const std::string_view line_feed =
      caps_.scroll_forward.empty() ? std::string_view("\n") : std::string_view(caps_.scroll_forward);
  if (blank > 0) expand_capability(caps_.scroll_region, {blank - 1, last - 1}, out);
  expand_capability(caps_.cursor_address, {last - 1, 0}, out);
  out += line_feed;
  if (blank > 0) {
    expand_capability(caps_.scroll_region, {0, last - 1}, out);
    expand_capability(caps_.cursor_address, {last - 1, 0}, out);
  }
}

std::size_t TerminalRenderer::cost(const std::string& capability,
                                   std::initializer_list<int> parameters) {
  if (capability.empty()) return k_unavailable;
  measured_.clear();
  expand_capability(capability, parameters, measured_);
  return measured_.size();
}

int TerminalRenderer::terminal_row(int model_row) const noexcept {
  if (model_row == ScreenView::rows) return std::min(ScreenView::rows, size_.rows);
  const int row = model_row - top_;
  return row >= 1 && row <= text_rows_shown() ? row : 0;
}

bool TerminalRenderer::row_is_blank(int row) const noexcept {
  if (showing_ == Showing::notice) return row > notice_rows_;
  const int model_row = row == std::min(ScreenView::rows, size_.rows) ? ScreenView::rows
                        : row <= text_rows_shown()                    ? row + top_
                                                                      : 0;
  if (model_row == 0) return true;
  const auto& cells = shown_[model_row - 1];
  return std::all_of(cells.begin(), cells.end(), [](Cell c) { return c == k_blank; });
}

int TerminalRenderer::text_rows_shown() const noexcept { return text_rows_on(size_); }

bool TerminalRenderer::turns_wrap_off() const noexcept {
  return caps_.wraps && !caps_.wrap_off.empty();
}
