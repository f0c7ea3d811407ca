/*
 * Installs the signal handlers of a run and undoes them when it ends. A handler is given nothing
 * but the signal number, so the objects it works on sit in atomic globals, filled by the attach
 * methods and emptied when the returned Attachment dies; a null one is skipped. Handlers that end
 * or stop the process put the terminal back first, while the others restore raw mode or ask for a
 * repaint that is carried out later, outside the handler.
 */
#include "platform/session/run_signals.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "platform/io/fd_writer.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_mode.h"

namespace {

// The handlers' state: what they may touch, set by the main flow while they may run.
std::atomic<bool> g_instance{false};
std::atomic<TerminalDisplay*> g_display{nullptr};
std::atomic<const TerminalMode*> g_keyboard{nullptr};
std::atomic<FdWriter*> g_stream{nullptr};
std::atomic<RunSignals::LastAction> g_last_action{nullptr};
std::atomic<void*> g_last_action_context{nullptr};

// Goes on after a partial write or EINTR; any other error drops the rest, as a handler has no one
// to report to.
void write_fully(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0)
      bytes.remove_prefix(static_cast<std::size_t>(written));
    else if (written < 0 && errno != EINTR)
      return;
  }
}

void put_terminal_back() noexcept {
  if (const TerminalDisplay* display = g_display.load()) write_fully(display->fd(), display->finish_bytes());
  if (const TerminalMode* keyboard = g_keyboard.load())
    tcsetattr(keyboard->fd(), TCSANOW, &keyboard->saved());
}

void take_terminal_again() noexcept {
  if (const TerminalMode* keyboard = g_keyboard.load())
    tcsetattr(keyboard->fd(), TCSANOW, &keyboard->raw());
  if (TerminalDisplay* display = g_display.load()) display->request_repaint();
}

// The terminal comes first so that it is usable even if a later step takes long. _exit runs no
// destructors or atexit handlers, which need not be async-signal-safe; SIGTERM (15) gives status
// 143.
void on_fatal(int signal_number) {
  put_terminal_back();
  if (FdWriter* stream = g_stream.load()) stream->write_out_from_signal_handler();
  if (RunSignals::LastAction action = g_last_action.load()) action(g_last_action_context.load());
  ::_exit(128 + signal_number);
}

void set_handler(int signal_number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No SA_RESTART: a key wait must return so that its caller can repaint.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  // One handler at a time: a stop never cuts into the finish bytes of a SIGTERM.
  for (int other : {SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&action.sa_mask, other);
  if (sigaction(signal_number, &action, previous) != 0)
    throw std::system_error(errno, std::generic_category(), "sigaction");
}

void on_stop(int) {
  // The interrupted code may be about to read errno, which the calls below can change.
  const int saved_errno = errno;
  put_terminal_back();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  // raise needs the default action to stop the process; with this handler in place it would only
  // come back here.
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // SIGTSTP is blocked while its handler runs, so without this raise would leave it pending and
  // not stop here.
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  // Blocked again before the handler is put back, so that a new SIGTSTP waits until this one is
  // finished.
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // An orphaned process group is not stopped at all, and no SIGCONT comes.
  take_terminal_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  take_terminal_again();
  errno = saved_errno;
}

void on_resize(int) {
  if (TerminalDisplay* display = g_display.load()) display->request_repaint();
}

void (*handler_for(int signal_number))(int) {
  switch (signal_number) {
    case SIGTERM:
    case SIGHUP: return on_fatal;
    case SIGTSTP: return on_stop;
    case SIGCONT: return on_continue;
    case SIGWINCH: return on_resize;
    default: return SIG_IGN;
  }
}

}  // namespace

// Empties the source so that only one of the two clears the global on destruction.
RunSignals::Attachment::Attachment(Attachment&& other) noexcept : slot_(other.slot_) {
  other.slot_ = Slot::none;
}

RunSignals::Attachment::~Attachment() {
  if (slot_ == Slot::display) g_display.store(nullptr);
  if (slot_ == Slot::keyboard) g_keyboard.store(nullptr);
  if (slot_ == Slot::stream) g_stream.store(nullptr);
  if (slot_ == Slot::last_action) g_last_action.store(nullptr);
}

RunSignals::RunSignals() {
  if (g_instance.exchange(true)) throw std::logic_error("RunSignals: one instance at a time");
  // Counts the handlers set so far: if the fourth fails, set is 3 and the loop in the catch puts
  // back entries 2, 1 and 0.
  std::size_t set = 0;
  try {
    for (; set < k_signals.size(); ++set)
      set_handler(k_signals[set], handler_for(k_signals[set]), &previous_[set]);
  } catch (...) {
    while (set-- > 0) sigaction(k_signals[set], &previous_[set], nullptr);
    // A constructor that throws gets no destructor call, so the flag is cleared here or no later
    // instance could be made.
    g_instance.store(false);
    throw;
  }
}

RunSignals::~RunSignals() {
  for (std::size_t i = 0; i < k_signals.size(); ++i) sigaction(k_signals[i], &previous_[i], nullptr);
  g_instance.store(false);
}

RunSignals::Attachment RunSignals::attach_display(TerminalDisplay& display) {
  // The exchange stores the new pointer only over a null one, so a refused attach leaves the
  // display in force untouched.
  TerminalDisplay* expected = nullptr;
  if (!g_display.compare_exchange_strong(expected, &display))
    throw std::logic_error("RunSignals: a display is attached already");
  return Attachment(Attachment::Slot::display);
}

RunSignals::Attachment RunSignals::attach_keyboard(const TerminalMode& keyboard) {
  const TerminalMode* expected = nullptr;
  if (!g_keyboard.compare_exchange_strong(expected, &keyboard))
    throw std::logic_error("RunSignals: a keyboard is attached already");
  return Attachment(Attachment::Slot::keyboard);
}

RunSignals::Attachment RunSignals::attach_stream(FdWriter& stream) {
  FdWriter* expected = nullptr;
  if (!g_stream.compare_exchange_strong(expected, &stream))
    throw std::logic_error("RunSignals: a stream is attached already");
  return Attachment(Attachment::Slot::stream);
}

RunSignals::Attachment RunSignals::attach_last_action(LastAction action, void* context) {
  // Checked before the context is stored, or a refused call would pair the attached action with
  // the wrong context.
  if (g_last_action.load() != nullptr)
    throw std::logic_error("RunSignals: a last action is attached already");
  // The context first: a handler that sees the action sees its context.
  g_last_action_context.store(context);
  g_last_action.store(action);
  return Attachment(Attachment::Slot::last_action);
}
