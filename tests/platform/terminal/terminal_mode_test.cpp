/*
 * Checks on a pseudo-terminal that a TerminalMode puts the slave into raw input while it lives and
 * restores the earlier settings when destroyed, and that its constructor throws for a descriptor
 * that is no terminal.
 */
#include "platform/terminal/terminal_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "support/pty_pair.h"

namespace {

termios settings_of(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

TEST(TerminalMode, RawWhileAliveAndRestoredAfter) {
  PtyPair pty;
  const termios before = settings_of(pty.slave);
  {
    TerminalMode mode(pty.slave);
    const termios raw = settings_of(pty.slave);
    struct Flag {
      const char* name;
      // A pointer to member lets one loop test bits held in different termios fields.
      tcflag_t termios::*field;
      tcflag_t bit;
      bool set;
    };
    const Flag flags[] = {
        {"ECHO", &termios::c_lflag, ECHO, false},     {"ICANON", &termios::c_lflag, ICANON, false},
        {"ISIG", &termios::c_lflag, ISIG, false},     {"IEXTEN", &termios::c_lflag, IEXTEN, false},
        {"IXON", &termios::c_iflag, IXON, false},     {"ICRNL", &termios::c_iflag, ICRNL, false},
        {"OPOST", &termios::c_oflag, OPOST, true},
    };
    for (const Flag& flag : flags) EXPECT_EQ(flag.set, (raw.*flag.field & flag.bit) != 0) << flag.name;

    // Ctrl+C, Ctrl+S, Ctrl+V and Enter arrive as their bytes, without waiting for a line end.
    ASSERT_EQ(4, write(pty.master, "\x03\x13\x16\r", 4));
    char got[4];
    std::size_t have = 0;
    // Without ICANON a read may return fewer than four bytes, so the pieces are gathered.
    while (have < sizeof got) {
      const ssize_t n = read(pty.slave, got + have, sizeof got - have);
      ASSERT_GT(n, 0);
      have += static_cast<std::size_t>(n);
    }
    // With ISIG or IXON still on, 0x03 or 0x13 would be consumed, and ICRNL would turn \r into \n.
    EXPECT_EQ(std::string("\x03\x13\x16\r", 4), std::string(got, 4));
    EXPECT_EQ("", pty.drain(std::chrono::milliseconds(50)));  // no echo
  }
  const termios after = settings_of(pty.slave);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  // Control characters may be zero, so the length is given explicitly.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(before.c_cc), NCCS),
            std::string(reinterpret_cast<const char*>(after.c_cc), NCCS));
}

TEST(TerminalMode, NotATerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // Braces are needed: with parentheses this statement would declare an array named fds.
  EXPECT_THROW(TerminalMode{fds[0]}, std::system_error);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
