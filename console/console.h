#pragma once
#include "console/output_channel.h"
#include "console/print_state.h"
#include "console/screen_channel.h"
#include "console/text_screen.h"
#include "platform/display.h"
#include "platform/fd_writer.h"

/// Everything the program's text goes through: the text screen, the screen's print channel
/// (the screen itself, or standard output when that is not the console), the printer and the
/// print statements over both.
class Console {
 public:
  struct Devices {
    bool stdin_is_console = false;
    bool stdout_is_console = false;
    FdWriter* stdout_stream = nullptr;  ///< standard output when it is not the console
    Display* display = nullptr;         ///< where the screen is shown, if anywhere
    OutputChannel* printer = nullptr;
  };

  explicit Console(const Devices& devices) noexcept
      : devices_(devices),
        screen_(devices.display),
        screen_channel_(screen_, devices.stdout_is_console ? nullptr : devices.stdout_stream),
        print_(screen_channel_, *devices.printer) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  TextScreen& screen() noexcept { return screen_; }
  ScreenChannel& screen_channel() noexcept { return screen_channel_; }
  PrintState& print() noexcept { return print_; }
  bool stdin_is_console() const noexcept { return devices_.stdin_is_console; }
  bool stdout_is_console() const noexcept { return devices_.stdout_is_console; }

 private:
  Devices devices_;
  TextScreen screen_;
  ScreenChannel screen_channel_;
  PrintState print_;
};
