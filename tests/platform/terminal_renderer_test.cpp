#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/fake_screen_view.h"
#include "tests/support/shown_window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tmux_session.h"
#include "tests/support/vterm_screen.h"

namespace {

/// The first `count` characters of a terminal row, as ASCII ('?' for anything else).
std::string ascii_row(const VtermScreen& terminal, int row, int count) {
  std::string text;
  for (int column = 1; column <= count; ++column) {
    const char32_t c = terminal.cell(row, column).code_point;
    text += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return text;
}

std::string render(TerminalRenderer& renderer, const ScreenView& model, TerminalSize size) {
  std::string bytes;
  renderer.render(model, size, bytes);
  return bytes;
}

/// One random change of the kind the text screen makes.
void random_change(FakeScreenView& model, std::mt19937& rng) {
  const auto pick = [&rng](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  const auto attribute = [&] {
    return static_cast<std::uint8_t>(pick(0, 9) < 6 ? 0x07 : pick(0, 255));
  };
  const int kind = pick(0, 99);
  if (kind < 40) {
    model.at(pick(1, 25), pick(1, 80)) = Cell{static_cast<std::uint8_t>(pick(0, 255)), attribute()};
  } else if (kind < 55) {
    std::string text(static_cast<std::size_t>(pick(1, 80)), ' ');
    for (char& c : text) c = static_cast<char>(pick(0x20, 0x7E));
    model.put_text(pick(1, 24), pick(1, 80), text, attribute());
  } else if (kind < 65) {
    model.scroll_text(pick(0, 3) == 0 ? pick(1, 30) : pick(1, 3), attribute());
  } else if (kind < 67) {
    model.clear(attribute());
  } else if (kind < 85) {
    model.cursor_view.row = pick(1, 25);
    model.cursor_view.column = pick(1, 81);
  } else if (kind < 92) {
    model.cursor_view.visible = !model.cursor_view.visible;
  } else if (kind < 95) {
    model.cursor_view.shape = static_cast<CursorShape>(pick(0, 2));
  } else {
    model.put_text(25, 1, "Testing segment " + std::to_string(pick(1000, 9999)));
  }
}

/// Renders after every few random changes and checks the emulator against the model each time;
/// every `resize_every` frames the terminal takes the next of `sizes`.
void run_workload(std::vector<TerminalSize> sizes, unsigned seed, int frames, int resize_every) {
  std::mt19937 rng(seed);
  FakeScreenView model;
  model.clear();
  TerminalRenderer renderer;
  std::size_t size_index = 0;
  VtermScreen terminal(sizes[0]);
  ShownWindow window;
  for (int frame = 1; frame <= frames; ++frame) {
    const int changes = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < changes; ++i) random_change(model, rng);
    if (frame % resize_every == 0) terminal.resize(sizes[++size_index % sizes.size()]);
    terminal.feed(render(renderer, model, terminal.size()));
    window.follow(model, terminal.size());
    ASSERT_TRUE(terminal.shows(model, window))
        << "frame " << frame << " on " << terminal.size().columns << "x" << terminal.size().rows
        << ", text rows from " << window.first();
  }
}

class RendererOnSize : public testing::TestWithParam<TerminalSize> {};

TEST_P(RendererOnSize, TerminalShowsTheModelAfterEveryFrame) {
  run_workload({GetParam()}, 20240611, 3000, 1 << 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnSize,
                         testing::Values(TerminalSize{80, 25}, TerminalSize{80, 24},
                                         TerminalSize{100, 30}, TerminalSize{60, 20},
                                         TerminalSize{81, 26}, TerminalSize{80, 2},
                                         TerminalSize{1, 1}));

TEST(TerminalRenderer, TerminalShowsTheModelAcrossResizes) {
  run_workload({{80, 25}, {100, 30}, {80, 24}, {40, 10}, {80, 25}, {132, 50}}, 7, 3000, 97);
}

/// What tmux must show after a frame: its rows in UTF-8 without trailing blanks, and the cursor
/// as "COLUMN,ROW 1", or "0" when it must be hidden.
struct ExpectedScreen {
  std::vector<std::string> rows;
  std::string cursor;
};

ExpectedScreen expected_screen(const ScreenView& model, TerminalSize size,
                               const ShownWindow& window) {
  ExpectedScreen e;
  for (int row = 1; row <= size.rows; ++row) {
    const int model_row = window.model_row(row, size);
    std::string text;
    for (int column = 1; column <= size.columns; ++column)
      text += model_row != 0 && column <= ScreenView::columns
                  ? Cp437Glyph(model.row(model_row)[column - 1].character).view()
                  : " ";
    e.rows.push_back(TmuxSession::without_trailing_blanks(text));
  }
  const CursorView c = model.cursor();
  const int row = window.terminal_row(c.row, size);
  const int column = std::min(c.column, ScreenView::columns);
  e.cursor = !c.visible || row == 0 || column > size.columns
                 ? "0"
                 : std::to_string(column) + "," + std::to_string(row) + " 1";
  return e;
}

/// Bytes for a terminal, and what it must show once they are written.
struct Checkpoint {
  std::string bytes;
  ExpectedScreen expected;
};

/// Writes the checkpoints' bytes one after the other into a tmux pane of `size`, comparing the
/// pane with what is expected after each.
void check_on_tmux(TerminalSize size, const std::vector<Checkpoint>& checkpoints) {
  const TempFolder frames("cellmap-frames");
  const std::string folder = frames.path().string();
  for (std::size_t i = 0; i < checkpoints.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%03zu", i);
    std::ofstream(folder + name) << checkpoints[i].bytes;
  }
  // Inside the pane, tmux finds its server through $TMUX.
  TmuxSession session("for f in " + folder +
                          "/*; do cat \"$f\"; tmux wait-for -S shown; tmux wait-for go; done; "
                          "sleep 60",
                      size.columns, size.rows);
  for (std::size_t i = 0; i < checkpoints.size(); ++i) {
    session.run("wait-for shown");
    const ExpectedScreen& expected = checkpoints[i].expected;
    EXPECT_EQ(expected.rows, session.rows()) << "checkpoint " << i;
    const std::string cursor = session.cursor();
    if (expected.cursor == "0")
      EXPECT_EQ('0', cursor.back()) << "checkpoint " << i;
    else
      EXPECT_EQ(expected.cursor, cursor) << "checkpoint " << i;
    session.run("wait-for -S go");
  }
}

class RendererOnTmux : public testing::TestWithParam<TerminalSize> {};

// libvterm lets CUD cross the bottom of the scroll region; xterm and tmux stop it there.
// So the same workload goes through tmux too, checked at every checkpoint.
TEST_P(RendererOnTmux, TmuxShowsTheModelAtEveryCheckpoint) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const TerminalSize size = GetParam();
  std::vector<Checkpoint> checkpoints;
  std::mt19937 rng(99);
  FakeScreenView model;
  model.clear();
  TerminalRenderer renderer;
  ShownWindow window;
  for (int checkpoint = 0; checkpoint < 12; ++checkpoint) {
    std::string bytes;
    for (int frame = 0; frame < 150; ++frame) {
      const int changes = std::uniform_int_distribution<int>(1, 4)(rng);
      for (int i = 0; i < changes; ++i) random_change(model, rng);
      bytes += render(renderer, model, size);
      window.follow(model, size);
    }
    checkpoints.push_back({bytes, expected_screen(model, size, window)});
  }
  check_on_tmux(size, checkpoints);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnTmux,
                         testing::Values(TerminalSize{80, 25}, TerminalSize{80, 24},
                                         TerminalSize{100, 30}));

TEST(TerminalRenderer, AttributesMapToTheAnsiPalette) {
  struct Case {
    std::uint8_t attribute;
    int foreground;
    int background;
    bool blink;
  };
  // CGA: 1 blue, 4 red, 6 brown, 7 light grey, 14 yellow. ANSI: 1 red, 3 yellow, 4 blue.
  const Case cases[] = {
      {0x07, -1, -1, false},  // the terminal's own colours
      {0x1E, 11, 4, false},   // yellow on blue
      {0x70, 0, 7, false},    // black on light grey
      {0x4F, 15, 1, false},   // white on red
      {0x06, 3, 0, false},    // brown on black: explicit, not the default background
      {0x0F, 15, 0, false},
      {0x8C, 9, 0, true},     // blinking light red
      {0xF1, 4, 7, true},
  };
  FakeScreenView model;
  model.clear();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    model.at(1, static_cast<int>(i) + 1) = Cell{'A', cases[i].attribute};
  // Then back through each one from every other, so the SGR deltas are exercised too.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (std::size_t j = 0; j < std::size(cases); ++j) {
      const int row = 2 + static_cast<int>(i);
      const int column = 2 * static_cast<int>(j) + 1;
      model.at(row, column) = Cell{'B', cases[j].attribute};
      model.at(row, column + 1) = Cell{'C', cases[i].attribute};
    }
  }
  TerminalRenderer renderer;
  VtermScreen terminal({80, 25});
  terminal.feed(render(renderer, model, {80, 25}));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto cell = terminal.cell(1, static_cast<int>(i) + 1);
    EXPECT_EQ(cases[i].foreground, cell.foreground) << std::hex << int{cases[i].attribute};
    EXPECT_EQ(cases[i].background, cell.background) << std::hex << int{cases[i].attribute};
    EXPECT_EQ(cases[i].blink, cell.blink) << std::hex << int{cases[i].attribute};
  }
  EXPECT_TRUE(terminal.shows(model));
}

