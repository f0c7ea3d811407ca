/*
 * Chooses the key source, output stream and display by which standard streams are terminals, and
 * ties them to the signal handling. The constructor sets up the input and a redirected output,
 * show() adds the display, and finish() flushes the output and then ends the display and the
 * keyboard; the destructor calls it too.
 */
#include "platform/console_session.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/stream_key_source.h"
#include "platform/terminal_key_source.h"

ConsoleSession::ConsoleSession()
    : stdin_is_terminal_(isatty(STDIN_FILENO) == 1) {
  if (stdin_is_terminal_) {
    keyboard_.emplace(STDIN_FILENO);
    keyboard_attached_.emplace(signals_.attach_keyboard(*keyboard_));
    // A key wait cut short by SIGWINCH or SIGCONT repaints before it waits on.
    keys_ = std::make_unique<TerminalKeySource>(STDIN_FILENO, [this] {
      // There is no display until show() has found a terminal to put it on.
      if (display_) display_->repaint_if_signalled();
    });
  } else {
    keys_ = std::make_unique<StreamKeySource>(STDIN_FILENO);
  }
  if (isatty(STDOUT_FILENO) != 1) {
    stdout_stream_.emplace(STDOUT_FILENO);
    stdout_attached_.emplace(signals_.attach_stream(*stdout_stream_));
  }
}

ConsoleSession::~ConsoleSession() { finish(); }

Display* ConsoleSession::show(const ScreenView& view) {
  int fd = -1;
  if (stdout_is_terminal()) {
    fd = STDOUT_FILENO;
  } else if (stdin_is_terminal_) {
    // Standard output is redirected: the line entry is still typed on the terminal.
    controlling_terminal_.reset(open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY));
    fd = controlling_terminal_.get();
  }
  // Neither stream is a terminal, or /dev/tty could not be opened.
  if (fd < 0) return nullptr;
  display_.emplace(fd, view);
  display_attached_.emplace(signals_.attach_display(*display_));
  return &*display_;
}

RunSignals::Attachment ConsoleSession::on_fatal_signal(RunSignals::LastAction action,
                                                      void* context) {
  return signals_.attach_last_action(action, context);
}

void ConsoleSession::finish() {
  if (stdout_stream_) stdout_stream_->flush();
  // Each attachment is dropped before the object it was made for is finished or destroyed.
  display_attached_.reset();
  if (display_) display_->finish();
  keyboard_attached_.reset();
  keyboard_.reset();
}
