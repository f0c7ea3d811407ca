/*
 * Turns the printer setting and its time-out into a port that opens its device on demand.
 * make_lpt1_port checks both texts and opens nothing; the port it returns keeps them, and its
 * open() picks the way by prefix: a command, a file that may be created, or a path that must
 * exist. For paths, fstat decides between the file printer and the stream printer. A runtime error
 * while opening becomes text in the outcome, and send_problem words later failures with the same
 * binding.
 */
#include "platform/printer/lpt1_binding.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/io/unique_fd.h"
#include "platform/printer/command_printer.h"
#include "platform/printer/file_printer.h"
#include "platform/printer/stream_printer.h"

namespace {
constexpr std::string_view k_default_binding = "/dev/lp0";
constexpr std::chrono::milliseconds k_default_timeout = std::chrono::seconds(30);
// Longer than any run: a time-out beyond it means waiting without end.
constexpr std::int64_t k_longest_timeout_seconds = 1'000'000'000;
constexpr std::string_view k_file_prefix = "file:";
constexpr std::string_view k_command_prefix = "|";

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

/// Whole milliseconds, a fraction of one rounded up so that no time-out but 0 becomes 0.
std::chrono::milliseconds parse_timeout(std::string_view text, std::string_view setting_name) {
  // Without a point, find gives npos: whole is then the full text and fraction is empty. A second
  // point stays in fraction and fails the digit test, so 1.2.3 is refused, while `.5` and `5.`
  // pass.
  auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  bool decimal = !(whole.empty() && fraction.empty()) &&
                 std::all_of(whole.begin(), whole.end(), is_digit) &&
                 std::all_of(fraction.begin(), fraction.end(), is_digit);
  if (!decimal)
    throw std::invalid_argument(std::string(setting_name) + " must be a decimal number of seconds, "
                                "such as 30 or 0.5, not `" + std::string(text) + "`");
  std::int64_t seconds = 0;
  // Capping after each digit keeps the product at about 10^10 at most, so a text of any length
  // cannot overflow.
  for (char c : whole) seconds = std::min(seconds * 10 + (c - '0'), k_longest_timeout_seconds);
  std::int64_t milliseconds = 0;
  // Missing digits count as zeros: for .5 the value goes 5, 50, 500.
  for (std::size_t i = 0; i < 3; ++i)
    milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // Digits past the third only decide the rounding: 0.0001 becomes 1 ms, and 1.9999 becomes 999 +
  // 1, which the sum below carries to 2000 ms.
  if (fraction.size() > 3 && fraction.find_first_not_of('0', 3) != std::string_view::npos)
    ++milliseconds;
  return std::chrono::milliseconds(seconds * 1000 + milliseconds);
}

/// Opens an existing path, or with `create` a file that may be missing, and takes the device
/// for what it is. Throws std::runtime_error, std::system_error with the system's error, when
/// it cannot be had.
std::unique_ptr<PrinterDevice> open_path(const std::string& path, bool create,
                                         std::chrono::milliseconds timeout,
                                         PrinterWaitListener& before_wait) {
  // Non-blocking: a FIFO without a reader fails at once, and no device is waited for here.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
  // The mode counts only when O_CREAT makes the file, and the umask still narrows it.
  UniqueFd fd(::open(path.c_str(), flags, 0644));
  struct stat info {};
  if (!fd) {
    // Kept before stat, which may overwrite errno. ENXIO alone does not prove a FIFO, since a
    // device file without its device gives it too; stat tells them apart.
    const int error = errno;
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
      throw std::system_error(error, std::generic_category(), "nothing reads the FIFO");
    throw std::system_error(error, std::generic_category());
  }
  // Asks the descriptor, not the path, so the answer is about what was opened even if the path has
  // since been replaced.
  if (::fstat(fd.get(), &info) != 0) throw std::system_error(errno, std::generic_category());
  if (S_ISREG(info.st_mode)) return open_file_printer(std::move(fd), info.st_size, path, timeout);
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))
    return open_stream_printer(std::move(fd), info, path, timeout, before_wait);
  throw std::runtime_error("not a character device, FIFO or regular file");
}

/// "2 seconds", "0.25 seconds", "1 second".
std::string seconds_text(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  std::string text = std::to_string(count / 1000);
  if (count % 1000 != 0) {
    // Adding 1000 keeps leading zeros: 50 ms gives 1050, whose last non-zero digit is at index 2,
    // so two characters from index 1 are appended, making 0.05.
    const std::string fraction = std::to_string(1000 + count % 1000);
    // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "." + a substring.
    text += '.';
    text.append(fraction, 1, fraction.find_last_not_of('0'));
  }
  return text + (count == 1000 ? " second" : " seconds");
}

class Lpt1Port final : public PrinterPort {
 public:
  Lpt1Port(std::string binding, std::chrono::milliseconds timeout, std::string_view timeout_name)
      : binding_(std::move(binding)), timeout_(timeout), timeout_name_(timeout_name) {}

  // The catch takes std::system_error too, as it derives from std::runtime_error; other
  // exceptions, such as std::bad_alloc, pass to the caller.
  OpenOutcome open(PrinterWaitListener& before_wait) override {
    try {
      return {open_device(before_wait), {}};
    } catch (const std::runtime_error& error) {
      return {nullptr, "printer " + binding_ + ": " + error.what()};
    }
  }

  // Expects a failed outcome: an error of 0 is read as a device that gave no reason.
  std::string send_problem(const SendOutcome& failed) const override {
    std::string reason = failed.error == ETIMEDOUT
                             ? "took no byte for " + seconds_text(timeout_) + " (" + timeout_name_ + ")"
                         : failed.error == 0 ? "took no byte and gave no reason"
                                             : std::generic_category().message(failed.error);
    return "printer " + binding_ + ": " + reason;
  }

 private:
  std::unique_ptr<PrinterDevice> open_device(PrinterWaitListener& before_wait) const {
    std::string_view binding = binding_;
    if (binding.starts_with(k_command_prefix))
      return start_command_printer(std::string(binding.substr(k_command_prefix.size())), timeout_,
                                   before_wait);
    if (binding.starts_with(k_file_prefix))
      return open_path(std::string(binding.substr(k_file_prefix.size())), true, timeout_,
                       before_wait);
    // Without O_CREAT a mistyped device path is an error instead of a new file. A path that itself
    // starts with a prefix can be given as ./file:x.
    return open_path(binding_, false, timeout_, before_wait);
  }

  std::string binding_;
  std::chrono::milliseconds timeout_;
  std::string timeout_name_;  ///< the setting that gave the time-out, for the message
};

bool is_set(const char* setting) noexcept { return setting != nullptr && *setting != '\0'; }
}  // namespace

std::unique_ptr<PrinterPort> make_lpt1_port(const char* lpt1_setting, const char* timeout_setting,
                                            const Lpt1SettingNames& names) {
  auto timeout = is_set(timeout_setting) ? parse_timeout(timeout_setting, names.timeout) : k_default_timeout;
  std::string binding(is_set(lpt1_setting) ? lpt1_setting : k_default_binding);
  // The shell would run nothing and take nothing: every printout would be lost.
  if (binding.starts_with(k_command_prefix) &&
      binding.find_first_not_of(" \t", k_command_prefix.size()) == std::string::npos)
    throw std::invalid_argument(std::string(names.binding) + " `" + binding + "` names no command after the `|`");
  return std::make_unique<Lpt1Port>(std::move(binding), timeout, names.timeout);
}
