/*
 * Checks what RunSignals does to signal dispositions and to a terminal attached to it.
 * Dispositions, attachments and resizing are tested in the test process itself. Ending and
 * stopping need a child: it attaches a keyboard mode and a display to the slave side of a pty and
 * gets the signal, while the parent waits for it and inspects the bytes on the master side and the
 * slave's settings.
 */
#include "platform/session/run_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_mode.h"
#include "support/fake_screen_view.h"
#include "support/pty_pair.h"
#include "support/terminal_descriptions.h"
#include "support/vterm_screen.h"

namespace {

using std::chrono::milliseconds;

// With a null new action, sigaction only reports the current one and changes nothing.
void (*handler_of(int signal_number))(int) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

// Row 25 is the last of an 80x25 terminal; the fatal signal test expects its text one row higher
// after the exit.
FakeScreenView report_screen() {
  FakeScreenView model;
  model.clear();
  model.put_text(3, 1, "A000:0   -");
  model.put_text(25, 1, "Testing segment A400");
  model.cursor_view = {3, 11, false, CursorShape::normal};
  return model;
}

/// Runs `body` in a child process of its own process group (so that a stop signal stops it)
/// and ends the child with 0 when `body` returns, 99 when it throws.
template <typename Body>
pid_t start_child(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    try {
      body();
    } catch (...) {
      _exit(99);
    }
    // _exit keeps the child from returning into the test runner and running the remaining tests.
    _exit(0);
  }
  return pid;
}

