/*
 * Reads keys from pipes, a temporary file and a directory through StreamKeySource, which turns
 * plain bytes into key events without decoding escape sequences. next_key() gives an empty
 * optional once the input ends or fails, and read_to_end() collects keys until then. The pipe
 * tests that read to the end must close the write end first, or the last read would block.
 */
#include "platform/keys/stream_key_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/unique_fd.h"
#include "support/key_event_printer.h"

namespace {

using Keys = std::vector<KeyEvent>;

KeyEvent typed(int byte) { return KeyEvent::of_literal(static_cast<std::uint8_t>(byte)); }
KeyEvent acting(int byte) { return KeyEvent::of_byte(static_cast<std::uint8_t>(byte)); }
const KeyEvent enter = acting(13);

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
  Pipe() {
    int fds[2];
    // A constructor cannot use ASSERT_EQ, which returns from the function on failure.
    EXPECT_EQ(0, pipe(fds));
    read_end = UniqueFd(fds[0]);
    write_end = UniqueFd(fds[1]);
  }
  void write(std::string_view bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
              ::write(write_end.get(), bytes.data(), bytes.size()));
  }
};

Keys read_to_end(StreamKeySource& source) {
  Keys keys;
  while (std::optional<KeyEvent> key = source.next_key()) keys.push_back(*key);
  return keys;
}

struct Case {
  std::string_view bytes;
  Keys keys;
};

// Line ends are the exception to one key per byte: LF and CR each give Enter, but CR LF gives one,
// so CR LF LF is two. A zero byte gives the literal 254, while the byte 254 itself gives the
// acting key. That case states its length because a plain literal would stop at the NUL.
TEST(StreamKeySource, GivesOneKeyPerByteFromAPipe) {
  const Case cases[] = {
      {"", {}},
      {"40960\r\n", {typed('4'), typed('0'), typed('9'), typed('6'), typed('0'), enter}},
      {"a\nb", {typed('a'), enter, typed('b')}},
      {"\r\n\n", {enter, enter}},
      {"\r\r\n", {enter, enter}},
      {"\n\r", {enter, enter}},
      {"\t\b\033\x03", {acting(9), acting(8), acting(27), acting(3)}},
      {std::string_view("\0\xfe", 2), {typed(254), acting(254)}},
      {"\x01\x07\x0c\x7f\x1a\xfd\xff ",
       {typed(1), typed(7), typed(12), typed(0x7f), typed(0x1a), typed(0xfd), typed(0xff),
        typed(' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    Pipe pipe;
    pipe.write(c.bytes);
    pipe.write_end.close();
    StreamKeySource source(pipe.read_end.get());
    EXPECT_EQ(c.keys, read_to_end(source));
  }
}

// Enter is given as soon as the CR is read, without waiting for an LF. The source must remember
// the CR, so that an LF arriving in a later read is dropped.
TEST(StreamKeySource, DropsTheLineFeedAfterACarriageReturnReadEarlier) {
  Pipe pipe;
  StreamKeySource source(pipe.read_end.get());
  pipe.write("a\r");
  EXPECT_EQ(typed('a'), source.next_key());
  EXPECT_EQ(enter, source.next_key());
  pipe.write("\nb");
  pipe.write_end.close();
  EXPECT_EQ((Keys{typed('b')}), read_to_end(source));
}

TEST(StreamKeySource, ReadsAFileLongerThanOneReadWithLineEndsAcrossReads) {
  // Every carriage return sits at an odd offset, so any even read size cuts a CR LF pair.
  std::string bytes = "x";
  for (int i = 0; i < 10000; ++i) bytes += "\r\n";
  std::FILE* file = std::tmpfile();
  ASSERT_NE(nullptr, file);
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
  // The source reads the descriptor, not the FILE, so the bytes must leave the stdio buffer and
  // the offset go back to the start.
  ASSERT_EQ(0, std::fflush(file));
  std::rewind(file);
  StreamKeySource source(fileno(file));

  Keys expected{typed('x')};
  // 10000 CR LF pairs must give 10000 Enters; a pair split between reads and counted twice would
  // make the list longer.
  expected.insert(expected.end(), 10000, enter);
  EXPECT_EQ(expected, read_to_end(source));
  std::fclose(file);
}

// key_waiting() is true even on an empty open pipe, and stays true after the last byte. It turns
// false only when next_key() has met the end, and later calls keep reporting the end.
TEST(StreamKeySource, KeyIsWaitingUntilTheEndHasBeenRead) {
  Pipe pipe;
  StreamKeySource source(pipe.read_end.get());
  EXPECT_TRUE(source.key_waiting());
  pipe.write("z");
  pipe.write_end.close();
  source.discard_type_ahead();  // nothing to discard in a pipe: the byte stays
  EXPECT_EQ(typed('z'), source.next_key());
  EXPECT_TRUE(source.key_waiting());
  EXPECT_EQ(std::nullopt, source.next_key());
  EXPECT_FALSE(source.key_waiting());
  EXPECT_EQ(std::nullopt, source.next_key());
}

TEST(StreamKeySource, AFailedReadEndsTheInput) {
  // A directory opens for reading but read() on it fails, which gives a read error without any
  // special device.
  UniqueFd directory(open(".", O_RDONLY | O_DIRECTORY));
  ASSERT_GE(directory.get(), 0);
  StreamKeySource source(directory.get());
  EXPECT_EQ(std::nullopt, source.next_key());
  EXPECT_FALSE(source.key_waiting());
}

}  // namespace
