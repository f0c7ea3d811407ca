#pragma once
#include <string>

#include "console/call_site.h"
#include "console/screen_channel.h"
#include "console/text_screen.h"
#include "platform/keys/key_source.h"

/// The keyboard line editor that takes every answer of the dialogue. The line is typed and
/// edited on the text screen right after a prompt, or read from a redirected standard input.
class LineEntry {
 public:
  /// `channel` is the screen's print channel: where the finished line goes when standard
  /// output is not the console, and where the bell sounds.
  LineEntry(TextScreen& screen, ScreenChannel& channel, KeySource& keys, bool stdin_is_console) noexcept
      : screen_(screen),
        channel_(channel),
        keys_(keys),
        shown_on_screen_(stdin_is_console || channel.stdout_is_console()) {}

  /// Reads one line of at most 255 bytes, ends it with a line end and returns it without one.
  /// Raises "Input past end of file" (62) at `site` when the keys end before Enter; the bytes
  /// read for the line are lost. Throws BreakKey on the break key, with the cursor behind the
  /// bytes typed so far and, when standard output is not the console, those bytes written to
  /// it.
  std::string read_line(CallSite site = SourceLocation::current());

 private:
  TextScreen& screen_;
  ScreenChannel& channel_;
  KeySource& keys_;
  // With neither handle the console, the line is not shown while it is read.
  bool shown_on_screen_;
};