bool is_raw(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(RunSignals, SetsTheRunsDispositionsAndPutsThemBack) {
  const auto int_before = handler_of(SIGINT);
  const auto term_before = handler_of(SIGTERM);
  {
    RunSignals signals;
    EXPECT_EQ(SIG_IGN, handler_of(SIGINT));
    EXPECT_EQ(SIG_IGN, handler_of(SIGPIPE));
    for (int s : {SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
      EXPECT_NE(SIG_DFL, handler_of(s)) << s;
      EXPECT_NE(SIG_IGN, handler_of(s)) << s;
    }
    // Both signals are ignored by now; otherwise either would end the test process here.
    raise(SIGINT);
    raise(SIGPIPE);
    EXPECT_THROW(RunSignals{}, std::logic_error);
  }
  EXPECT_EQ(int_before, handler_of(SIGINT));
  EXPECT_EQ(term_before, handler_of(SIGTERM));
  RunSignals again;  // one at a time, so one again after the first
}

TEST(RunSignals, AttachesOneOfEachAtATime) {
  RunSignals signals;
  PtyPair pty;
  FakeScreenView model = report_screen();
  TerminalDisplay display(pty.slave, model, installed_capabilities("xterm-256color"));
  {
    // The attachment lasts as long as the returned object, so leaving this scope makes room for
    // the next one.
    auto attached = signals.attach_display(display);
    EXPECT_THROW((void)signals.attach_display(display), std::logic_error);
  }
  auto attached = signals.attach_display(display);
  auto close_printer = [](void*) noexcept {};
  {
    auto action = signals.attach_last_action(close_printer, nullptr);
    EXPECT_THROW((void)signals.attach_last_action(close_printer, nullptr), std::logic_error);
  }
  auto action = signals.attach_last_action(close_printer, nullptr);
}

TEST(RunSignals, ResizeRepaintsAtTheNextChance) {
  RunSignals signals;
  PtyPair pty;
  FakeScreenView model = report_screen();
  TerminalDisplay display(pty.slave, model, installed_capabilities("xterm-256color"));
  auto attached = signals.attach_display(display);
  display.present();
  // Discards the first painting, so that the bytes checked below can only come from the repaint.
  pty.drain();
  pty.set_size(100, 30);
  // Raised by hand, since the kernel sends SIGWINCH only to the foreground group of the terminal
  // that was resized.
  raise(SIGWINCH);
  display.repaint_if_signalled();
  const std::string bytes = pty.drain();
  EXPECT_NE(std::string::npos, bytes.find("\x1b[2J"));
  VtermScreen terminal({100, 30});
  terminal.feed(bytes);
  EXPECT_TRUE(terminal.shows(model));
}

// The parameter is the signal number that ends the child.
class FatalSignal : public testing::TestWithParam<int> {};

TEST_P(FatalSignal, PutsTheTerminalBackAndExitsWith128PlusTheSignal) {
  PtyPair pty;
  termios before{};
  tcgetattr(pty.slave, &before);
  const int signal_number = GetParam();
  // Static, so that the last action can use it without a capture: a lambda with captures does not
  // convert to a plain function pointer.
  static int printer_pipe[2];
  ASSERT_EQ(0, pipe(printer_pipe));
  const pid_t child = start_child([&] {
    RunSignals signals;
    TerminalMode keyboard(pty.slave);
    FakeScreenView model = report_screen();
    TerminalDisplay display(pty.slave, model, installed_capabilities("xterm-256color"));
    auto keyboard_attached = signals.attach_keyboard(keyboard);
    auto display_attached = signals.attach_display(display);
    auto last = signals.attach_last_action([](void*) noexcept { (void)!write(printer_pipe[1], "@", 1); }, nullptr);
    display.present();
    // Should not return. If it did, the child would exit with 0 and fail the status check.
    raise(signal_number);
  });
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  // The handler exits rather than dying of the signal: 143 for SIGTERM, 129 for SIGHUP.
  EXPECT_EQ(128 + signal_number, WEXITSTATUS(status));

  VtermScreen terminal({80, 25});
  const std::string bytes = pty.drain();
  terminal.feed(bytes);
  // CAN cancels an escape sequence the signal may have cut short; the rest selects the ASCII
  // character set and resets the text attributes.
  EXPECT_NE(std::string::npos, bytes.rfind("\x18\x1b(B\x1b[m"));
  char closed = 0;
  // Leaves no writer open, so a missing `@` gives end of file instead of a read that hangs.
  close(printer_pipe[1]);
  EXPECT_EQ(1, read(printer_pipe[0], &closed, 1));  // the printer's close ran
  EXPECT_EQ('@', closed);
  close(printer_pipe[0]);
  // The report stays; the status line moved up, so that the shell has the last row.
  EXPECT_EQ("A000:0   -", terminal.text(3));
  EXPECT_EQ("Testing segment A400", terminal.text(24));
  EXPECT_TRUE(terminal.cursor().visible);
  EXPECT_EQ(25, terminal.cursor().row);
  EXPECT_EQ(1, terminal.cursor().column);
  EXPECT_FALSE(is_raw(pty.slave));
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, FatalSignal, testing::Values(SIGTERM, SIGHUP));

TEST(RunSignals, StopPutsTheTerminalBackAndContinueTakesItAgain) {
  PtyPair pty;
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t child = start_child([&] {
    RunSignals signals;
    TerminalMode keyboard(pty.slave);
    FakeScreenView model = report_screen();
    TerminalDisplay display(pty.slave, model, installed_capabilities("xterm-256color"));
    auto keyboard_attached = signals.attach_keyboard(keyboard);
    auto display_attached = signals.attach_display(display);
    display.present();
    (void)!write(ready[1], "r", 1);
    // A key wait, as line entry's: interrupted by a signal, it repaints if asked to.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The limit lets the child end by itself if the parent fails an assertion and never sends
    // SIGTERM.
    while (std::chrono::steady_clock::now() < end) {
      display.repaint_if_signalled();
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  char byte;
  // Waits until the child has attached everything and painted; an earlier signal would test only a
  // half-made set-up.
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  pty.drain();
  ASSERT_TRUE(is_raw(pty.slave));

  kill(child, SIGTSTP);
  int status = 0;
  // Without WUNTRACED, waitpid would not report the stop and would block until the child ended.
  ASSERT_EQ(child, waitpid(child, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_FALSE(is_raw(pty.slave));
  const std::string on_stop = pty.drain();
  // These sequences show the cursor and turn automatic line wrapping back on, as a shell expects.
  EXPECT_NE(std::string::npos, on_stop.find("\x1b[?25h"));
  EXPECT_NE(std::string::npos, on_stop.find("\x1b[?7h"));

  kill(child, SIGCONT);
  const std::string on_continue = pty.read_until("\x1b[2J", milliseconds(5000));
  EXPECT_NE(std::string::npos, on_continue.find("\x1b[2J"));
  // Checked as soon as the clear arrives, so the keyboard must be raw again before the screen is
  // repainted.
  EXPECT_TRUE(is_raw(pty.slave));

  // After a stop and a continue, the handler for ending signals must still work.
  kill(child, SIGTERM);
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(128 + SIGTERM, WEXITSTATUS(status));
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
