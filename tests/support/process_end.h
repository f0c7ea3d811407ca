#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

/// Whether the process has ended: it is gone, or a zombie that nothing has reaped yet.
inline bool process_has_ended(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the name, which is in parentheses and may hold blanks.
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || stat.substr(name_end + 1, 3) == " Z ";
}

/// Waits until the process has ended; returns whether it did before the deadline.
inline bool process_ends(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!process_has_ended(pid) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return process_has_ended(pid);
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
