#pragma once
#include <termios.h>

/// Raw mode for the keyboard's terminal while it lives: no echo, no canonical input, no
/// signals from keys, no flow control, no CR translation, no literal-next; a read returns once
/// a byte is there. Output processing (OPOST) stays on, so a line feed from anyone else who
/// writes to the terminal (a spooler's message, the shell after a stop) still returns the
/// carriage; the renderer never depends on either.
class TerminalMode {
 public:
  /// Saves the terminal's settings on `fd` (not owned) and puts it into raw mode. Throws
  /// std::system_error when `fd` is not a terminal or its settings cannot be changed.
  explicit TerminalMode(int fd);
  /// Puts the saved settings back once the output written so far has gone out (TCSADRAIN).
  ~TerminalMode();
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  int fd() const noexcept { return fd_; }
  /// The settings found at construction.
  const termios& saved() const noexcept { return saved_; }
  /// The raw settings, for re-entering raw mode after a stop.
  const termios& raw() const noexcept { return raw_; }

 private:
  int fd_;
  termios saved_{};
  termios raw_{};
};
