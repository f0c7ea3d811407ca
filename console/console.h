#pragma once
#include "console/line_entry.h"
#include "console/print_state.h"
#include "console/printer_channel.h"
#include "console/run_end.h"
#include "console/screen_channel.h"
#include "console/text_screen.h"
#include "platform/io/fd_writer.h"
#include "platform/keys/key_source.h"
#include "platform/printer/printer_port.h"

/// Everything the program's text goes through: the text screen, the screen's print channel
/// (the screen itself, or standard output when that is not the console), the printer, the
/// print statements over both, line entry, and the end of the run.
class Console {
 public:
  /// What the run found at its start, and the devices behind the console; no pointer may be null.
  struct Devices {
    bool stdin_is_console = false;
    bool stdout_is_console = false;
    FdWriter* stdout_stream = nullptr;  ///< standard output, written to when it is not the console
    KeySource* keys = nullptr;
    PrinterPort* printer_port = nullptr;
  };

  explicit Console(const Devices& devices) noexcept
      : screen_(nullptr),
        screen_channel_(screen_, *devices.stdout_stream, devices.stdout_is_console),
        printer_(*devices.printer_port, screen_channel_),
        print_(screen_channel_, printer_),
        line_entry_(screen_, screen_channel_, *devices.keys, devices.stdin_is_console),
        run_end_({screen_, screen_channel_, printer_, *devices.keys, devices.stdin_is_console}) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  /// The screen, to be attached to its display once the display can see it.
  TextScreen& screen() noexcept { return screen_; }
  PrintState& print() noexcept { return print_; }
  PrinterChannel& printer() noexcept { return printer_; }
  LineEntry& line_entry() noexcept { return line_entry_; }
  RunEnd& run_end() noexcept { return run_end_; }

 private:
  TextScreen screen_;
  ScreenChannel screen_channel_;
  PrinterChannel printer_;
  PrintState print_;
  LineEntry line_entry_;
  RunEnd run_end_;
};
