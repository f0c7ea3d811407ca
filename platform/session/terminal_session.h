#pragma once
#include <memory>
#include <optional>

#include "platform/io/fd_writer.h"
#include "platform/io/unique_fd.h"
#include "platform/keys/key_source.h"
#include "platform/session/run_signals.h"
#include "platform/terminal/display.h"
#include "platform/terminal/screen_view.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_mode.h"

/// The platform side of a run, from construction to destruction: which standard handles are
/// the console (a terminal), the run's signal settings, raw mode on a keyboard, the keys, the stream that
/// takes a redirected standard output, and the display once there is a screen to show.
/// Destruction puts the terminal and the signal settings back as they were.
class TerminalSession {
 public:
  /// Takes the terminal that will show the screen (standard output when it is one, else the
  /// keyboard's terminal) and its capabilities from TERM. Throws TerminalUnusable when that
  /// terminal cannot be driven, before anything is written to it or its settings changed;
  /// std::system_error when the terminal cannot be set up.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// Whether standard input and standard output are terminals, taken once at construction.
  bool stdin_is_console() const noexcept { return stdin_is_console_; }
  bool stdout_is_console() const noexcept { return stdout_is_console_; }
  /// Standard output as a buffered stream, for when it is not the console; SIGTERM and SIGHUP
  /// write out what it holds.
  FdWriter& stdout_stream() noexcept { return stdout_stream_; }
  /// The keyboard, or the bytes of a redirected standard input.
  KeySource& keys() noexcept { return *keys_; }

  /// Mirrors the screen on the terminal taken at construction. Returns nothing when there is
  /// no terminal to show it on.
  Display* show(const ScreenView& view);
  /// What a fatal signal does last, after the terminal is put back: the printer's close. It is
  /// done while the attachment returned lives, which must not outlast the context.
  [[nodiscard]] RunSignals::Attachment on_fatal_signal(RunSignals::LastAction action, void* context);
  /// Puts the terminal back now; the session stays usable for standard error.
  void finish();

 private:
  const bool stdin_is_console_;
  const bool stdout_is_console_;
  UniqueFd controlling_terminal_;
  int display_fd_ = -1;  // the terminal that shows the screen, -1 for none
  std::optional<TerminalCapabilities> display_capabilities_;
  RunSignals signals_;
  std::optional<TerminalMode> keyboard_;
  std::optional<RunSignals::Attachment> keyboard_attached_;
  FdWriter stdout_stream_;
  RunSignals::Attachment stdout_attached_;
  std::unique_ptr<KeySource> keys_;
  std::optional<TerminalDisplay> display_;
  std::optional<RunSignals::Attachment> display_attached_;
};
