// The workloads users feel, each timed as whole processes beside a reference run in the same
// sitting, alternately, so that the figure is a ratio that the machine's load leaves alone:
//   W1  the defaults on the built-in pc, both handles redirected, against `cellmap --version`
//   W2  the longest sweep (start 0, end 65535, interval 31), both dumps, output to a file,
//       against cat writing the same bytes to the same kind of file
//   W3  W2 inside an 80x25 tmux pane, against W2, and the bytes the terminal received
//   W4  W2 with the printout to a file, against W2
//   W5  the memory map of the built-in pc (--map), output to a file, against W2
//   memory: the peak resident size of W2
// A ratio is the median of the ratios of alternating pairs. Outputs are checked against stored
// checksums, so a speed-up cannot change a byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/process_runner.h"
#include "support/temp_folder.h"

namespace {

const std::string k_binary = CELLMAP_BINARY;
// Pairs per ratio: enough that a median stands still on a busy machine. The terminal runs are
// slow, and fewer.
constexpr int k_pairs = 15;
constexpr int k_terminal_pairs = 5;

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

/// Runs argv with standard input and output redirected to files; returns its time and peak RSS.
Run run(const std::vector<std::string>& argv, const std::string& in_path, const std::string& out_path,
        const std::map<std::string, std::string>& environment = {}) {
  const auto start = std::chrono::steady_clock::now();
  const FileRunResult ended = run_with_files(argv, in_path, out_path, environment);
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ended.peak_kib};
}

struct TerminalRun {
  double seconds = 0;
  long bytes = 0;
};

