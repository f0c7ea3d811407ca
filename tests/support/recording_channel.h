#pragma once
#include <string>

#include "console/output_channel.h"

/// An output channel that records what it is given: bytes as they are, each line end as "\n".
/// It is 80 columns wide; its column counts the bytes since the last line end; it never wraps.
class RecordingChannel : public OutputChannel {
 public:
  int column() const override { return column_; }
  int width() const override { return 80; }
  void put_char(std::uint8_t c, const CallSite&) override {
    text += static_cast<char>(c);
    ++column_;
  }
  void end_line(const CallSite&) override {
    text += '\n';
    column_ = 0;
  }
  /// Puts the column where a test needs it, as if that many bytes had been written.
  void set_column(int column) { column_ = column; }

  std::string text;

 private:
  int column_ = 0;
};
