#include "console/line_editor.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::string_view k_blanks = "        ";  // as many as one Tab can put in

}  // namespace

LineEditor::LineEditor(TextScreen* echo, std::function<void()> bell)
    : screen_(echo), bell_(std::move(bell)) {
  entry_.reserve(k_max_length);
  group_.reserve(k_group_size);
  if (screen_) {
    if (screen_->position().column == TextScreen::k_wrap_pending) screen_->end_line();
    start_ = screen_->position();
    start_scrolls_ = screen_->scroll_count();
  }
}

LineEditor::Step LineEditor::feed(const KeyEvent& key) {
  const EditKey edit = edit_key_of(key);
  if (edit == EditKey::ignore) return Step::more;
  if (edit == EditKey::type) {
    type(key.byte);
    return Step::more;
  }
  put_group_in();
  switch (insert_effect_of(edit)) {
    case InsertEffect::off:
      insert_ = false;
      break;
    case InsertEffect::switched:
      insert_ = !insert_;
      break;
    case InsertEffect::kept:
      break;
  }
  switch (edit) {
    case EditKey::enter:
      move_to(entry_.size());
      return Step::done;
    case EditKey::break_run:
      move_to(entry_.size());
      return Step::break_key;
    case EditKey::backspace:
      backspace();
      break;
    case EditKey::del:
      if (position_ < entry_.size()) remove(position_, 1);
      break;
    case EditKey::erase:
      erase_all();
      break;
    case EditKey::erase_to_end:
      erase_to_end();
      break;
    case EditKey::home:
      move_to(0);
      break;
    case EditKey::end:
      move_to(entry_.size());
      break;
    case EditKey::left:
      if (position_ > 0) move_to(position_ - 1);
      break;
    case EditKey::right:
      move_right();
      break;
    case EditKey::word_left:
      move_to(word_start_before());
      break;
    case EditKey::word_right:
      move_to(word_start_after());
      break;
    case EditKey::tab:
      put_in(k_blanks.substr(0, 8 - position_ % 8));
      break;
    case EditKey::bell:
      bell_();
      break;
    case EditKey::toggle_insert:
    case EditKey::none_insert_off:
    case EditKey::none:
    case EditKey::type:
    case EditKey::ignore:
      break;
  }
  return Step::more;
}

void LineEditor::put_group_in() {
  if (group_.empty()) return;
  put_in(group_);
  group_.clear();
}

void LineEditor::type(std::uint8_t byte) {
  if (group_.size() == k_group_size) put_group_in();
  group_.push_back(static_cast<char>(byte));
}

void LineEditor::put_in(std::string_view bytes) {
  const std::size_t old_length = entry_.size();
  const std::size_t from = position_;
  const std::size_t length =
      insert_ ? old_length + bytes.size() : std::max(old_length, from + bytes.size());
  // A group is taken whole or not at all.
  if (length > k_max_length) {
    bell_();
    return;
  }
  if (insert_)
    entry_.insert(from, bytes);
  else
    entry_.replace(from, std::min(bytes.size(), old_length - from), bytes);
  position_ += bytes.size();
  echo(from, old_length);
}

void LineEditor::remove(std::size_t from, std::size_t count) {
  const std::size_t old_length = entry_.size();
  entry_.erase(from, count);
  echo(from, old_length);
}

void LineEditor::backspace() {
  if (entry_.empty()) return;
  // At the start there is nothing before the position, so the byte at it goes.
  if (position_ > 0) --position_;
  remove(position_, 1);
}

void LineEditor::erase_all() {
  const std::size_t old_length = entry_.size();
  entry_.clear();
  position_ = 0;
  echo(0, old_length);
}

void LineEditor::erase_to_end() {
  const std::size_t old_length = entry_.size();
  entry_.erase(position_);
  echo(position_, old_length);
}

void LineEditor::move_right() {
  if (position_ < entry_.size())
    move_to(position_ + 1);
  else
    put_in(" ");
}

void LineEditor::move_to(std::size_t position) {
  position_ = position;
  show_position();
}

bool LineEditor::in_word_at(std::size_t index) const noexcept {
  return is_letter_or_digit(static_cast<std::uint8_t>(entry_[index]));
}

std::size_t LineEditor::word_start_before() const noexcept {
  std::size_t at = position_;
  while (at > 0 && !in_word_at(at - 1)) --at;
  while (at > 0 && in_word_at(at - 1)) --at;
  return at;
}

std::size_t LineEditor::word_start_after() const noexcept {
  std::size_t at = position_;
  while (at < entry_.size() && in_word_at(at)) ++at;
  while (at < entry_.size() && !in_word_at(at)) ++at;
  return at;
}

// Writes the entry again from `from` to its end, blanks the cells that an entry of
// `old_length` bytes covered beyond the new end, and puts the cursor back at the position.
void LineEditor::echo(std::size_t from, std::size_t old_length) {
  if (!screen_) return;
  if (from < std::max(entry_.size(), old_length)) {
    place_before(from);
    screen_->put_text(std::string_view(entry_).substr(from));
    for (std::size_t i = entry_.size(); i < old_length; ++i) screen_->put_char(' ');
  }
  show_position();
}

// A position just past column 80 is shown on column 1 of the next row, which on row 24 means
// scrolling the text area by the screen's own next-row rule.
void LineEditor::show_position() {
  if (!screen_) return;
  place_before(position_);
  if (screen_->position().column == TextScreen::k_wrap_pending) screen_->end_line();
}

// Puts the cursor where the next byte written lands on the cell of `index`: the cell itself,
// or the pending wrap behind the byte before it when the cell starts a row, since that row
// may not be on the screen yet.
void LineEditor::place_before(std::size_t index) {
  const std::size_t linear = static_cast<std::size_t>(start_.column - 1) + index;
  const int column = static_cast<int>(linear % TextScreen::columns) + 1;
  if (index > 0 && column == 1)
    screen_->restore_position({row_of(index - 1), TextScreen::k_wrap_pending});
  else
    screen_->move_cursor(row_of(index), column);
}

// The row of an index's cell now: every scroll since the start has moved the entry up one row.
// An entry begun on row 25 has no such row order (its next row scrolls in at row 24), so its
// rows are only kept on the screen.
int LineEditor::row_of(std::size_t index) const noexcept {
  const std::size_t linear = static_cast<std::size_t>(start_.column - 1) + index;
  const auto scrolled = static_cast<std::int64_t>(screen_->scroll_count() - start_scrolls_);
  const std::int64_t row =
      start_.row - scrolled + static_cast<std::int64_t>(linear / TextScreen::columns);
  return static_cast<int>(std::clamp<std::int64_t>(row, 1, TextScreen::rows));
}
