#pragma once
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal_renderer.h"

/// A detached tmux session of a fixed size on a private socket, running one shell command.
class TmuxSession {
 public:
  /// Whether tmux can be run at all.
  static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

  TmuxSession(TerminalSize size, const std::string& command)
      : socket_("cellmap-test-" + std::to_string(getpid())),
        config_("/tmp/" + socket_ + ".conf") {
    // Set before the session exists, so that the pane has its size from the start.
    std::ofstream(config_) << "set -g status off\nset -g remain-on-exit on\n"
                              "set -g default-terminal screen\n";
    run("new-session -d -s t -x " + std::to_string(size.columns) + " -y " +
        std::to_string(size.rows) + " -e LANG=C.UTF-8 " + quoted(command));
  }
  ~TmuxSession() {
    run("kill-server");
    std::remove(config_.c_str());
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// Runs `tmux ARGS` on this session's server; returns what it printed.
  std::string run(const std::string& args) const {
    std::string output;
    // A deadline, so that a wait-for that nobody answers fails the test instead of hanging it.
    if (FILE* pipe = popen(("timeout 20 tmux -L " + socket_ + " -f " + config_ + " " + args + " 2>&1").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
      pclose(pipe);
    }
    return output;
  }
  /// The visible rows, without trailing blanks (tmux keeps those only where they were written).
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::string text = run("capture-pane -p");
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(without_trailing_blanks(text.substr(start, end - start)));
    return lines;
  }
  static std::string without_trailing_blanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  /// "COLUMN,ROW VISIBLE", both from 1, VISIBLE 1 or 0.
  std::string cursor() const {
    int x = 0, y = 0, flag = 0;
    std::sscanf(run("display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'").c_str(), "%d %d %d", &x, &y, &flag);
    return std::to_string(x + 1) + "," + std::to_string(y + 1) + " " + std::to_string(flag);
  }
  static std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

 private:
  std::string socket_;
  std::string config_;
};
