#include "platform/printer/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// How often a wait for the child looks whether it has ended.
constexpr std::chrono::milliseconds k_wait_step{10};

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

ChildProcess ChildProcess::start_shell(const std::string& command, int input) {
  SpawnSetup setup;
  // This process ignores SIGINT and SIGPIPE and may hold signals back for a moment; the
  // command must get the signals a command run from a shell gets.
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_adddup2(&setup.actions, input, STDIN_FILENO);
  // This process's standard output is the screen: a spooler's chatter must not get into it.
  posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDOUT_FILENO);

  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {shell, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  if (int error = posix_spawn(&pid, shell, &setup.actions, &setup.attributes, argv, environ); error != 0)
    throw std::system_error(error, std::generic_category(), "cannot start /bin/sh");
  return ChildProcess(pid);
}

ChildProcess::~ChildProcess() { end(); }

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds limit) noexcept {
  if (pid_.load() < 0) return -1;
  if (!ended_within(limit)) return std::nullopt;
  return reap();
}

int ChildProcess::end() noexcept {
  const pid_t group = pid_.load();
  if (group < 0) return -1;
  ::kill(-group, SIGTERM);
  ::kill(-group, SIGCONT);
  ended_within(k_end_grace);
  // What ignored SIGTERM, the child itself or what it started. The child is not reaped yet,
  // so the group's number still names this group.
  ::kill(-group, SIGKILL);
  return reap();
}

bool ChildProcess::ended_within(std::chrono::milliseconds limit) const noexcept {
  const pid_t pid = pid_.load();
  const auto deadline = Clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT: the child is looked at, not reaped.
    const int result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (result != 0 && errno == EINTR) continue;
    // Ended, or not a child that can be waited for (SIGCHLD ignored: it was reaped for us).
    if (result != 0 || info.si_pid != 0) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto pause = std::min<Clock::duration>(k_wait_step, deadline - now);
    ::poll(nullptr, 0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(pause).count()));
  }
}

int ChildProcess::reap() noexcept {
  const pid_t pid = pid_.exchange(-1);
  if (pid < 0) return -1;
  int status = 0;
  pid_t done;
  do done = ::waitpid(pid, &status, 0);
  while (done < 0 && errno == EINTR);
  return done < 0 ? -1 : status;
}
