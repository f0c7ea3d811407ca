#pragma once
#include <cstdint>
#include <string_view>

#include "console/output_channel.h"
#include "console/text_screen.h"
#include "platform/io/fd_writer.h"
#include "platform/printer/printer_device.h"

/// The screen side of print statements. When standard output is the console, the bytes go to
/// the text screen. Otherwise they go to standard output as a stream: bytes as they are, line
/// ends as CR LF, no wrap, and a column of its own that counts bytes since the last line end in
/// 8 bits. Before the printer holds the run up, all that was written is shown.
class ScreenChannel final : public OutputChannel, public PrinterWaitListener {
 public:
  /// `stream` is standard output, written to only when it is not the console.
  ScreenChannel(TextScreen& screen, FdWriter& stream, bool stdout_is_console) noexcept
      : screen_(screen), stream_(stream), stdout_is_console_(stdout_is_console) {}

  int column() const override { return stdout_is_console_ ? screen_.column() : stream_column_; }
  int width() const override { return 80; }
  void put_char(std::uint8_t c, const CallSite&) override {
    if (stdout_is_console_) {
      screen_.put_char(c);
    } else {
      stream_.put(c);
      ++stream_column_;
    }
  }
  void put_text(std::string_view text, const CallSite&) override {
    if (stdout_is_console_) {
      screen_.put_text(text);
    } else {
      stream_.write(text);
      stream_column_ = static_cast<std::uint8_t>(stream_column_ + text.size());
    }
  }
  void end_line(const CallSite&) override {
    if (stdout_is_console_) {
      screen_.end_line();
    } else {
      stream_.write("\r\n");
      stream_column_ = 0;
    }
  }

  /// The bell: the byte 7 on standard output, not counted in the stream's column.
  void bell() {
    if (stdout_is_console_)
      screen_.bell();
    else
      stream_.put(7);
  }
  /// Shows now all that was written: the stream is flushed, the screen presented, however
  /// recently a frame was drawn.
  void before_wait() override {
    if (!stdout_is_console_) stream_.flush();
    screen_.present();
  }
  /// Whether standard output is the console, as the run found it at its start: the bytes go to
  /// the screen, and otherwise to the stream.
  bool stdout_is_console() const noexcept { return stdout_is_console_; }
  /// Standard output as a stream; what is written to it matters only when it is not the
  /// console.
  FdWriter& stream() const noexcept { return stream_; }

 private:
  TextScreen& screen_;
  FdWriter& stream_;
  const bool stdout_is_console_;
  std::uint8_t stream_column_ = 0;
};
