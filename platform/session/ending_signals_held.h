#pragma once
#include <signal.h>

#include <initializer_list>

/// Holds back, while it lives, the signals that end a process from the keyboard or from the
/// system (SIGINT, SIGQUIT, SIGTERM, SIGHUP): one that comes meanwhile takes effect when it
/// ends, so that the work it guards is never left half done. SIGBUS stays deliverable: a shared
/// file that shrinks raises it, and the file's guard must see it at once.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() noexcept {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};
