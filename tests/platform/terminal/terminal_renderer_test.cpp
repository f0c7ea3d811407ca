#include "platform/terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/encoding/cp437.h"
#include "platform/terminal/size_notice.h"
#include "support/described_sequences.h"
#include "support/fake_screen_view.h"
#include "support/shown_window.h"
#include "support/temp_folder.h"
#include "support/terminal_descriptions.h"
#include "support/tmux_session.h"
#include "support/vterm_screen.h"

namespace {

std::string render(TerminalRenderer& renderer, const ScreenView& model, TerminalSize size) {
  std::string bytes;
  renderer.render(model, size, bytes);
  return bytes;
}

std::string finish_bytes(const TerminalRenderer& renderer) {
  std::string bytes;
  renderer.finish(bytes);
  return bytes;
}

TerminalRenderer xterm_renderer() { return TerminalRenderer(installed_capabilities("xterm-256color")); }

/// Whether the terminal shows the size notice for its size, and nothing else.
testing::AssertionResult shows_notice(const VtermScreen& terminal) {
  const std::vector<std::string> lines = size_notice_lines(terminal.size());
  for (int row = 1; row <= terminal.size().rows; ++row) {
    const std::string want = row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    if (terminal.text(row) != want)
      return testing::AssertionFailure() << "row " << row << ": \"" << terminal.text(row) << "\", want \"" << want << "\"";
  }
  if (terminal.cursor().visible) return testing::AssertionFailure() << "the cursor shows";
  return testing::AssertionSuccess();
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

/// Renders after every few random changes for the terminal `name` describes and checks the
/// emulator against the model each time (against the size notice on a terminal too small);
/// every `resize_every` frames the terminal takes the next of `sizes`.
void run_workload(const std::string& name, std::vector<TerminalSize> sizes, unsigned seed,
                  int frames, int resize_every) {
  std::mt19937 rng(seed);
  FakeScreenView model;
  model.clear();
  const TerminalCapabilities capabilities = installed_capabilities(name);
  TerminalRenderer renderer(capabilities);
  std::size_t size_index = 0;
  VtermScreen terminal(sizes[0]);
  terminal.check_shape(!capabilities.cursor_style.empty());
  ShownWindow window;
  for (int frame = 1; frame <= frames; ++frame) {
    const int changes = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < changes; ++i) random_change(model, rng);
    if (frame % resize_every == 0) terminal.resize(sizes[++size_index % sizes.size()]);
    terminal.feed(render(renderer, model, terminal.size()));
    window.follow(model, terminal.size());
    if (shows_the_screen(terminal.size()))
      ASSERT_TRUE(terminal.shows(model, window, capabilities.colours))
          << name << " frame " << frame << " on " << terminal.size().columns << "x"
          << terminal.size().rows << ", text rows from " << window.first();
    else
      ASSERT_TRUE(shows_notice(terminal)) << name << " frame " << frame;
  }
}

class RendererOnSize : public testing::TestWithParam<std::tuple<std::string, TerminalSize>> {};

TEST_P(RendererOnSize, TerminalShowsTheModelAfterEveryFrame) {
  run_workload(std::get<0>(GetParam()), {std::get<1>(GetParam())}, 20240611, 3000, 1 << 30);
}

// xterm-256color has 16 colours, autowrap that can be turned off and cursor shapes; screen has
// 8 colours and no way to turn autowrap off; linux has 8 colours and no cursor shapes.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnSize,
                         testing::Combine(testing::Values("xterm-256color", "screen", "linux"),
                                          testing::Values(TerminalSize{80, 25}, TerminalSize{80, 24},
                                                          TerminalSize{100, 30}, TerminalSize{81, 26})));

