#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

/// In a child just forked, with its standard handles in place: sets the extra environment, runs
/// `in_child` if given, and starts the program. Never returns.
[[noreturn]] inline void start_program(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       const std::function<void()>& in_child = {}) {
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  if (in_child) in_child();
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

/// What a finished process left: its standard output and error, and how it ended.
struct ProcessResult {
  std::string out;
  std::string err;
  int exit_status = -1;  ///< the exit status, or 128 + the signal that ended it
};

/// A started program whose standard input, output and error are pipes that the test holds.
/// Destroying it before finish() kills the program.
class Process {
 public:
  /// Starts the program with extra environment; `in_child` runs in the child with the pipes in
  /// place, just before the program is started (to close a handle or set a limit, say).
  explicit Process(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& environment = {},
                   const std::function<void()>& in_child = {}) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      start_program(argv, environment, in_child);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    signal(SIGPIPE, SIG_IGN);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      finish();
    }
  }

  pid_t pid() const { return pid_; }
  /// Writes `text` to the program's standard input, which stays open.
  void send(const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t n = write(input_, text.data() + sent, text.size() - sent);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  /// The read end of the program's standard output.
  int output() const { return output_; }

  /// Sends `input`, then closes the program's standard input, reads its standard output and
  /// error until both end, and waits for it.
  ProcessResult finish(const std::string& input = "") {
    ProcessResult result;
    fcntl(input_, F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    bool in_open = !input.empty(), out_open = true, err_open = true;
    if (!in_open) close(input_);
    while (out_open || err_open) {
      std::vector<pollfd> fds;
      if (out_open) fds.push_back({output_, POLLIN, 0});
      if (err_open) fds.push_back({error_, POLLIN, 0});
      if (in_open) fds.push_back({input_, POLLOUT, 0});
      poll(fds.data(), fds.size(), 1000);
      for (const pollfd& p : fds) {
        if (!p.revents) continue;
        if (p.fd == input_) {
          ssize_t n = write(input_, input.data() + sent, input.size() - sent);
          if (n > 0) sent += static_cast<std::size_t>(n);
          if (n < 0 || sent == input.size()) {
            close(input_);
            in_open = false;
          }
          continue;
        }
        char buffer[65536];
        ssize_t n = read(p.fd, buffer, sizeof buffer);
        std::string& sink = p.fd == output_ ? result.out : result.err;
        if (n > 0) {
          sink.append(buffer, static_cast<std::size_t>(n));
        } else {
          close(p.fd);
          (p.fd == output_ ? out_open : err_open) = false;
        }
      }
    }
    if (in_open) close(input_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int error_ = -1;
};

/// Runs a program with the given standard input bytes and extra environment, both standard
/// output and standard error piped, and waits for it; `in_child` as for Process.
inline ProcessResult run_process(const std::vector<std::string>& argv, const std::string& input,
                                 const std::map<std::string, std::string>& environment = {},
                                 const std::function<void()>& in_child = {}) {
  return Process(argv, environment, in_child).finish(input);
}

/// How a program whose standard input and output were files ended, and the most memory it held.
struct FileRunResult {
  int exit_status = -1;  ///< the exit status, or 128 + the signal that ended it
  long peak_kib = 0;     ///< the peak resident size
};

/// Runs a program with standard input read from `in_path`, standard output written to
/// `out_path` (created or emptied) and extra environment, and waits for it. Standard error is
/// the caller's.
inline FileRunResult run_with_files(const std::vector<std::string>& argv, const std::filesystem::path& in_path,
                                    const std::filesystem::path& out_path,
                                    const std::map<std::string, std::string>& environment = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    close(in);
    close(out);
    start_program(argv, environment);
  }
  int status = 0;
  rusage usage{};
  FileRunResult result;
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peak_kib = usage.ru_maxrss;
  return result;
}

/// What a shell command prints on its standard output.
inline std::string command_output(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

/// Polls `condition` until it holds or `limit` (ten seconds unless told) has passed; returns
/// whether it held.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

/// The state letter of a process from /proc (S sleeping, Z ended, ...), or 0 when it is gone.
inline char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t name_end = stat.rfind(") ");
  return name_end == std::string::npos ? 0 : stat[name_end + 2];
}

/// Whether the process sleeps in poll(): it waits for a descriptor.
inline bool sleeps_in_poll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string wchan;
  in >> wchan;
  return process_state(pid) == 'S' && wchan.find("poll") != std::string::npos;
}

/// Whether the process has ended: it is gone, or a zombie that nothing has reaped yet.
inline bool has_ended(pid_t pid) {
  const char state = process_state(pid);
  return state == 0 || state == 'Z';
}

/// Waits until the process has ended; returns whether it did within ten seconds.
inline bool process_ends(pid_t pid) {
  return eventually([pid] { return has_ended(pid); });
}

/// The process ids a shell wrote to a file, one a line, once `count` of them are there.
inline std::vector<pid_t> pids_written(const std::filesystem::path& file, std::size_t count) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::vector<pid_t> pids;
    const std::string text = read_file(file);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      pids.push_back(static_cast<pid_t>(std::stol(text.substr(start, end - start))));
    if (pids.size() >= count || std::chrono::steady_clock::now() >= until) return pids;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
