#pragma once
#include <sys/types.h>

#include <optional>
#include <string>

/// A child process that is waited for: by wait(), or else when the object is destroyed.
class ChildProcess {
 public:
  /// Starts `/bin/sh -c command` with `input` as its standard input and this process's
  /// standard error as its standard output and error, SIGPIPE and SIGXFSZ back at their
  /// defaults. Returns nothing when the shell cannot be started.
  static std::optional<ChildProcess> start_shell(const std::string& command, int input);

  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  /// Waits for the child to end and returns its wait status; -1 when it was waited for before
  /// or cannot be.
  int wait() noexcept;

 private:
  explicit ChildProcess(pid_t pid) noexcept : pid_(pid) {}
  pid_t pid_;
};
