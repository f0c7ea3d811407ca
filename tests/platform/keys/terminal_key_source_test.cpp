#include "platform/keys/terminal_key_source.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

#include "support/key_event_printer.h"
#include "support/pty_pair.h"

namespace {

using namespace std::chrono_literals;

// A pty in raw mode: the test types on the master side, the source reads the slave.
struct Pty : PtyPair {
  Pty() {
    termios raw{};
    EXPECT_EQ(0, tcgetattr(slave, &raw));
    cfmakeraw(&raw);
    EXPECT_EQ(0, tcsetattr(slave, TCSANOW, &raw));
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
  }
  // The pty hands written bytes on to the slave asynchronously.
  void wait_until_readable() const {
    pollfd poll_fd{slave, POLLIN, 0};
    ASSERT_EQ(1, poll(&poll_fd, 1, 5000));
  }
};

KeyEvent byte_key(int byte, Modifiers modifiers = {}) {
  return KeyEvent::of_byte(static_cast<std::uint8_t>(byte), modifiers);
}

TEST(TerminalKeySource, DecodesKeysReadInChunks) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  pty.type("ab\033[1;5D\xc3\xa9");
  pty.type("\033[");
  pty.type("A\r");
  EXPECT_EQ(byte_key('a'), source.next_key());
  EXPECT_EQ(byte_key('b'), source.next_key());
  EXPECT_EQ(KeyEvent::of_key(NamedKey::left, {.ctrl = true}), source.next_key());
  EXPECT_EQ(byte_key(0x82), source.next_key());
  EXPECT_EQ(KeyEvent::of_key(NamedKey::up), source.next_key());
  EXPECT_EQ(byte_key(13), source.next_key());
}

TEST(TerminalKeySource, TellsALoneEscFromAltByTheTimeOut) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  pty.type("\033x");
  EXPECT_EQ(byte_key('x', {.alt = true}), source.next_key());

  // Nothing follows this Esc, so the time-out makes it the Esc key; the x after it is its own.
  pty.type("\033");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(byte_key(27), source.next_key());
  EXPECT_GE(std::chrono::steady_clock::now() - start, TerminalKeySource::k_esc_timeout);
  pty.type("x");
  EXPECT_EQ(byte_key('x'), source.next_key());
}

TEST(TerminalKeySource, KeyWaitingSeesQueuedKeysAndReadableBytes) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  EXPECT_FALSE(source.key_waiting());
  pty.type("pq");
  pty.wait_until_readable();
  EXPECT_TRUE(source.key_waiting());
  EXPECT_EQ(byte_key('p'), source.next_key());
  EXPECT_TRUE(source.key_waiting());  // q was read with p
  EXPECT_EQ(byte_key('q'), source.next_key());
  EXPECT_FALSE(source.key_waiting());
}

TEST(TerminalKeySource, DiscardDropsReadBytesPartialSequencesAndTheInputQueue) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  pty.type("abc");
  EXPECT_EQ(byte_key('a'), source.next_key());  // b and c are read, not yet returned
  pty.type("def");
  pty.wait_until_readable();
  source.discard_type_ahead();
  EXPECT_FALSE(source.key_waiting());
  pty.type("g");
  EXPECT_EQ(byte_key('g'), source.next_key());

  pty.type("\033[");
  pty.wait_until_readable();
  EXPECT_TRUE(source.key_waiting());
  source.discard_type_ahead();
  pty.type("A");
  EXPECT_EQ(byte_key('A'), source.next_key());
}

TEST(TerminalKeySource, EndsWhenTheOtherSideCloses) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  pty.type("k");
  EXPECT_EQ(byte_key('k'), source.next_key());
  pty.close_master();
  EXPECT_EQ(std::nullopt, source.next_key());
  EXPECT_FALSE(source.key_waiting());
  EXPECT_EQ(std::nullopt, source.next_key());
}

TEST(TerminalKeySource, EndsAfterTheKeysReadBeforeTheHangUp) {
  Pty pty;
  TerminalKeySource source(pty.slave);
  pty.type("\033");
  EXPECT_EQ(byte_key(27), source.next_key());  // waits out the time-out: nothing more comes
  pty.type("m\033");
  pty.wait_until_readable();
  EXPECT_EQ(byte_key('m'), source.next_key());
  pty.close_master();
  EXPECT_EQ(byte_key(27), source.next_key());
  EXPECT_EQ(std::nullopt, source.next_key());
}

void ignore_signal(int) {}

TEST(TerminalKeySource, CallsOnInterruptWhenASignalBreaksTheWaitAndWaitsOn) {
  struct sigaction ignoring {};
  ignoring.sa_handler = ignore_signal;
  sigemptyset(&ignoring.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(0, sigaction(SIGUSR1, &ignoring, &previous));

  Pty pty;
  std::atomic<int> interrupts{0};
  // The first interrupt types the key that ends the wait, so no sleep decides the outcome.
  TerminalKeySource source(pty.slave, [&] {
    if (interrupts++ == 0) pty.type("z");
  });
  const pthread_t reader = pthread_self();
  std::thread signaller([&] {
    // Signals until the callback has run; past the deadline it ends the wait itself, so a
    // missing callback fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (interrupts == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        pty.type("y");
        break;
      }
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(5ms);
    }
  });
  EXPECT_EQ(byte_key('z'), source.next_key());
  signaller.join();
  EXPECT_LE(1, interrupts);
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