/// The longest sweep in an 80x25 tmux pane: the time from the last answer to the end of the
/// process, and the bytes the pane received over the whole run.
TerminalRun run_in_terminal(const std::string& folder, int round) {
  const std::string socket = "cellmap-bench-" + std::to_string(getpid()) + "-" + std::to_string(round);
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  const std::string received = folder + "/received-" + std::to_string(round);
  std::system((tmux + "new-session -d -s b -x 80 -y 25 -e LANG=C.UTF-8 '" + k_binary +
               "; tmux wait-for -S ended; sleep 30' \\; set -g status off \\; pipe-pane -o 'cat >> " + received + "'")
                  .c_str());
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (command_output(tmux + "capture-pane -p -t b").find("Beginning segment") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    usleep(10000);
  const char* answers[] = {"0", "65535", "31", "y", "y"};
  const char* prompts[] = {"Ending segment", "Segment Interval", "RAM areas", "ROM areas", "Printout"};
  for (int i = 0; i < 5; ++i) {
    std::system((tmux + "send-keys -t b -l " + answers[i] + " \\; send-keys -t b Enter").c_str());
    while (command_output(tmux + "capture-pane -p -t b").find(prompts[i]) == std::string::npos &&
           std::chrono::steady_clock::now() < until + std::chrono::seconds(10))
      usleep(5000);
  }
  std::system((tmux + "send-keys -t b -l n").c_str());
  auto start = std::chrono::steady_clock::now();
  std::system((tmux + "send-keys -t b Enter \\; wait-for ended").c_str());
  TerminalRun result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::system((tmux + "kill-server").c_str());
  struct stat info {};
  if (stat(received.c_str(), &info) == 0) result.bytes = info.st_size;
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/// A workload set beside its reference: the medians of each, and the median of the ratios of
/// the pairs, each pair run one right after the other.
struct Comparison {
  double workload = 0;
  double reference = 0;
  double ratio = 0;
};

Comparison compare(int pairs, const std::function<double()>& workload,
                   const std::function<double()>& reference) {
  std::vector<double> workloads, references, ratios;
  for (int i = 0; i < pairs; ++i) {
    workloads.push_back(workload());
    references.push_back(reference());
    ratios.push_back(workloads.back() / references.back());
  }
  return {median(workloads), median(references), median(ratios)};
}

/// FNV-1a over the file: enough to see that a change moved a byte.
std::string checksum(const std::string& path) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : read_file(path)) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

struct Table {
  void row(const std::string& workload, const std::string& figure, const std::string& reference,
           const std::string& ratio, const std::string& goal, bool met) {
    std::printf("%-4s %-22s %-22s %-8s %-18s %s\n", workload.c_str(), figure.c_str(),
                reference.c_str(), ratio.c_str(), goal.c_str(), met ? "met" : "NOT MET");
    all_met = all_met && met;
  }
  bool all_met = true;
};

std::string ms(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
  return text;
}

std::string times(double ratio) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string expected_path = argc > 1 ? argv[1] : "";
  const TempFolder temp_folder("cellmap-bench");
  const std::string folder = temp_folder.path().string();
  const std::string defaults = folder + "/defaults.in", longest = folder + "/longest.in",
                    longest_printed = folder + "/longest-printed.in";
  write_file(defaults, "\n\n\n\n\n\n");
  write_file(longest, "0\n65535\n31\ny\ny\nn\n");
  write_file(longest_printed, "0\n65535\n31\ny\ny\ny\n");
  const std::string out = folder + "/out", copy = folder + "/copy", paper = folder + "/paper";

  std::printf("Cellmap benchmarks on %ld cores (a ratio is the median of %d alternating pairs)\n",
              sysconf(_SC_NPROCESSORS_ONLN), k_pairs);
  std::printf("%-4s %-22s %-22s %-8s %-18s %s\n", "", "figure", "reference", "ratio", "goal", "");
  Table table;
  std::map<std::string, std::string> sums;
  const auto row = [&table](const char* name, const Comparison& c, const std::string& reference,
                            double goal) {
    char goal_text[32];
    std::snprintf(goal_text, sizeof goal_text, "<= %.1fx %s", goal, reference.c_str());
    table.row(name, ms(c.workload), reference + " " + ms(c.reference), times(c.ratio), goal_text,
              c.ratio <= goal);
  };
  const auto w2 = [&] { return run({k_binary}, longest, copy).seconds; };

  const Comparison w1 = compare(
      k_pairs, [&] { return run({k_binary}, defaults, out).seconds; },
      [&] { return run({k_binary, "--version"}, "/dev/null", copy).seconds; });
  sums["W1"] = checksum(out);
  row("W1", w1, "--version", 1.5);

  long peak = 0;
  const Comparison w2_cat = compare(
      k_pairs,
      [&] {
        const Run sweep = run({k_binary}, longest, out);
        peak = std::max(peak, sweep.peak_kib);
        return sweep.seconds;
      },
      [&] { return run({"/bin/cat", out}, "/dev/null", copy).seconds; });
  sums["W2"] = checksum(out);
  row("W2", w2_cat, "cat", 2.0);

  std::vector<double> w3_bytes;
  const Comparison w3 = compare(
      k_terminal_pairs,
      [&] {
        const TerminalRun terminal = run_in_terminal(folder, static_cast<int>(w3_bytes.size()));
        w3_bytes.push_back(static_cast<double>(terminal.bytes));
        return terminal.seconds;
      },
      w2);
  row("W3", w3, "W2", 1.5);
  char sent[48];
  std::snprintf(sent, sizeof sent, "%.1f KB sent", median(w3_bytes) / 1000);
  table.row("W3", sent, "", "", "<= 115 KB", median(w3_bytes) <= 115000);

  const Comparison w4 = compare(
      k_pairs,
      [&] {
        unlink(paper.c_str());
        return run({k_binary}, longest_printed, out, {{"CELLMAP_LPT1", "file:" + paper}}).seconds;
      },
      w2);
  sums["W4 screen"] = checksum(out);
  sums["W4 paper"] = checksum(paper);
  row("W4", w4, "W2", 1.3);

  const std::string map = folder + "/map";
  const Comparison w5 = compare(
      k_pairs, [&] { return run({k_binary, "--map"}, "/dev/null", map).seconds; }, w2);
  sums["W5"] = checksum(map);
  row("W5", w5, "W2", 0.5);

  char peak_text[32];
  std::snprintf(peak_text, sizeof peak_text, "%.2f MiB", static_cast<double>(peak) / 1024.0);
  table.row("mem", peak_text, "", "", "<= 8 MiB", peak <= 8 * 1024);

  bool sums_match = true;
  std::string stored = expected_path.empty() ? "" : read_file(expected_path);
  std::printf("\noutput checksums%s\n", stored.empty() ? " (nothing stored to compare with)" : "");
  for (const auto& [name, sum] : sums) {
    std::string line = name + " " + sum;
    bool known = stored.empty() || stored.find(line + "\n") != std::string::npos;
    sums_match = sums_match && known;
    std::printf("  %s%s\n", line.c_str(), known ? "" : "  CHANGED");
  }
  return table.all_met && sums_match ? 0 : 1;
}
