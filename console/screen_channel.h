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
  /// Without a stream the channel writes to the screen.
  ScreenChannel(TextScreen& screen, FdWriter* stream) noexcept : screen_(screen), stream_(stream) {}

  int column() const override { return stream_ ? stream_column_ : screen_.column(); }
  int width() const override { return 80; }
  void put_char(std::uint8_t c, const CallSite&) override {
    if (stream_) {
      stream_->put(c);
      ++stream_column_;
    } else {
      screen_.put_char(c);
    }
  }
  void put_text(std::string_view text, const CallSite&) override {
    if (stream_) {
      stream_->write(text);
      stream_column_ = static_cast<std::uint8_t>(stream_column_ + text.size());
    } else {
      screen_.put_text(text);
    }
  }
  void end_line(const CallSite&) override {
    if (stream_) {
      stream_->write("\r\n");
      stream_column_ = 0;
    } else {
      screen_.end_line();
    }
  }

  /// The bell: the byte 7 on standard output, not counted in the stream's column.
  void bell() {
    if (stream_)
      stream_->put(7);
    else
      screen_.bell();
  }
  /// Shows now all that was written: the stream is flushed, the screen presented, however
  /// recently a frame was drawn.
  void before_wait() override {
    if (stream_) stream_->flush();
    screen_.present();
  }
  /// Whether the bytes go to a stream rather than the screen.
  bool is_stream() const noexcept { return stream_ != nullptr; }
  /// The stream, or nothing when the bytes go to the screen.
  FdWriter* stream() const noexcept { return stream_; }

 private:
  TextScreen& screen_;
  FdWriter* stream_;
  std::uint8_t stream_column_ = 0;
};
