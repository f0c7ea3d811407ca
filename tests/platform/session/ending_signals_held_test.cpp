/*
 * Raises each ending signal in a forked child while an EndingSignalsHeld exists. The child must
 * live long enough to report through a pipe, then die of that same signal when the hold's scope
 * closes.
 */
#include "platform/session/ending_signals_held.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(EndingSignalsHeld, AnEndingSignalTakesEffectWhenTheHoldEnds) {
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    int report[2];
    ASSERT_EQ(0, pipe(report));
    const pid_t pid = fork();
    if (pid == 0) {
      // If the signal were inherited as ignored, it would be dropped and never end the child.
      signal(signal_number, SIG_DFL);
      const rlimit no_core{0, 0};  // SIGQUIT would leave one
      setrlimit(RLIMIT_CORE, &no_core);
      {
        const EndingSignalsHeld held;
        raise(signal_number);
        sigset_t blocked;
        sigprocmask(SIG_BLOCK, nullptr, &blocked);
        // Still here, and a shrinking file's SIGBUS would still come through.
        const char alive = sigismember(&blocked, SIGBUS) ? 'B' : 'A';
        (void)!write(report[1], &alive, 1);
      }
      // Reached only if the signal was lost; the normal exit then fails the WIFSIGNALED check.
      _exit(0);
    }
    // Without this, a child that died before writing would leave the read below waiting forever.
    close(report[1]);
    char alive = 0;
    EXPECT_EQ(1, read(report[0], &alive, 1));
    close(report[0]);
    EXPECT_EQ('A', alive);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
  }
}

}  // namespace
