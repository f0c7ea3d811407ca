#include "platform/printer/command_printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/io/unique_fd.h"
#include "platform/printer/child_process.h"
#include "platform/printer/printer_fault.h"
#include "platform/printer/timed_write.h"

namespace {
class CommandPrinter final : public PrinterDevice {
 public:
  CommandPrinter(ChildProcess child, UniqueFd input, std::string command,
                 std::chrono::milliseconds timeout, PrinterWaitListener& before_wait) noexcept
      : child_(std::move(child)), input_(std::move(input)), command_(std::move(command)),
        timeout_(timeout), before_wait_(before_wait) {}

  SendOutcome send(std::span<const std::uint8_t> bytes) override {
    SendOutcome outcome =
        send_outcome(write_with_timeout(input_.get(), bytes, timeout_, &before_wait_));
    if (outcome.failed && outcome.fault == PrinterFault::not_ready) stuck_ = true;
    return outcome;
  }

  CloseOutcome close() override {
    input_.reset();
    std::optional<int> ended = child_.wait_for(std::chrono::milliseconds(0));
    if (!ended) {
      before_wait_.before_wait();
      // A command that took no byte for a whole time-out has had its time already.
      if (!stuck_) ended = child_.wait_for(timeout_);
    }
    std::string what = "printer command `" + command_ + "`";
    if (!ended) {
      child_.end();
      return {what + " did not finish after the end of its input and was ended", PrinterFault::not_ready};
    }
    const int status = *ended;
    if (status < 0) return {};
    if (WIFEXITED(status)) {
      if (WEXITSTATUS(status) == 0) return {};
      return what + " exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return what + " was killed by signal " + std::to_string(WTERMSIG(status));
  }

  void close_from_signal_handler() noexcept override {
    input_.close();
    // This process is ending: the command, and whatever it started, must not outlive it.
    child_.end();
  }

 private:
  // Declared before the pipe so that it is destroyed after it: a command that is still running
  // then has seen the end of its input before it is ended.
  ChildProcess child_;
  UniqueFd input_;
  std::string command_;
  std::chrono::milliseconds timeout_;
  PrinterWaitListener& before_wait_;
  bool stuck_ = false;  ///< a send timed out
};
}  // namespace

std::unique_ptr<PrinterDevice> start_command_printer(const std::string& command,
                                                     std::chrono::milliseconds timeout,
                                                     PrinterWaitListener& before_wait) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  if (::fcntl(write_end.get(), F_SETFL, O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  ChildProcess child = ChildProcess::start_shell(command, read_end.get());
  return std::make_unique<CommandPrinter>(std::move(child), std::move(write_end), command, timeout,
                                          before_wait);
}
