/*
 * Fills a range from an image file, padding a short image with FF and refusing a long one. It
 * reads straight into the caller's bytes, so they may already be overwritten when it throws.
 */
#include "platform/machine/machine_image.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/io/unique_fd.h"
#include "platform/machine/read_fully.h"

void read_image(const std::filesystem::path& path, std::uint32_t first,
                std::span<std::uint8_t> bytes, MachineLine where) {
  const std::string name = path.string();
  const auto fail = [&](const std::string& what) {
    throw MachineError(where, "image " + name + ": " + what);
  };
  const UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  // The argument turns errno into text before fail starts building its message.
  if (!fd) fail(std::strerror(errno));
  const ssize_t got = read_fully(fd.get(), bytes);
  if (got < 0) fail(std::strerror(errno));
  std::fill(bytes.begin() + got, bytes.end(), std::uint8_t{0xFF});
  // One byte more tells an image that fits exactly from one that is too long, whatever the
  // kind of file.
  std::uint8_t more = 0;
  // Continues where the first read stopped.
  const ssize_t extra = read_fully(fd.get(), {&more, 1});
  if (extra < 0) fail(std::strerror(errno));
  if (extra == 0) return;
  // The range must not be empty, or its last address would come out wrong.
  const std::string range = range_text(first, first + (bytes.size() - 1));
  struct stat status {};
  // Only a regular file has a size worth naming; others get the general message.
  if (::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode)) {
    fail("its " + std::to_string(status.st_size) + " bytes do not fit the " +
         std::to_string(bytes.size()) + " bytes of " + range);
  }
  fail("it holds more than the " + std::to_string(bytes.size()) + " bytes of " + range);
}
