#pragma once
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

/// A pseudo-terminal: the program under test writes to `slave` as to a terminal; the test
/// reads what it wrote from `master`.
class PtyPair {
 public:
  explicit PtyPair(int columns = 80, int rows = 25) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty failed");
    set_size(columns, rows);
  }
  ~PtyPair() {
    close_master();
    if (slave >= 0) ::close(slave);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  void set_size(int columns, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  void close_master() {
    if (master >= 0) ::close(master);
    master = -1;
  }

  /// Everything written so far: reads until nothing more comes for `idle`.
  std::string drain(std::chrono::milliseconds idle = std::chrono::milliseconds(100)) const {
    std::string bytes;
    while (read_some(bytes, idle)) {
    }
    return bytes;
  }
  /// Reads until what was read holds `marker` or `deadline` passes; returns what was read.
  std::string read_until(std::string_view marker, std::chrono::milliseconds deadline) const {
    std::string bytes;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (bytes.find(marker) == std::string::npos && std::chrono::steady_clock::now() < end)
      read_some(bytes, std::chrono::milliseconds(20));
    return bytes;
  }

  int master = -1;
  int slave = -1;

 private:
  bool read_some(std::string& bytes, std::chrono::milliseconds wait) const {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    bytes.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
};
