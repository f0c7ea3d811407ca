#pragma once
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/encoding/cp437.h"
#include "platform/terminal/screen_view.h"
#include "platform/terminal/terminal_renderer.h"
#include "support/shown_window.h"

/// A terminal emulator (libvterm) fed with bytes; tells what a user would see on it.
class VtermScreen {
 public:
  /// A cell as shown: its character and colours (-1 for the terminal's default colour, else the
  /// ANSI palette index 0-15), bold and blink.
  struct ShownCell {
    char32_t code_point = U' ';
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    friend bool operator==(const ShownCell&, const ShownCell&) = default;
  };
  struct Cursor {
    int row = 1;
    int column = 1;
    bool visible = true;
    int shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  };

  explicit VtermScreen(TerminalSize size) : size_(size), vt_(vterm_new(size.rows, size.columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &VtermScreen::on_termprop;
    callbacks_.bell = &VtermScreen::on_bell;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void resize(TerminalSize size) {
    size_ = size;
    vterm_set_size(vt_, size.rows, size.columns);
  }
  TerminalSize size() const { return size_; }
  /// Whether shows() checks the cursor's shape: not on a terminal that has no shapes.
  void check_shape(bool check) { check_shape_ = check; }
  /// The text of row `row` without trailing blanks, '?' for anything outside ASCII.
  std::string text(int row) const {
    std::string line;
    for (int column = 1; column <= size_.columns; ++column) {
      const char32_t c = cell(row, column).code_point;
      line += c < 0x80 ? static_cast<char>(c) : '?';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
  int bells() const { return bells_; }

  /// The cell at (row, column), both from 1.
  ShownCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return {c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]), colour(c.fg, true),
            colour(c.bg, false), c.attrs.bold != 0, c.attrs.blink != 0};
  }
  Cursor cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1, cursor_visible_, cursor_shape_};
  }

  /// How a model cell must show on a terminal of `colours` colours: its code-page-437 glyph,
  /// attribute 0x07 in the terminal's own colours, any other in the CGA colours (blue 1, green
  /// 2, red 4) at their ANSI places (red 1, green 2, blue 4), bright foregrounds at 8-15 (or
  /// bold, with 8 colours), bit 7 blinking.
  static ShownCell expected(Cell cell, int colours = 256) {
    constexpr int ansi_of_cga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const char32_t code_point = cp437_code_point(cell.character);
    const int a = cell.attribute;
    if (a == 0x07) return {code_point, -1, -1, false, false};
    const bool bright = (a & 8) != 0;
    return {code_point, ansi_of_cga[a & 7] + (bright && colours >= 16 ? 8 : 0),
            ansi_of_cga[(a >> 4) & 7], bright && colours < 16, (a & 0x80) != 0};
  }

  /// Whether the terminal shows `model`: the grid at the top-left, the rows of `window` when
  /// the terminal has fewer than 25, blanks elsewhere, in the colours of a terminal of
  /// `colours`; the cursor where the model has it, in its shape, when it is visible and shown.
  testing::AssertionResult shows(const ScreenView& model, const ShownWindow& window = ShownWindow(),
                                  int colours = 256) const {
    for (int row = 1; row <= size_.rows; ++row) {
      const int model_row = window.model_row(row, size_);
      for (int column = 1; column <= size_.columns; ++column) {
        const ShownCell want = model_row != 0 && column <= ScreenView::columns
                                   ? expected(model.row(model_row)[column - 1], colours)
                                   : ShownCell{};
        const ShownCell got = cell(row, column);
        if (!(want == got))
          return testing::AssertionFailure()
                 << "terminal (" << row << "," << column << "): want U+" << std::hex
                 << static_cast<unsigned>(want.code_point) << std::dec << " fg " << want.foreground
                 << " bg " << want.background << " bold " << want.bold << " blink " << want.blink
                 << ", got U+" << std::hex << static_cast<unsigned>(got.code_point) << std::dec
                 << " fg " << got.foreground << " bg " << got.background << " bold " << got.bold
                 << " blink " << got.blink;
      }
    }
    const CursorView m = model.cursor();
    const int row = window.terminal_row(m.row, size_);
    const int column = std::min(m.column, ScreenView::columns);
    const bool visible = m.visible && row != 0 && column <= size_.columns;
    const Cursor c = cursor();
    if (c.visible != visible)
      return testing::AssertionFailure() << "cursor visible " << c.visible << ", want " << visible;
    if (!visible) return testing::AssertionSuccess();
    if (c.row != row || c.column != column)
      return testing::AssertionFailure() << "cursor at (" << c.row << "," << c.column << "), want ("
                                         << row << "," << column << ")";
    if (m.shape != CursorShape::start_up && check_shape_) {
      const int shape = m.shape == CursorShape::normal ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                        : VTERM_PROP_CURSORSHAPE_BLOCK;
      if (c.shape != shape)
        return testing::AssertionFailure() << "cursor shape " << c.shape << ", want " << shape;
    }
    return testing::AssertionSuccess();
  }

 private:
  static int colour(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : 1000;
  }
  static int on_termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }
  static int on_bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }

  TerminalSize size_;
  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  bool check_shape_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  int bells_ = 0;
};
