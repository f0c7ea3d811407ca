#include "platform/command_printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/child_process.h"
#include "platform/timed_write.h"
#include "platform/unique_fd.h"

namespace {
class CommandPrinter final : public PrinterDevice {
 public:
  CommandPrinter(ChildProcess child, UniqueFd input, std::string command,
                 std::chrono::milliseconds timeout) noexcept
      : child_(std::move(child)), input_(std::move(input)), command_(std::move(command)),
        timeout_(timeout) {}

  SendOutcome send(std::span<const std::uint8_t> bytes) override {
    return send_outcome(write_with_timeout(input_.get(), bytes, timeout_));
  }

  std::string close() override {
    input_.reset();
    int status = child_.wait();
    std::string what = "printer command `" + command_ + "`";
    if (status < 0) return {};
    if (WIFEXITED(status)) {
      if (WEXITSTATUS(status) == 0) return {};
      return what + " exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return what + " was killed by signal " + std::to_string(WTERMSIG(status));
  }

  void close_from_signal_handler() noexcept override {
    // The command sees the end of its input and finishes by itself.
    input_.close();
  }

 private:
  // Declared before the pipe so that it is destroyed after it: the command has seen the end of
  // its input when it is waited for.
  ChildProcess child_;
  UniqueFd input_;
  std::string command_;
  std::chrono::milliseconds timeout_;
};
}  // namespace

std::unique_ptr<PrinterDevice> start_command_printer(const std::string& command,
                                                     std::chrono::milliseconds timeout) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  if (::fcntl(write_end.get(), F_SETFL, O_NONBLOCK) != 0) return nullptr;
  auto child = ChildProcess::start_shell(command, read_end.get());
  if (!child) return nullptr;
  return std::make_unique<CommandPrinter>(std::move(*child), std::move(write_end), command,
                                          timeout);
}
