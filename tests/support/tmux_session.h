#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process_runner.h"

/// A private tmux server with one pane of a fixed size running a shell command, for tests that
/// use a program as a person does: keys in through send-keys, the screen out through
/// capture-pane. Waits poll the pane with a deadline; nothing sleeps a fixed time.
class TmuxSession {
 public:
  /// Whether tmux can be run at all.
  static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25)
      : socket_("cellmap-test-" + std::to_string(getpid()) + "-" + std::to_string(++sessions())),
        config_("/tmp/" + socket_ + ".conf") {
    // Set before the session exists, so that the pane has its size and terminal from the start.
    std::ofstream(config_) << "set -g status off\nset -g remain-on-exit on\n"
                              "set -g default-terminal screen\n";
    run("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
        " -e LANG=C.UTF-8 " + quoted(command));
  }
  ~TmuxSession() {
    run("kill-server");
    std::remove(config_.c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// Runs `tmux ARGS` on this session's server; returns what it printed.
  std::string run(const std::string& args) const {
    // A deadline, so that a wait-for that nobody answers fails the test instead of hanging it.
    return command_output("timeout 20 tmux -L " + socket_ + " -f " + config_ + " " + args + " 2>&1");
  }

  /// Sends key names (tmux's names: Enter, Home, C-c, ...), each in a call of its own so that
  /// no two arrive in one write.
  void keys(const std::vector<std::string>& names) const {
    for (const auto& name : names) run("send-keys -t t " + name);
  }
  /// Sends text literally.
  void type(const std::string& text) const { run("send-keys -t t -l " + quoted(text)); }

  /// The visible rows, without trailing blanks.
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::string text = screen();
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(without_trailing_blanks(text.substr(start, end - start)));
    return lines;
  }
  /// Row r of the screen, from 1.
  std::string row(int r) const {
    auto all = rows();
    return r >= 1 && r <= static_cast<int>(all.size()) ? all[static_cast<std::size_t>(r - 1)] : "";
  }
  /// The whole visible screen as tmux prints it.
  std::string screen() const { return run("capture-pane -p -t t"); }
  /// "COLUMN,ROW VISIBLE", both from 1, VISIBLE 1 or 0.
  std::string cursor() const {
    int x = 0, y = 0, flag = 0;
    std::sscanf(run("display -p -t t '#{cursor_x} #{cursor_y} #{cursor_flag}'").c_str(), "%d %d %d", &x, &y, &flag);
    return std::to_string(x + 1) + "," + std::to_string(y + 1) + " " + std::to_string(flag);
  }
  /// The pane's process id.
  int pid() const { return std::atoi(run("display -p -t t '#{pane_pid}'").c_str()); }

  /// Waits until the screen holds the text; returns whether it came before the deadline.
  bool wait_for(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const {
    return poll_until([&] { return screen().find(text) != std::string::npos; }, deadline);
  }
  static std::string without_trailing_blanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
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
  static int& sessions() {
    static int count = 0;
    return count;
  }

  std::string socket_;
  std::string config_;
};