TEST(TerminalRenderer, ShortTerminalShowsTheStatusLineAndTheRowsAroundTheCursor) {
  struct Step {
    const char* what;
    void (*apply)(FakeScreenView&);
    int first;       // the text row on the terminal's first row
    int line_feeds;  // how many rows the terminal is scrolled
  };
  const Step steps[] = {
      {"a one-row report after a clear, the cursor below it",
       [](FakeScreenView& m) {
         m.clear();
         m.put_text(1, 1, "A000:0   -B000:0   ");
         m.put_text(25, 1, "Testing segment B800");
         m.at(25, 80) = Cell{'!', 0x07};  // the last cell, with autowrap off, scrolls nothing
         m.cursor_view = {2, 1, true, CursorShape::normal};
       },
       1, 0},
      {"the cursor on the status line: the window stays",
       [](FakeScreenView& m) { m.cursor_view.row = 25; }, 1, 0},
      {"the report down to row 24",
       [](FakeScreenView& m) {
         for (int row = 2; row <= 24; ++row) m.put_text(row, 1, "row " + std::to_string(row));
         m.cursor_view = {24, 7, true, CursorShape::normal};
       },
       2, 0},
      {"output streaming on row 24",
       [](FakeScreenView& m) {
         for (int i = 0; i < 3; ++i) {
           m.scroll_text(1);
           m.put_text(24, 1, "streamed " + std::to_string(i));
         }
       },
       2, 3},
      {"the cursor back up, with row 24 written: the window stays",
       [](FakeScreenView& m) { m.cursor_view.row = 10; }, 2, 0},
      {"cleared, the cursor home",
       [](FakeScreenView& m) {
         m.clear();
         m.put_text(25, 1, "Testing segment C000");
         m.cursor_view = {1, 1, true, CursorShape::normal};
       },
       1, 0},
      {"rows written down to row 23",
       [](FakeScreenView& m) {
         for (int row = 1; row <= 23; ++row) m.put_text(row, 1, "line " + std::to_string(row));
         m.cursor_view.row = 5;
       },
       1, 0},
      {"a scroll of two with the window at the top", [](FakeScreenView& m) { m.scroll_text(2); },
       1, 2},
      {"the dialogue's last line end, a clear and a one-row report in one frame",
       [](FakeScreenView& m) {
         for (int row = 1; row <= 24; ++row) m.put_text(row, 1, "prompt " + std::to_string(row));
         m.cursor_view.row = 24;
       },
       2, 0},
      {"... then cleared, the report on row 1, the cursor below it",
       [](FakeScreenView& m) {
         m.scroll_text(1);
         m.clear();
         m.put_text(1, 1, "A000:0   -B000:0   ");
         m.put_text(25, 1, "Testing segment FFF0");
         m.cursor_view = {2, 1, true, CursorShape::normal};
       },
       1, 0},
      {"the cursor to row 24 after the scroll",
       [](FakeScreenView& m) { m.cursor_view.row = 24; }, 2, 0},
  };
  const TerminalSize size{80, 24};
  FakeScreenView model;
  TerminalRenderer renderer;
  VtermScreen terminal(size);
  ShownWindow tracked;
  std::vector<Checkpoint> checkpoints;
  for (const Step& step : steps) {
    step.apply(model);
    const std::string bytes = render(renderer, model, size);
    terminal.feed(bytes);
    const ShownWindow window(step.first);
    EXPECT_TRUE(terminal.shows(model, window)) << step.what;
    EXPECT_EQ(step.line_feeds, std::count(bytes.begin(), bytes.end(), '\n')) << step.what;
    tracked.follow(model, size);
    EXPECT_EQ(step.first, tracked.first()) << step.what;
    checkpoints.push_back({bytes, expected_screen(model, size, window)});
  }
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed: libvterm alone checked";
  check_on_tmux(size, checkpoints);
}