TEST(TerminalRenderer, TerminalShowsTheModelAcrossResizes) {
  for (const char* name : {"xterm-256color", "screen"})
    run_workload(name, {{80, 25}, {100, 30}, {80, 24}, {40, 10}, {79, 25}, {80, 25}, {132, 50}, {80, 23}},
                 7, 3000, 97);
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

class RendererOnTmux : public testing::TestWithParam<std::tuple<std::string, TerminalSize>> {};

// libvterm lets CUD cross the bottom of the scroll region; xterm and tmux stop it there.
// So the same workload goes through tmux too, checked at every checkpoint.
TEST_P(RendererOnTmux, TmuxShowsTheModelAtEveryCheckpoint) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const TerminalSize size = std::get<1>(GetParam());
  std::vector<Checkpoint> checkpoints;
  std::mt19937 rng(99);
  FakeScreenView model;
  model.clear();
  TerminalRenderer renderer(installed_capabilities(std::get<0>(GetParam())));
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

// The pane's own description (screen: autowrap stays on), and two others tmux understands.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnTmux,
                         testing::Values(std::tuple("screen", TerminalSize{80, 25}),
                                         std::tuple("screen", TerminalSize{80, 24}),
                                         std::tuple("screen", TerminalSize{100, 30}),
                                         std::tuple("xterm-256color", TerminalSize{80, 25}),
                                         std::tuple("linux", TerminalSize{80, 24})));

class RendererOnColours : public testing::TestWithParam<std::string> {};

// xterm-256color has the bright colours as 8-15; linux has 8 colours and shows bold as bright.
TEST_P(RendererOnColours, AttributesMapToTheAnsiPalette) {
  struct Case {
    std::uint8_t attribute;
    int foreground;  // ANSI, the bright ones 8-15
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
  // Then back through each one from every other, so the changes between them are exercised too.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (std::size_t j = 0; j < std::size(cases); ++j) {
      const int row = 2 + static_cast<int>(i);
      const int column = 2 * static_cast<int>(j) + 1;
      model.at(row, column) = Cell{'B', cases[j].attribute};
      model.at(row, column + 1) = Cell{'C', cases[i].attribute};
    }
  }
  const TerminalCapabilities capabilities = installed_capabilities(GetParam());
  const bool sixteen = capabilities.colours >= 16;
  TerminalRenderer renderer(capabilities);
  VtermScreen terminal({80, 25});
  terminal.feed(render(renderer, model, {80, 25}));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const auto cell = terminal.cell(1, static_cast<int>(i) + 1);
    const bool bright = c.foreground >= 8;
    EXPECT_EQ(sixteen || !bright ? c.foreground : c.foreground - 8, cell.foreground) << std::hex << int{c.attribute};
    EXPECT_EQ(!sixteen && bright, cell.bold) << std::hex << int{c.attribute};
    EXPECT_EQ(c.background, cell.background) << std::hex << int{c.attribute};
    EXPECT_EQ(c.blink, cell.blink) << std::hex << int{c.attribute};
  }
  EXPECT_TRUE(terminal.shows(model, ShownWindow(), capabilities.colours));
}

INSTANTIATE_TEST_SUITE_P(Descriptions, RendererOnColours, testing::Values("xterm-256color", "linux"));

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
  TerminalRenderer renderer = xterm_renderer();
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
  TerminalRenderer renderer = xterm_renderer();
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
  TerminalRenderer renderer = xterm_renderer();
  EXPECT_NE("", render(renderer, model, {80, 25}));
  EXPECT_EQ("", render(renderer, model, {80, 25}));
  model.scroll_text(0);
  EXPECT_EQ("", render(renderer, model, {80, 25}));
}

