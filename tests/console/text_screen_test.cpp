/*
 * Checks TextScreen, a grid of 25 rows by 80 columns whose cells hold a character and a color
 * attribute. Tests place the cursor, write, and read the cells and the position back. Rows 1 to 24
 * scroll as one area, while row 25 stays where it is. A position in column 81 means that the row
 * is full and the wrap is still pending; the next byte or line end carries it out. The last test
 * sends a ScreenChannel's bytes into a pipe instead of onto the screen.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/run_failure.h"
#include "console/screen_channel.h"
#include "support/screen_text.h"

namespace {

// Takes literals and strings alike. It does not clash with the write of unistd.h, which needs
// three arguments.
void write(TextScreen& screen, std::string_view text) { screen.put_text(text); }

TEST(TextScreen, ByteInColumn80LeavesTheWrapPendingUntilTheNextByte) {
  TextScreen screen;
  screen.move_cursor(5, 1);
  write(screen, std::string(80, 'a'));
  // column() reports at most the last real column, 80, while position() shows the pending wrap as
  // 81.
  EXPECT_EQ(80, screen.column());
  EXPECT_EQ((ScreenPosition{5, 81}), screen.position());
  screen.put_char('b');
  EXPECT_EQ((ScreenPosition{6, 2}), screen.position());
  EXPECT_EQ('b', screen.cell(6, 1).character);
}

TEST(TextScreen, LineEndAfterAFullRowLeavesNoEmptyRow) {
  TextScreen screen;
  screen.move_cursor(5, 1);
  write(screen, std::string(80, 'a'));
  // The line end uses up the pending wrap, so the cursor moves one row and not two. The printer
  // channel differs: it ends a full line at once, and an end_line after that gives an empty one.
  screen.end_line();
  EXPECT_EQ((ScreenPosition{6, 1}), screen.position());
}

TEST(TextScreen, TextAreaScrollsOnRow24AndRow25StaysPut) {
  TextScreen screen;
  screen.move_cursor(25, 1);
  write(screen, "status");
  // Marks rows 1 to 24 with A to X, so the letter in row 1 tells how far the area has scrolled.
  for (int row = 1; row <= 24; ++row) {
    screen.move_cursor(row, 1);
    write(screen, std::string(1, static_cast<char>('A' + row - 1)));
  }
  screen.move_cursor(24, 80);
  write(screen, "yz");  // 'y' in column 80, 'z' scrolls
  EXPECT_EQ((ScreenPosition{24, 2}), screen.position());
  EXPECT_EQ('B', screen.cell(1, 1).character);
  EXPECT_EQ('y', screen.cell(23, 80).character);
  EXPECT_EQ("z" + std::string(79, ' '), row_text(screen, 24));
  EXPECT_EQ("status", row_text(screen, 25).substr(0, 6));
  EXPECT_EQ(1u, screen.scroll_count());

  screen.end_line();  // on row 24: scrolls again
  EXPECT_EQ('C', screen.cell(1, 1).character);
  EXPECT_EQ((ScreenPosition{24, 1}), screen.position());
}

TEST(TextScreen, LeavingRow25TakesRow24AndScrolls) {
  TextScreen screen;
  screen.move_cursor(1, 1);
  write(screen, "top");
  screen.move_cursor(25, 1);
  // Below row 25 there is no row to go to: the cursor takes row 24 after a scroll, which pushes
  // "top" off the screen.
  screen.end_line();
  EXPECT_EQ((ScreenPosition{24, 1}), screen.position());
  EXPECT_EQ(' ', screen.cell(1, 1).character);

  screen.move_cursor(25, 80);
  write(screen, "s");
  EXPECT_EQ((ScreenPosition{25, 81}), screen.position());
  // The pending wrap of row 25 follows the same path: a second scroll, then t in the first cell of
  // row 24, with s left in place.
  write(screen, "t");
  EXPECT_EQ((ScreenPosition{24, 2}), screen.position());
  EXPECT_EQ('s', screen.cell(25, 80).character);
  EXPECT_EQ(2u, screen.scroll_count());
}

TEST(TextScreen, RestoredPositionKeepsAPendingWrap) {
  TextScreen screen;
  screen.move_cursor(24, 1);
  write(screen, std::string(80, 'x'));
  // The saved position includes the pending wrap in column 81, which writing in row 25 must not
  // disturb.
  ScreenPosition kept = screen.save_position();
  screen.move_cursor(25, 1);
  write(screen, "Testing segment A000");
  screen.restore_position(kept);
  EXPECT_EQ(80, screen.column());
  screen.end_line();
  EXPECT_EQ((ScreenPosition{24, 1}), screen.position());
  // One scroll moves the full row from 24 to 23; a second one would have put it on 22.
  EXPECT_EQ(std::string(80, 'x'), row_text(screen, 23));
}

struct MoveCase {
  // An empty optional stands for an argument left out.
  std::optional<int> row, column, visible;
  bool accepted;
};

class MoveCursor : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveCursor, AcceptsOnlyCellsOfTheScreen) {
  TextScreen screen;
  const MoveCase& c = GetParam();
  if (c.accepted) {
    EXPECT_NO_THROW(screen.move_cursor(c.row, c.column, c.visible));
  } else {
    try {
      screen.move_cursor(c.row, c.column, c.visible);
      // Reached only if move_cursor returned without raising, which a rejected case must not do.
      ADD_FAILURE() << "accepted";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(Failure::illegal_function_call, failure.number());
    }
  }
}

// Rows 1 to 25, columns 1 to 80 and a visibility of 0 or 1 are accepted. Column 81 is refused
// here, so a pending wrap can be brought back only with restore_position.
INSTANTIATE_TEST_SUITE_P(Arguments, MoveCursor,
                         ::testing::Values(MoveCase{25, 1, {}, true}, MoveCase{1, 80, 1, true},
                                           MoveCase{{}, {}, 0, true}, MoveCase{26, 1, {}, false},
                                           MoveCase{0, 1, {}, false}, MoveCase{1, 0, {}, false},
                                           MoveCase{1, 81, {}, false}, MoveCase{1, 1, 2, false},
                                           MoveCase{1, 1, -1, false}));

TEST(TextScreen, OmittedArgumentsKeepWhatTheCursorHas) {
  TextScreen screen;
  screen.move_cursor(7, 9, 1);
  // The row stays at 7 and the cursor stays visible, since neither is given.
  screen.move_cursor(std::nullopt, 3);
  EXPECT_EQ((ScreenPosition{7, 3}), screen.position());
  EXPECT_TRUE(screen.cursor().visible);
  screen.move_cursor(2, std::nullopt);
  EXPECT_EQ((ScreenPosition{2, 3}), screen.position());
}

TEST(TextScreen, ClearBlanksAll25RowsInTheCurrentAttribute) {
  TextScreen screen;
  screen.move_cursor(25, 1);
  write(screen, "status");
  screen.set_colors(14, 1);
  screen.clear();
  // Clearing includes row 25, which scrolling leaves alone.
  EXPECT_EQ(std::string(80, ' '), row_text(screen, 25));
  // Foreground 14 on background 1 gives 1 * 16 + 14 = 0x1E.
  EXPECT_EQ((Cell{' ', 0x1E}), screen.cell(12, 40));
  EXPECT_EQ((ScreenPosition{1, 1}), screen.position());
}

struct ColorCase {
  int foreground, background;
  int attribute;  // -1: rejected
};

class SetColors : public ::testing::TestWithParam<ColorCase> {};

TEST_P(SetColors, GivesTheAttributeOfItsRule) {
  TextScreen screen;
  const ColorCase& c = GetParam();
  if (c.attribute < 0) {
    EXPECT_THROW(screen.set_colors(c.foreground, c.background), RunFailure);
    // A rejected call must leave the attribute as it was at the start.
    EXPECT_EQ(0x07, screen.attribute());
  } else {
    screen.set_colors(c.foreground, c.background);
    EXPECT_EQ(c.attribute, screen.attribute());
  }
}

// The foreground runs from 0 to 31 and the background from 0 to 15. The low four bits take the
// foreground modulo 16, the next three the background modulo 8, and a foreground from 16 up sets
// the top bit. So 31 on 15 gives 0x0F + 0x70 + 0x80 = 0xFF, and background 8 gives the same as 0.
INSTANTIATE_TEST_SUITE_P(Colors, SetColors,
                         ::testing::Values(ColorCase{7, 0, 0x07}, ColorCase{15, 1, 0x1F},
                                           ColorCase{16, 0, 0x80}, ColorCase{31, 15, 0xFF},
                                           ColorCase{0, 8, 0x00}, ColorCase{32, 0, -1},
                                           ColorCase{0, 16, -1}, ColorCase{-1, 0, -1}));

TEST(TextScreen, WrittenAndScrolledCellsTakeTheCurrentAttributeAndOldCellsKeepTheirs) {
  TextScreen screen;
  screen.move_cursor(2, 1);
  screen.set_colors(2, 0);
  write(screen, "a");
  screen.set_colors(7, 0);
  write(screen, "b");
  screen.move_cursor(24, 1);
  screen.set_colors(7, 1);
  // Scrolls once: row 2 becomes row 1 with its attributes, and the new row 24 is blank in the
  // color set last, 0x17.
  screen.end_line();
  EXPECT_EQ((Cell{'a', 0x02}), screen.cell(1, 1));
  EXPECT_EQ((Cell{'b', 0x07}), screen.cell(1, 2));
  EXPECT_EQ((Cell{' ', 0x17}), screen.cell(24, 1));
}

TEST(TextScreen, SetUpCallsThatChangeNothingLeaveEverything) {
  TextScreen screen;
  screen.move_cursor(3, 4);
  write(screen, "abc");
  // Choosing the mode and width already in use must neither clear the screen nor move the cursor.
  screen.select_text_mode();
  screen.set_columns(80);
  EXPECT_EQ((ScreenPosition{3, 7}), screen.position());
  EXPECT_EQ('a', screen.cell(3, 4).character);
  EXPECT_EQ(0x07, screen.attribute());
}

TEST(TextScreen, CursorIsShownOnlyAsItsOperationsSay) {
  TextScreen screen;
  screen.move_cursor(1, 1, 0);
  EXPECT_FALSE(screen.cursor().visible);
  screen.show_entry_cursor(true);
  EXPECT_EQ((CursorView{1, 1, true, CursorShape::insert}), screen.cursor());
  screen.hide_cursor();
  EXPECT_FALSE(screen.cursor().visible);
  // Goes back to the visibility last set by move_cursor, which was hidden, and not to that of the
  // entry cursor.
  screen.restore_cursor();
  EXPECT_FALSE(screen.cursor().visible);
  // Finishing shows the cursor in its start-up shape even though the program had hidden it.
  screen.finish();
  EXPECT_EQ((CursorView{1, 1, true, CursorShape::start_up}), screen.cursor());
}

TEST(ScreenChannel, StreamHasCrLfLineEndsNoWrapAndAnEightBitColumn) {
  int pipe_fds[2];
  ASSERT_EQ(0, pipe(pipe_fds));
  {
    TextScreen screen;
    FdWriter stream(pipe_fds[1]);
    ScreenChannel channel(screen, stream, false);
    CallSite site;
    channel.put_text(std::string(255, 'x'), site);
    EXPECT_EQ(255, channel.column());
    channel.put_char('y', site);
    // The column is kept in eight bits: 255 + 1 wraps to 0, and no line end is added to the
    // stream.
    EXPECT_EQ(0, channel.column());
    channel.bell();
    EXPECT_EQ(0, channel.column());
    channel.end_line(site);
    EXPECT_EQ(0, channel.column());
    EXPECT_EQ((ScreenPosition{1, 1}), screen.position());  // the screen itself is untouched
  }
  close(pipe_fds[1]);
  std::string got(512, '\0');
  got.resize(static_cast<std::size_t>(read(pipe_fds[0], got.data(), got.size())));
  close(pipe_fds[0]);
  EXPECT_EQ(std::string(255, 'x') + "y\a\r\n", got);
}

}  // namespace