TEST(TerminalRenderer, InvalidateRepaintsOverWhateverTheTerminalShows) {
  FakeScreenView model;
  model.clear(0x17);
  model.put_text(3, 5, "report", 0x1E);
  TerminalRenderer renderer;
  VtermScreen terminal({80, 25});
  terminal.feed(render(renderer, model, {80, 25}));
  // Someone else wrote, half a sequence included.
  terminal.feed("\x1b[41m\x1b[2J\x1b[10;10Hgarbage\r\n\x1b[3");
  renderer.invalidate();
  terminal.feed(render(renderer, model, {80, 25}));
  EXPECT_TRUE(terminal.shows(model));
}

TEST(TerminalRenderer, UnchangedModelSendsNothing) {
  FakeScreenView model;
  model.clear();
  model.put_text(1, 1, "hello", 0x1F);
  model.cursor_view = {1, 6, true, CursorShape::insert};
  TerminalRenderer renderer;
  EXPECT_NE("", render(renderer, model, {80, 25}));
  EXPECT_EQ("", render(renderer, model, {80, 25}));
  model.scroll_text(0);
  EXPECT_EQ("", render(renderer, model, {80, 25}));
}

TEST(TerminalRenderer, SmallChangesSendFewBytes) {
  FakeScreenView model;
  model.clear();
  model.cursor_view = {10, 10, true, CursorShape::normal};
  TerminalRenderer renderer;
  render(renderer, model, {80, 25});
  struct Change {
    const char* what;
    void (*apply)(FakeScreenView&);
    std::size_t most_bytes;
  };
  // The synchronized-update pair alone is 16 bytes.
  const Change changes[] = {
      {"cursor one column on", [](FakeScreenView& m) { ++m.cursor_view.column; }, 16 + 5},
      {"cursor to the next row", [](FakeScreenView& m) { m.cursor_view = {11, 1, true}; }, 16 + 5},
      {"cursor hidden", [](FakeScreenView& m) { m.cursor_view.visible = false; }, 16 + 6},
      {"one cell", [](FakeScreenView& m) { m.at(5, 5) = Cell{'x', 0x07}; }, 16 + 8},
  };
  for (const Change& change : changes) {
    change.apply(model);
    EXPECT_GE(change.most_bytes, render(renderer, model, {80, 25}).size()) << change.what;
  }
}

