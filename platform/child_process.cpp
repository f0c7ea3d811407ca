#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {
/// The attributes and file actions of one posix_spawn, released whatever happens.
class SpawnSetup {
 public:
  SpawnSetup() noexcept {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
};
}  // namespace

std::optional<ChildProcess> ChildProcess::start_shell(const std::string& command, int input) {
  SpawnSetup setup;
  // This process ignores SIGPIPE and SIGXFSZ; the command's own pipelines need them as usual.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  // This process's standard output is the screen: a spooler's chatter must not get into it.
  posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDOUT_FILENO);

  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {shell, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, shell, &setup.actions, &setup.attributes, argv, environ) != 0)
    return std::nullopt;
  return ChildProcess(pid);
}

ChildProcess::~ChildProcess() { wait(); }

int ChildProcess::wait() noexcept {
  if (pid_ < 0) return -1;
  int status = 0;
  pid_t done;
  do done = ::waitpid(pid_, &status, 0);
  while (done < 0 && errno == EINTR);
  pid_ = -1;
  return done < 0 ? -1 : status;
}