TEST(TerminalRenderer, SmallChangesSendFewBytes) {
  FakeScreenView model;
  model.clear();
  model.cursor_view = {10, 10, true, CursorShape::normal};
  TerminalRenderer renderer = xterm_renderer();
  render(renderer, model, {80, 25});
  struct Change {
    const char* what;
    void (*apply)(FakeScreenView&);
    std::size_t most_bytes;
  };
  const Change changes[] = {
      {"cursor one column on", [](FakeScreenView& m) { ++m.cursor_view.column; }, 5},
      {"cursor to the next row", [](FakeScreenView& m) { m.cursor_view = {11, 1, true}; }, 5},
      {"cursor hidden", [](FakeScreenView& m) { m.cursor_view.visible = false; }, 6},
      {"one cell", [](FakeScreenView& m) { m.at(5, 5) = Cell{'x', 0x07}; }, 8},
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
  TerminalRenderer renderer = xterm_renderer();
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
  TerminalRenderer renderer = xterm_renderer();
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


class RendererOnDescription : public testing::TestWithParam<std::string> {};

// What the terminal does not list may show as garbage on it: on the Linux console a ?2026 or a
// cursor shape, on a VT100 colours. CAN, which every one of them takes as the end of any
// sequence begun (console_codes(4), ECMA-48), is the only byte sent besides.
TEST_P(RendererOnDescription, TerminalGetsOnlyWhatItsDescriptionLists) {
  const DescribedSequences listed(GetParam());
  ASSERT_TRUE(listed.known()) << "infocmp does not know " << GetParam();
  TerminalRenderer renderer(installed_capabilities(GetParam()));
  std::mt19937 rng(5);
  FakeScreenView model;
  model.clear();
  const TerminalSize sizes[] = {{80, 25}, {80, 24}, {60, 20}, {100, 30}};
  for (int frame = 0; frame < 2000; ++frame) {
    for (int i = 0; i < 3; ++i) random_change(model, rng);
    std::string bytes = render(renderer, model, sizes[(frame / 300) % std::size(sizes)]);
    renderer.finish(bytes);
    ASSERT_EQ("", listed.first_unlisted(bytes, "\x18")) << GetParam() << " frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, RendererOnDescription,
                         testing::Values("linux", "vt100", "screen", "xterm-256color"));

TEST(TerminalRenderer, TooSmallTerminalShowsTheSizeNoticeUntilItIsLargeEnough) {
  FakeScreenView model;
  model.clear();
  model.put_text(1, 1, "Cellmap V1.0");
  model.put_text(24, 1, "Beginning segment (0-65535, def=40960): ");
  model.cursor_view = {24, 41, true, CursorShape::normal};
  TerminalRenderer renderer = xterm_renderer();
  VtermScreen terminal({60, 20});
  terminal.feed(render(renderer, model, {60, 20}));
  EXPECT_TRUE(shows_notice(terminal));
  EXPECT_EQ("Cellmap needs 80x24; this terminal is 60x20", terminal.text(1));

  // The model goes on; the notice stays as it is.
  model.put_text(24, 41, "&HB000");
  model.cursor_view.column = 47;
  EXPECT_EQ("", render(renderer, model, {60, 20}));
  // A size one short either way is still too small, and the notice tells the new size.
  for (const TerminalSize size : {TerminalSize{79, 30}, TerminalSize{100, 23}}) {
    terminal.resize(size);
    terminal.feed(render(renderer, model, size));
    EXPECT_TRUE(shows_notice(terminal)) << size.columns << "x" << size.rows;
  }
  terminal.resize({80, 25});
  terminal.feed(render(renderer, model, {80, 25}));
  EXPECT_TRUE(terminal.shows(model));
  EXPECT_EQ("Beginning segment (0-65535, def=40960): &HB000", terminal.text(24));
}

/// A report screen: `report_rows` rows of text from row 1, the status line unless
/// `status` is false, the cursor at (row, column) of the model.
FakeScreenView report_screen(int report_rows, bool status, int row, int column) {
  FakeScreenView model;
  model.clear();
  for (int r = 1; r <= report_rows; ++r) model.put_text(r, 1, "report row " + std::to_string(r));
  if (status) model.put_text(25, 1, "Testing segment FFF0");
  model.cursor_view = {row, column, true, CursorShape::start_up};
  return model;
}

TEST(TerminalRenderer, FinishLeavesACleanLineBelowEverythingShown) {
  struct Case {
    const char* what;
    TerminalSize size;
    FakeScreenView model;
    int cursor_row, cursor_column;  // where the finish leaves the cursor
    int status_row;                 // where the status line then stands, 0 for nowhere
    int first_report_row;           // the report row then on the terminal's first row
  };
  const Case cases[] = {
      {"a one-row report: the rows below it move up", {80, 25}, report_screen(1, true, 2, 1), 25, 1, 24, 1},
      {"a report down to row 23", {80, 25}, report_screen(23, true, 24, 1), 25, 1, 24, 1},
      {"a report in the cursor's row", {80, 25}, report_screen(10, true, 10, 15), 25, 1, 24, 1},
      {"no blank row: the whole screen scrolls", {80, 25}, report_screen(24, true, 24, 81), 25, 1, 24, 2},
      {"nothing below the cursor: it stays", {80, 25}, report_screen(1, false, 2, 5), 2, 5, 0, 1},
      {"room below the status line", {100, 30}, report_screen(1, true, 2, 1), 26, 1, 25, 1},
      {"80x24, the status line on the last row", {80, 24}, report_screen(1, true, 2, 1), 24, 1, 23, 1},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer = xterm_renderer();
    VtermScreen terminal(c.size);
    terminal.feed(render(renderer, c.model, c.size));
    const std::string finish = finish_bytes(renderer);
    // Fed in the middle of a sequence, as from a signal handler.
    terminal.feed("\x1b[3");
    terminal.feed(finish);
    EXPECT_TRUE(terminal.cursor().visible) << c.what;
    EXPECT_EQ(c.cursor_row, terminal.cursor().row) << c.what;
    EXPECT_EQ(c.cursor_column, terminal.cursor().column) << c.what;
    if (c.status_row != 0) {
      EXPECT_EQ("Testing segment FFF0", terminal.text(c.status_row)) << c.what;
    }
    EXPECT_EQ("report row " + std::to_string(c.first_report_row), terminal.text(1)) << c.what;
    // What the shell writes next stands on rows of its own, read back as written; the screen
    // scrolls as a whole (the scroll region is gone) in the terminal's own colours.
    terminal.feed("first\r\nsecond\x1b[K");
    const int second = std::min(c.cursor_row + 1, c.size.rows);
    EXPECT_EQ(c.cursor_column == 1 ? "first" : "    first", terminal.text(second - 1)) << c.what;
    EXPECT_EQ("second", terminal.text(second)) << c.what;
    EXPECT_EQ(-1, terminal.cell(second, 80).background) << c.what;
  }
}

TEST(TerminalRenderer, FinishPutsBackWhatTheRunChanged) {
  FakeScreenView model = report_screen(3, true, 4, 1);
  model.at(2, 1) = Cell{'X', 0x9E};  // blinking yellow on blue
  model.cursor_view.shape = CursorShape::insert;
  TerminalRenderer renderer(synchronized_xterm());
  EXPECT_EQ("", finish_bytes(renderer));  // before the first frame nothing was changed
  VtermScreen terminal({80, 25});
  const std::string frame = render(renderer, model, {80, 25});
  terminal.feed(frame);
  const std::string finish = finish_bytes(renderer);
  EXPECT_EQ('\x18', finish.front());
  for (const char* put_back : {"\x1b[?2026l", "\x1b(B\x1b[m", "\x1b[?7h", "\x1b[0 q", "\x1b[?25h"})
    EXPECT_NE(std::string::npos, finish.find(put_back)) << put_back;
  terminal.feed(finish);
  // Autowrap is on again: the 81st character goes to the next row.
  terminal.feed(std::string(81, 'w'));
  EXPECT_EQ(std::string(80, 'w'), terminal.text(24));
  EXPECT_EQ("w", terminal.text(25));
  EXPECT_FALSE(terminal.cell(25, 1).blink);
}

/// A terminal too small for the screen keeps its notice at the end, with the cursor below it.
TEST(TerminalRenderer, FinishOnTheNoticeLeavesTheRowBelowIt) {
  FakeScreenView model = report_screen(3, true, 4, 1);
  TerminalRenderer renderer = xterm_renderer();
  VtermScreen terminal({30, 10});
  terminal.feed(render(renderer, model, {30, 10}));
  terminal.feed(finish_bytes(renderer));
  EXPECT_EQ("Cellmap needs 80x24; this", terminal.text(1));
  EXPECT_EQ("terminal is 30x10", terminal.text(2));
  EXPECT_TRUE(terminal.cursor().visible);
  EXPECT_EQ(3, terminal.cursor().row);
  EXPECT_EQ(1, terminal.cursor().column);
}

}  // namespace