TEST(TerminalRenderer, ScrollOfOneRowCostsFarLessThanARedraw) {
  std::mt19937 rng(3);
  FakeScreenView model;
  for (int row = 1; row <= 25; ++row) {
    std::string text(80, ' ');
    for (char& c : text) c = static_cast<char>(std::uniform_int_distribution<int>(0x21, 0x7E)(rng));
    model.put_text(row, 1, text);
  }
  TerminalRenderer renderer;
  VtermScreen terminal({80, 25});
  const std::string redraw = render(renderer, model, {80, 25});
  terminal.feed(redraw);

  model.scroll_text(1);
  model.put_text(24, 1, "A000:0   -B000:0   ");
  const std::string scroll = render(renderer, model, {80, 25});
  terminal.feed(scroll);
  EXPECT_TRUE(terminal.shows(model));
  EXPECT_EQ(1, std::count(scroll.begin(), scroll.end(), '\n'));
  EXPECT_GT(redraw.size(), 20 * scroll.size()) << scroll.size() << " bytes for the scroll";
}

/// The first byte below 0x20 (or 0x7F, or a C1 code point) that stands outside an escape
/// sequence and is none of ESC, CR, LF, BS, BEL, CAN; or npos.
std::size_t stray_control(std::string_view bytes) {
  enum class State { text, escape, csi } state = State::text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    switch (state) {
      case State::text:
        if (b == 0x1B) {
          state = State::escape;
        } else if (b == 0x7F || (b < 0x20 && b != '\r' && b != '\n' && b != '\b' && b != '\a' &&
                                 b != 0x18)) {
          return i;
        } else if (b == 0xC2 && i + 1 < bytes.size() &&
                   static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
          return i;  // U+0080 to U+009F
        }
        break;
      case State::escape: state = b == '[' ? State::csi : State::text; break;
      case State::csi:
        if (b >= 0x40 && b <= 0x7E) state = State::text;
        else if (b < 0x20 || b > 0x3F) return i;
        break;
    }
  }
  return state == State::text ? std::string_view::npos : bytes.size();
}

