/*
 * Opens the file behind a range and settles how its bytes are reached. A regular file is
 * length-checked, mapped and guarded, which leaves a pointer to the range's first byte. A
 * character device only keeps its descriptor, which the byte functions at the end use with an
 * explicit position.
 */
#include "platform/machine/shared_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/encoding/hex_digits.h"

SharedFile::SharedFile(const std::filesystem::path& path, std::uint64_t offset, std::size_t length,
                       FileAccess access, MachineLine where, std::atomic<bool>& lost)
    : name_(path.string()), access_(access) {
  const std::string& name = name_;
  const bool writable = access == FileAccess::read_write;
  UniqueFd fd(::open(name.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY));
  struct stat status {};
  if (!fd || ::fstat(fd.get(), &status) != 0) {
    throw MachineError(where, "cannot open " + name + ": " + std::strerror(errno));
  }
  // Neither `offset` nor `length` is used for a device: `bytes_` stays null and each access names
  // its own position.
  if (S_ISCHR(status.st_mode)) {
    device_ = std::move(fd);
    return;
  }
  if (!S_ISREG(status.st_mode)) {
    throw MachineError(where, name + " is neither a regular file nor a character device");
  }
  // Checked here: a mapping past the end of the file would fault on the first access.
  const auto file_size = static_cast<std::uint64_t>(status.st_size);
  // Subtracting after the first test avoids an overflow in offset + length: 100 bytes with offset
  // 90 and length 20 leave 10, so this throws.
  if (file_size < offset || file_size - offset < length) {
    throw MachineError(where, name + " holds " + std::to_string(file_size) +
                                  " bytes, too few for " + std::to_string(length) +
                                  " bytes from offset " + std::string(HexDigits(offset)));
  }
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // mmap takes only page-aligned offsets: with 4096-byte pages, offset 5000 and length 100 give
  // start 4096 and mapping size 1004.
  const std::uint64_t start = offset - offset % page;
  const std::size_t mapping_size = static_cast<std::size_t>(offset - start) + length;
  void* mapping = ::mmap(nullptr, mapping_size, writable ? PROT_READ | PROT_WRITE : PROT_READ,
                         MAP_SHARED, fd.get(), static_cast<off_t>(start));
  if (mapping == MAP_FAILED) {
    throw MachineError(where, "cannot map " + name + ": " + std::strerror(errno));
  }
  // Owned before the guard is made, so that the mapping is released if the guard's constructor
  // throws.
  mapping_ = std::unique_ptr<void, Unmap>(mapping, Unmap{mapping_size});
  guard_ = std::make_unique<MappingGuard>(mapping, mapping_size, lost);
  bytes_ = static_cast<std::uint8_t*>(mapping) + (offset - start);
}

void SharedFile::Unmap::operator()(void* mapping) const noexcept { ::munmap(mapping, size); }

std::uint8_t read_device_byte(int fd, std::int64_t position) noexcept {
  std::uint8_t byte = 0xFF;
  ssize_t got = 0;
  do {
    got = ::pread(fd, &byte, 1, position);
  } while (got < 0 && errno == EINTR);
  return got == 1 ? byte : 0xFF;
}

void write_device_byte(int fd, std::int64_t position, std::uint8_t value) noexcept {
  ssize_t put = 0;
  do {
    put = ::pwrite(fd, &value, 1, position);
  } while (put < 0 && errno == EINTR);
}
