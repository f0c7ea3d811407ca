#include "platform/terminal/terminal_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/fake_screen_view.h"
#include "support/pty_pair.h"
#include "support/terminal_descriptions.h"
#include "support/vterm_screen.h"

namespace {

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class TerminalDisplayOnPty : public testing::Test {
 protected:
  TerminalDisplayOnPty() {
    model.clear();
    model.put_text(1, 1, "Cellmap", 0x1E);
    model.put_text(24, 1, "A000:0   -B000:0   \xFA\xEF");
    model.put_text(25, 1, "Testing segment B800");
    model.cursor_view = {24, 22, true, CursorShape::normal};
  }

  FakeScreenView model;
  PtyPair pty;
  VtermScreen terminal{{80, 25}};
  // With Sync, so that each frame can be told by its synchronized-update pair.
  const TerminalCapabilities capabilities = synchronized_xterm();
};

TEST_F(TerminalDisplayOnPty, PresentShowsTheModel) {
  TerminalDisplay display(pty.slave, model, capabilities);
  display.present();
  terminal.feed(pty.drain());
  EXPECT_TRUE(terminal.shows(model));
  EXPECT_EQ(U'\u00B7', terminal.cell(24, 20).code_point);
  EXPECT_EQ(U'\u2229', terminal.cell(24, 21).code_point);
}

TEST_F(TerminalDisplayOnPty, NewSizeIsRepaintedWithOrWithoutSignal) {
  TerminalDisplay display(pty.slave, model, capabilities);
  display.present();
  terminal.feed(pty.drain());

  // Found by the next frame on its own...
  pty.set_size(100, 30);
  terminal.resize({100, 30});
  model.put_text(2, 1, "wider");
  display.present();
  terminal.feed(pty.drain());
  EXPECT_TRUE(terminal.shows(model));

  // ... and a requested repaint (SIGWINCH) draws at the next refresh, whatever the frame rate.
  // The cursor is on row 24: text rows 2 to 24 show above the status line.
  pty.set_size(80, 24);
  terminal.resize({80, 24});
  display.request_repaint();
  display.refresh();
  terminal.feed(pty.drain());
  EXPECT_TRUE(terminal.shows(model, ShownWindow(2)));
}

TEST_F(TerminalDisplayOnPty, RepaintIfSignalledDrawsOnlyWhenAsked) {
  TerminalDisplay display(pty.slave, model, capabilities);
  display.present();
  terminal.feed(pty.drain());
  display.repaint_if_signalled();
  EXPECT_EQ("", pty.drain());
  display.request_repaint();
  display.repaint_if_signalled();
  const std::string repaint = pty.drain();
  EXPECT_NE(std::string::npos, repaint.find("\x1b[2J"));
  terminal.feed(repaint);
  EXPECT_TRUE(terminal.shows(model));
}

TEST_F(TerminalDisplayOnPty, RefreshBoundsTheFrameRate) {
  TerminalDisplay display(pty.slave, model, capabilities);
  const auto start = std::chrono::steady_clock::now();
  std::string bytes;
  for (int row = 0; row < 20000; ++row) {
    model.scroll_text(1);
    model.put_text(24, 1, "row " + std::to_string(row));
    display.refresh();
    if (row % 500 == 0) bytes += pty.drain(std::chrono::milliseconds(0));
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  display.present();
  bytes += pty.drain();
  terminal.feed(bytes);
  EXPECT_TRUE(terminal.shows(model));
  // The frames of refresh(), the first included, plus the one of present().
  const auto most_frames = static_cast<std::size_t>(elapsed / TerminalDisplay::frame_interval) + 2;
  EXPECT_GE(most_frames, occurrences(bytes, "\x1b[?2026h"));
}

TEST_F(TerminalDisplayOnPty, BellSoundsAfterTheFrameBeforeIt) {
  TerminalDisplay display(pty.slave, model, capabilities);
  display.present();
  terminal.feed(pty.drain());
  model.put_text(10, 1, "full");
  display.bell();
  const std::string bytes = pty.drain();
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ('\a', bytes.back());
  EXPECT_LT(bytes.find("full"), bytes.find('\a'));
  terminal.feed(bytes);
  EXPECT_EQ(1, terminal.bells());
  EXPECT_TRUE(terminal.shows(model));
}

TEST_F(TerminalDisplayOnPty, FinishPutsTheTerminalBackWithTheLastRowFree) {
  model.cursor_view = {12, 1, false, CursorShape::normal};
  {
    TerminalDisplay display(pty.slave, model, capabilities);
    display.present();
    model.put_text(11, 1, "C000:0   ");
    // The destructor draws what is left and finishes.
  }
  const std::string bytes = pty.drain();
  terminal.feed(bytes);
  EXPECT_EQ(U'C', terminal.cell(11, 1).code_point);
  EXPECT_EQ(U'0', terminal.cell(11, 6).code_point);
  EXPECT_NE(std::string::npos, bytes.rfind("\x1b[?7h"));
  EXPECT_NE(std::string::npos, bytes.rfind("\x1b[0 q"));
  // Rows 24 and 25 moved up over the blank row 23; the shell goes on at the bottom.
  EXPECT_EQ("A000:0   -B000:0   ??", terminal.text(23));
  EXPECT_EQ("Testing segment B800", terminal.text(24));
  EXPECT_TRUE(terminal.cursor().visible);
  EXPECT_EQ(25, terminal.cursor().row);
  EXPECT_EQ(1, terminal.cursor().column);
  // The scroll region is gone: a line feed on the last row scrolls the status line too.
  terminal.feed("\n");
  EXPECT_EQ("Testing segment B800", terminal.text(23));
}

TEST_F(TerminalDisplayOnPty, NothingIsWrittenAfterFinish) {
  TerminalDisplay display(pty.slave, model, capabilities);
  display.finish();
  pty.drain();
  model.put_text(5, 5, "late");
  display.present();
  display.refresh();
  display.bell();
  display.finish();
  EXPECT_EQ("", pty.drain());
}

TEST(TerminalDisplay, TerminalThatWentAwayIsLeftQuietly) {
  FakeScreenView model;
  model.clear();
  model.put_text(1, 1, "gone");
  {
    PtyPair pty;
    pty.close_master();  // writes to the slave now fail with EIO
    TerminalDisplay display(pty.slave, model, installed_capabilities("xterm-256color"));
    display.present();
    display.bell();
    display.finish();
  }
  // A pipe whose reader went (EPIPE, with SIGPIPE ignored as a run ignores it).
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  close(fds[0]);
  {
    TerminalDisplay display(fds[1], model, installed_capabilities("xterm-256color"));
    display.present();
    model.put_text(2, 1, "still gone");
    display.present();
  }
  close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
