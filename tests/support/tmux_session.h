#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

/// A private tmux server with one 80x25 pane running a command, for tests that use the program
/// as a person does: keys in through send-keys, the screen out through capture-pane.
class TmuxSession {
 public:
  /// Starts `command` (a shell command line) in a detached session of the given size.
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25)
      : socket_("cellmap-test-" + std::to_string(getpid_value()) + "-" + std::to_string(++counter())) {
    tmux("-f /dev/null new-session -d -s t -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " -e LANG=C.UTF-8 -e TERM=tmux-256color " + quote(command) +
         " \\; set -g remain-on-exit on \\; set -g status off");
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  ~TmuxSession() { tmux("kill-server"); }

  /// Sends key names (tmux's names: Enter, Home, C-c, ...) each in a call of its own.
  void keys(const std::vector<std::string>& names) {
    for (const auto& name : names) tmux("send-keys -t t " + name);
  }
  /// Sends text literally.
  void type(const std::string& text) { tmux("send-keys -t t -l " + quote(text)); }

  /// The visible screen, one line per row, trailing blanks removed by tmux.
  std::string screen() { return output("capture-pane -p -t t"); }
  /// One row of the screen, 1-based.
  std::string row(int r) {
    std::string all = screen();
    std::size_t start = 0;
    for (int i = 1; i < r && start != std::string::npos; ++i) {
      start = all.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start >= all.size()) return "";
    return all.substr(start, all.find('\n', start) - start);
  }
  /// "x,y visible dead status" of the pane.
  std::string state() {
    return output("display -p -t t '#{cursor_x},#{cursor_y} #{cursor_flag} #{pane_dead} #{pane_dead_status}'");
  }

  /// Waits until the screen holds the text; returns whether it came before the deadline.
  bool wait_for(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return poll_until([&] { return screen().find(text) != std::string::npos; }, deadline);
  }
  /// Waits until the command has ended; returns its exit status, or -1 at the deadline.
  int wait_for_exit(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    int status = -1;
    poll_until(
        [&] {
          std::string dead = output("display -p -t t '#{pane_dead} #{pane_dead_status}'");
          if (dead.rfind("1 ", 0) != 0) return false;
          status = std::atoi(dead.c_str() + 2);
          return true;
        },
        deadline);
    return status;
  }
  /// The pane's process id.
  int pid() { return std::atoi(output("display -p -t t '#{pane_pid}'").c_str()); }

  static std::string quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

 private:
  template <class Condition>
  static bool poll_until(Condition condition, std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
  }
  static int getpid_value();
  static int& counter() {
    static int count = 0;
    return count;
  }
  void tmux(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && arguments != "kill-server") {
      std::fprintf(stderr, "tmux failed: %s\n", command.c_str());
    }
  }
  std::string output(const std::string& arguments) {
    std::string command = "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  }

  std::string socket_;
};

#include <unistd.h>
inline int TmuxSession::getpid_value() { return static_cast<int>(::getpid()); }
