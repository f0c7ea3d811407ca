// Drives the line editor with keys made from the fuzz bytes — either key events built from
// them, or the bytes themselves as a terminal sends them, through the key decoder — and checks,
// after every key, that the entry stays within 255 bytes, the position within the entry, the
// cursor on the screen, and that the screen shows the entry where it began with the cursor on
// the editing position.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "console/line_editor.h"
#include "platform/keys/key_decoder.h"

namespace {

class FuzzBytes {
 public:
  explicit FuzzBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return bytes_.empty(); }
  std::uint8_t next() {
    if (bytes_.empty()) return 0;
    std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

Modifiers modifiers_of(std::uint8_t bits) {
  return {.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0};
}

// One key, or nothing for a pause in which the typed group goes in.
std::optional<KeyEvent> next_key(FuzzBytes& in) {
  std::uint8_t op = in.next();
  switch (op % 9) {
    case 0:
    case 1:
    case 2:
      return KeyEvent::of_byte(in.next());
    case 3:
      return KeyEvent::of_byte(in.next(), {.alt = true});
    case 4:
      return KeyEvent::of_literal(in.next());
    case 5:
    case 6: {
      auto key = static_cast<NamedKey>(in.next() % (static_cast<int>(NamedKey::f12) + 1));
      return KeyEvent::of_key(key, modifiers_of(in.next()));
    }
    case 7:
      return KeyEvent::nothing();
    default:
      return std::nullopt;
  }
}

// One entry from its first cell to Enter or the break key.
class Entry {
 public:
  explicit Entry(TextScreen& screen)
      : screen_(screen),
        editor_(&screen, [] {}),
        begin_(screen.position()),
        begin_scrolls_(screen.scroll_count()) {}

  LineEditor& editor() { return editor_; }

  void check_invariants() {
    const std::size_t length = editor_.entry().size();
    check(length <= LineEditor::k_max_length, "entry within 255 bytes");
    check(editor_.position() <= length, "position within the entry");
    const ScreenPosition cursor = screen_.position();
    check(cursor.row >= 1 && cursor.row <= TextScreen::rows, "cursor row on the screen");
    check(cursor.column >= 1 && cursor.column <= TextScreen::columns,
          "cursor column on the screen");
    longest_ = std::max(longest_, length);
    // An entry begun on the status row has no row order to follow; it is only kept on screen.
    if (begin_.row == TextScreen::rows) return;
    for (std::size_t i = 0; i < longest_; ++i) {
      const ScreenPosition at = cell_of(i);
      check(at.row >= 1, "entry still on the screen");
      const std::uint8_t shown = screen_.cell(at.row, at.column).character;
      check(shown == (i < length ? static_cast<std::uint8_t>(editor_.entry()[i]) : ' '),
            "screen shows the entry and blanks what was removed");
    }
    check(cursor == cell_of(editor_.position()), "cursor on the editing position's cell");
  }

 private:
  ScreenPosition cell_of(std::size_t index) const {
    const std::size_t linear = static_cast<std::size_t>(begin_.column - 1) + index;
    const auto scrolled = static_cast<int>(screen_.scroll_count() - begin_scrolls_);
    return {begin_.row - scrolled + static_cast<int>(linear / TextScreen::columns),
            static_cast<int>(linear % TextScreen::columns) + 1};
  }

  TextScreen& screen_;
  LineEditor editor_;
  ScreenPosition begin_;
  std::uint64_t begin_scrolls_;
  std::size_t longest_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in({data, size});
  TextScreen screen;
  const int row = 1 + in.next() % TextScreen::rows;
  const int column = 1 + in.next() % (TextScreen::columns + 1);
  screen.move_cursor(row, std::min(column, TextScreen::columns));
  if (column > TextScreen::columns) screen.put_char('-');  // leaves the wrap pending

  std::optional<Entry> entry;
  entry.emplace(screen);
  auto feed = [&](const KeyEvent& key) {
    LineEditor::Step step = entry->editor().feed(key);
    entry->check_invariants();
    if (step == LineEditor::Step::more) return;
    if (step == LineEditor::Step::done) screen.end_line();
    entry.emplace(screen);
  };
  auto pause = [&] {
    entry->editor().put_group_in();
    entry->check_invariants();
  };

  if (in.next() & 1) {
    // Terminal bytes: a byte 0xFF stands for a pause past the Esc time-out.
    KeyDecoder decoder;
    while (!in.empty()) {
      std::uint8_t byte = in.next();
      for (const KeyEvent& key : byte == 0xFF ? decoder.flush() : decoder.feed(byte)) feed(key);
      if (byte == 0xFF) pause();
    }
    return 0;
  }
  while (!in.empty()) {
    if (std::optional<KeyEvent> key = next_key(in))
      feed(*key);
    else
      pause();
  }
  return 0;
}
