// A PC guest running in QEMU, surveyed as the README's virtual-PC section shows: the emulator
// keeps the guest's memory in a file shared with the host, and a machine file maps that file,
// the conventional memory both ways and the firmware areas read-only. The guest is paused while
// the survey runs and goes on afterwards. QEMU runs as this process's child, which it cannot
// outlive, and its guard ends it by its process id when the test ends, failed or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/unique_fd.h"
#include "support/process_runner.h"
#include "support/redirected_report.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const std::string k_binary = CELLMAP_BINARY;
const std::string k_qemu = "qemu-system-i386";
// Generous: the firmware is up within a second, but the machine may be busy with other tests.
constexpr auto k_deadline = 30s;

/// The path of `program` in one of PATH's folders; empty when none holds it.
std::filesystem::path on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

/// A PC guest run by QEMU in `folder`, with no disk: its 16 MiB of memory in guest.ram, shared
/// with the host, its monitor on the socket monitor.sock, QEMU's own output in qemu.log. The
/// guard ends QEMU (SIGTERM, then SIGKILL) and reaps it.
class QemuGuest {
 public:
  QemuGuest(const std::filesystem::path& qemu, const std::filesystem::path& folder)
      : memory_(folder / "guest.ram"), monitor_(folder / "monitor.sock"), log_(folder / "qemu.log") {
    const std::vector<std::string> argv = {
        qemu.string(), "-machine", "pc,memory-backend=pcram", "-m", "16M",
        "-object", "memory-backend-file,id=pcram,size=16M,mem-path=" + memory_.string() + ",share=on",
        "-display", "none", "-monitor", "unix:" + monitor_.string() + ",server,nowait",
        "-serial", "none", "-parallel", "none", "-net", "none"};
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int log = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int nothing = ::open("/dev/null", O_RDONLY);
      if (log < 0 || nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0)
        _exit(127);
      // Ended with the test process, however that ends.
      if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) _exit(127);
      start_program(argv, {});
    }
  }
  QemuGuest(const QemuGuest&) = delete;
  QemuGuest& operator=(const QemuGuest&) = delete;
  ~QemuGuest() {
    if (pid_ <= 0 || !running()) return;
    ::kill(pid_, SIGTERM);
    if (!eventually([this] { return !running(); })) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  /// Whether QEMU still runs; once it has ended it is reaped.
  bool running() {
    if (pid_ <= 0 || ended_) return false;
    int status = 0;
    ended_ = ::waitpid(pid_, &status, WNOHANG) == pid_;
    return !ended_;
  }

  const std::filesystem::path& memory() const { return memory_; }
  /// What QEMU wrote, for a failure's message.
  std::string log() const { return "qemu.log: " + read_file(log_); }

  /// The 16 bytes of the guest's memory file from `address`; fewer while the file is shorter.
  std::string paragraph(std::uint32_t address) const {
    std::ifstream in(memory_, std::ios::binary);
    std::string bytes(16, '\0');
    in.seekg(address);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  }

  /// Sends `commands` to the monitor and reads its replies until they hold `wanted` or the
  /// deadline passes; returns what it read (or why it could not), escape sequences and all.
  std::string ask_monitor(const std::string& commands, const std::string& wanted) const {
    const UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, monitor_.c_str(), sizeof address.sun_path - 1);
    if (!socket || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return "cannot connect to " + monitor_.string() + ": " + std::strerror(errno);
    if (::write(socket.get(), commands.data(), commands.size()) != static_cast<ssize_t>(commands.size()))
      return "cannot send to the monitor: " + std::string(std::strerror(errno));
    std::string replies;
    const auto until = std::chrono::steady_clock::now() + k_deadline;
    while (replies.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd ready{socket.get(), POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(socket.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      replies.append(buffer, static_cast<std::size_t>(got));
    }
    return replies;
  }

 private:
  std::filesystem::path memory_;
  std::filesystem::path monitor_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

/// The first place where two files' bytes differ, for a message; "none" when they are the same.
std::string first_difference(const std::string& before, const std::string& after) {
  if (before == after) return "none";
  std::size_t at = 0;
  while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
  char text[64];
  std::snprintf(text, sizeof text, "at %zX (of %zX and %zX bytes)", at, before.size(), after.size());
  return text;
}

/// A dumped byte as the report shows it: upper-case hexadecimal, no leading zero, then a blank
/// for a one-digit byte, then the blank that dumped_bytes() puts after every byte.
std::string dumped(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%-2X", static_cast<unsigned char>(byte));
    text += std::string(digits) + ' ';
  }
  return text;
}

/// A guest started, its firmware up and the guest paused, with the machine file of the
/// README's virtual-PC section beside its memory file.
class RunningGuest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path qemu = on_path(k_qemu);
    ASSERT_FALSE(qemu.empty()) << k_qemu << " is not on PATH: install the package qemu-system-x86 "
                               << "(scripts/install-test-deps, which make test runs, installs it)";
    guest_.emplace(qemu, folder_.path());
    // The firmware has been copied to its place below 1 MiB once the reset jump is there.
    const auto firmware_up_or_ended = [this] {
      return guest_->paragraph(0xFFFF0).starts_with('\xEA') || !guest_->running();
    };
    ASSERT_TRUE(eventually(firmware_up_or_ended, k_deadline) && guest_->running())
        << "no reset jump at FFFF0 of the guest's memory; " << guest_->log();
    const std::string paused = guest_->ask_monitor("stop\ninfo status\n", "VM status: paused");
    ASSERT_NE(std::string::npos, paused.find("VM status: paused")) << paused << "\n" << guest_->log();
    std::ofstream(machine_) << "shared 00000-9FFFF file=guest.ram offset=0\n"
                               "ram    A0000-BFFFF\n"
                               "rom    C0000-FFFFF file=guest.ram offset=C0000\n";
    memory_when_paused_ = read_file(guest_->memory());
  }

  ProcessResult survey(const std::vector<std::string>& arguments, const std::string& answers) const {
    std::vector<std::string> argv = {k_binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_process(argv, answers, {{"CELLMAP_MACHINE", machine_.string()}});
  }

  /// Expects the guest's memory to hold exactly what it held when the guest was paused.
  void expect_memory_as_when_paused() const {
    EXPECT_EQ("none", first_difference(memory_when_paused_, read_file(guest_->memory())));
  }

  TempFolder folder_{"cellmap-qemu"};
  std::filesystem::path machine_ = folder_.path() / "guest.machine";
  std::optional<QemuGuest> guest_;
  std::string memory_when_paused_;
};

TEST_F(RunningGuest, TheSurveyShowsTheGuestsMemoryAndLeavesItAsItWas) {
  // The reset paragraph, through the read-only firmware range: the emulator's bytes exactly.
  const ProcessResult dump = survey({}, "&HFFFF\n&HFFFF\n16\ny\ny\nn\n");
  EXPECT_EQ(0, dump.exit_status) << dump.err;
  const std::string reset = memory_when_paused_.substr(0xFFFF0, 16);
  EXPECT_EQ(dumped(reset), dumped_bytes(dump.out));
  EXPECT_TRUE(reset.starts_with("\xEA\x5B\xE0\x00\xF0"s)) << dumped(reset);

  // The conventional memory and the video window are RAM; the firmware areas are ROM.
  const ProcessResult sweep = survey({}, "0\n65535\n\nn\nn\nn\n");
  EXPECT_EQ(0, sweep.exit_status) << sweep.err;
  EXPECT_EQ("0   :0   -C000:0", report_text(sweep.out));

  expect_memory_as_when_paused();
  const std::string running = guest_->ask_monitor("cont\ninfo status\n", "VM status: running");
  EXPECT_NE(std::string::npos, running.find("VM status: running")) << running;
}

TEST_F(RunningGuest, TheMapShowsRamUpToTheFirmwareAreas) {
  const ProcessResult map = survey({"--map"}, "");
  EXPECT_EQ(0, map.exit_status) << map.err;
  EXPECT_EQ("00000000-000bffff : RAM", map.out.substr(0, map.out.find_first_of("\r\n"))) << map.out;
  expect_memory_as_when_paused();
}

}  // namespace