TEST(TerminalRenderer, NoCellByteReachesTheTerminalAsAControl) {
  FakeScreenView model;
  model.clear();
  for (int byte = 0; byte < 256; ++byte)
    model.at(1 + byte / 64, 1 + byte % 64) =
        Cell{static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(byte * 37)};
  model.cursor_view = {5, 1, true, CursorShape::normal};
  TerminalRenderer renderer;
  VtermScreen terminal({80, 25});
  std::string bytes = render(renderer, model, {80, 25});
  terminal.feed(bytes);
  EXPECT_TRUE(terminal.shows(model));
  EXPECT_EQ(std::string_view::npos, stray_control(bytes));
  // The same in the small frames: scrolls, cursor moves, attribute deltas.
  std::mt19937 rng(11);
  for (int frame = 0; frame < 500; ++frame) {
    random_change(model, rng);
    bytes = render(renderer, model, {80, 24});
    ASSERT_EQ(std::string_view::npos, stray_control(bytes)) << "frame " << frame;
  }
}

TEST(TerminalRenderer, FinishPutsTheTerminalBack) {
  FakeScreenView model;
  model.clear(0x1F);
  model.put_text(12, 1, "A000:0   -B000:0   ");
  model.cursor_view = {13, 1, false, CursorShape::insert};
  TerminalRenderer renderer;
  VtermScreen terminal({80, 25});
  terminal.feed(render(renderer, model, {80, 25}));
  const std::string finish(renderer.finish_bytes().view());
  EXPECT_EQ('\x18', finish.front());
  EXPECT_NE(std::string::npos, finish.find("\x1b[0 q"));
  // Fed in the middle of a sequence, as from a signal handler.
  terminal.feed("\x1b[3");
  terminal.feed(finish);
  EXPECT_TRUE(terminal.cursor().visible);
  EXPECT_EQ(13, terminal.cursor().row);
  EXPECT_EQ(1, terminal.cursor().column);
  // What the shell writes next: default colours, autowrap on, and the whole screen scrolls.
  terminal.feed("\x1b[25;75H0123456789");
  EXPECT_EQ(-1, terminal.cell(24, 80).background);
  EXPECT_EQ(U'4', terminal.cell(24, 79).code_point);  // row 25 moved up with the rest
  EXPECT_EQ(U'9', terminal.cell(25, 4).code_point);
  EXPECT_EQ("A000:0   -B000:0   ", ascii_row(terminal, 11, 19));
}

TEST(TerminalRenderer, FinishMovesTheCursorToWhereItShows) {
  struct Case {
    TerminalSize size;
    int written_row;  // a text row with more than blanks on it, 0 for none
    CursorView cursor;
    std::string_view move;
  };
  const Case cases[] = {
      {{80, 25}, 0, {24, 1}, "\x1b[24;1H"},
      {{80, 25}, 0, {24, 81}, "\x1b[24;80H"},  // a pending wrap shows on column 80
      {{80, 24}, 0, {25, 1}, "\x1b[24;1H"},    // the status line on the last row
      {{80, 24}, 0, {1, 5}, "\x1b[1;5H"},      // text rows 1 to 23 shown
      {{80, 24}, 0, {24, 1}, "\x1b[23;1H"},    // text rows 2 to 24 shown
      {{80, 24}, 24, {10, 3}, "\x1b[9;3H"},    // ... and with row 24 written, a cursor above
      {{60, 20}, 0, {10, 70}, "\x1b[10;60H"},  // the column clipped
      {{80, 2}, 0, {5, 3}, "\x1b[1;3H"},       // one text row shown: the cursor's
      {{1, 1}, 0, {12, 40}, "\x1b[1;1H"},      // no text row shown: the one cell there is
  };
  for (const Case& c : cases) {
    FakeScreenView model;
    model.clear();
    TerminalRenderer renderer;
    if (c.written_row != 0) model.put_text(c.written_row, 1, "x");
    model.cursor_view = c.cursor;
    render(renderer, model, c.size);
    EXPECT_EQ(c.move, renderer.finish_bytes().view().substr(FinishBytes().view().size()))
        << c.size.columns << "x" << c.size.rows << " cursor " << c.cursor.row << ","
        << c.cursor.column;
  }
}

}  // namespace
