#pragma once
#include <signal.h>

#include <array>
#include <cstdint>

class FdWriter;
class TerminalDisplay;
class TerminalMode;

/// The signal settings of a run, from construction to destruction; one instance at a time.
/// - SIGINT and SIGPIPE are ignored (the break key acts through line entry; a dead spooler
///   gives EPIPE).
/// - SIGTERM and SIGHUP write the attached display's finish bytes, put the attached
///   keyboard's saved settings back, write out the attached stream (standard output), run the
///   attached last action (the printer's close) and end the process with 128 + the signal
///   number.
/// - SIGTSTP puts the terminal back the same way, then stops the process; SIGCONT puts the
///   keyboard into raw mode again and asks the display for a full repaint; SIGWINCH asks for
///   a full repaint. These three handlers do not restart an interrupted call: a key wait
///   returns EINTR, so that its caller can call TerminalDisplay::repaint_if_signalled().
class RunSignals {
 public:
  /// Keeps an attach_...() in force while it lives; the attached object must outlive it.
  class Attachment {
   public:
    Attachment(Attachment&& other) noexcept;
    Attachment& operator=(Attachment&&) = delete;
    ~Attachment();

   private:
    friend class RunSignals;
    enum class Slot : std::uint8_t { none, display, keyboard, stream, last_action };
    explicit Attachment(Slot slot) noexcept : slot_(slot) {}
    Slot slot_;
  };

  /// What SIGTERM and SIGHUP do last before the process ends; it must be async-signal-safe.
  using LastAction = void (*)(void* context) noexcept;

  /// Sets the run's dispositions. Throws std::logic_error while another instance lives, and
  /// std::system_error when a disposition cannot be set.
  RunSignals();
  /// Puts back the dispositions found at construction.
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

  /// The display the handlers put back and repaint. Throws std::logic_error when one is
  /// attached already.
  [[nodiscard]] Attachment attach_display(TerminalDisplay& display);
  /// The keyboard whose saved settings the handlers put back and whose raw mode SIGCONT
  /// restores. Throws std::logic_error when one is attached already.
  [[nodiscard]] Attachment attach_keyboard(const TerminalMode& keyboard);
  /// The stream SIGTERM and SIGHUP write out before the last action, so that standard output
  /// holds at least what the printer got. Throws std::logic_error when one is attached already.
  [[nodiscard]] Attachment attach_stream(FdWriter& stream);
  /// The action SIGTERM and SIGHUP run after putting the terminal back (the printer's close,
  /// so that what it holds is written and a spooler sees the end of its input). Throws
  /// std::logic_error when one is attached already.
  [[nodiscard]] Attachment attach_last_action(LastAction action, void* context);

 private:
  static constexpr std::array<int, 7> k_signals = {SIGINT,  SIGPIPE, SIGTERM, SIGHUP,
                                                   SIGTSTP, SIGCONT, SIGWINCH};
  std::array<struct sigaction, k_signals.size()> previous_{};
};
