#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

/// A child process that leads a process group of its own, so that whatever the shell starts
/// under it can be ended with it. It is always reaped: by wait_for() or end(), or else it is
/// ended when the object is destroyed.
class ChildProcess {
 public:
  /// How long end() lets the process group act on SIGTERM before it sends SIGKILL.
  static constexpr std::chrono::milliseconds k_end_grace{1000};

  /// Starts `/bin/sh -c command` in a new process group, with `input` as its standard input,
  /// this process's standard error as its standard output and error, every signal at its
  /// default action and none blocked. Throws std::system_error when the shell cannot be
  /// started.
  static ChildProcess start_shell(const std::string& command, int input);

  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_.exchange(-1)) {}
  ChildProcess& operator=(ChildProcess&&) = delete;
  /// end(), unless the child was reaped before.
  ~ChildProcess();

  /// Waits at most `limit` for the child to end by itself and reaps it. Returns its wait
  /// status, -1 when it was reaped before or cannot be waited for, or nothing while it runs.
  std::optional<int> wait_for(std::chrono::milliseconds limit) noexcept;
  /// Ends the child's process group: SIGTERM (and SIGCONT, for a stopped one), SIGKILL to
  /// whatever is left once the child has ended or the grace has passed, then reaps the child.
  /// Returns its wait status, or -1 when it was reaped before. Async-signal-safe.
  int end() noexcept;

 private:
  explicit ChildProcess(pid_t pid) noexcept : pid_(pid) {}
  /// Whether the child ends within `limit`; it is left to be reaped, so that its process
  /// group's number cannot be taken by another process yet.
  bool ended_within(std::chrono::milliseconds limit) const noexcept;
  /// Reaps the child, waiting for it; returns its wait status or -1.
  int reap() noexcept;

  // -1 from the moment the child is being reaped: a signal handler that sees the number may
  // still signal its process group.
  std::atomic<pid_t> pid_;
  static_assert(std::atomic<pid_t>::is_always_lock_free);
};
