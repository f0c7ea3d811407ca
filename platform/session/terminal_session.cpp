#include "platform/session/terminal_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/keys/stream_key_source.h"
#include "platform/keys/terminal_key_source.h"

namespace {

/// The terminal that shows the screen: standard output when it is one; else, when standard
/// input is one, the controlling terminal, opened into `controlling_terminal`, on which the
/// line entry is still typed. -1 when there is none.
int display_terminal(bool stdin_is_console, bool stdout_is_console, UniqueFd& controlling_terminal) {
  if (stdout_is_console) return STDOUT_FILENO;
  if (!stdin_is_console) return -1;
  controlling_terminal.reset(open("/dev/tty", O_WRONLY | O_CLOEXEC | O_NOCTTY));
  return controlling_terminal.get();
}

/// The capabilities of the terminal that shows the screen, from TERM; none without such a
/// terminal: a fully redirected run draws on none and needs no TERM.
std::optional<TerminalCapabilities> display_capabilities(int display_fd) {
  if (display_fd < 0) return std::nullopt;
  return load_terminal_capabilities(std::getenv("TERM"));
}

}  // namespace

TerminalSession::TerminalSession()
    : stdin_is_console_(isatty(STDIN_FILENO) == 1),
      stdout_is_console_(isatty(STDOUT_FILENO) == 1),
      display_fd_(display_terminal(stdin_is_console_, stdout_is_console_, controlling_terminal_)),
      display_capabilities_(display_capabilities(display_fd_)),
      stdout_stream_(STDOUT_FILENO),
      stdout_attached_(signals_.attach_stream(stdout_stream_)) {
  if (stdin_is_console_) {
    keyboard_.emplace(STDIN_FILENO);
    keyboard_attached_.emplace(signals_.attach_keyboard(*keyboard_));
    // A key wait cut short by SIGWINCH or SIGCONT repaints before it waits on.
    keys_ = std::make_unique<TerminalKeySource>(STDIN_FILENO, [this] {
      if (display_) display_->repaint_if_signalled();
    });
  } else {
    keys_ = std::make_unique<StreamKeySource>(STDIN_FILENO);
  }
}

TerminalSession::~TerminalSession() { finish(); }

Display* TerminalSession::show(const ScreenView& view) {
  if (display_fd_ < 0) return nullptr;
  display_.emplace(display_fd_, view, *display_capabilities_);
  display_attached_.emplace(signals_.attach_display(*display_));
  return &*display_;
}

RunSignals::Attachment TerminalSession::on_fatal_signal(RunSignals::LastAction action,
                                                       void* context) {
  return signals_.attach_last_action(action, context);
}

void TerminalSession::finish() {
  stdout_stream_.flush();
  display_attached_.reset();
  if (display_) display_->finish();
  keyboard_attached_.reset();
  keyboard_.reset();
}
