#pragma once
#include <signal.h>

/// Holds back every signal while it lives, so that a signal handler never sees a write half
/// done: it finds the bytes either written and counted, or not written.
class SignalsHeld {
 public:
  SignalsHeld() noexcept {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  /// The signal mask from before: the one to wait with (ppoll) while signals are held.
  const sigset_t& before() const noexcept { return before_; }

 private:
  sigset_t before_;
};
