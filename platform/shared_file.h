#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/machine_error.h"
#include "platform/unique_fd.h"

/// The file behind a `shared` range, open for reading and writing: a regular file mapped
/// MAP_SHARED, so that reads and writes reach the file itself, or a character device reached
/// one byte at a time at its file positions (a device such as /dev/mem is never mapped).
class SharedFile {
 public:
  /// Opens `path` to reach `length` bytes from file position `offset`. Throws MachineError at
  /// `where` when the file cannot be opened, is neither a regular file nor a character
  /// device, or is a regular file too short to hold the range.
  SharedFile(const std::filesystem::path& path, std::uint64_t offset, std::size_t length,
             MachineLine where);

  /// The range's bytes in the mapping; nullptr for a device.
  std::uint8_t* bytes() const noexcept { return bytes_; }
  /// The device's descriptor; -1 for a mapped file.
  int device() const noexcept { return device_.get(); }

 private:
  struct Unmap {
    std::size_t size;
    void operator()(void* mapping) const noexcept;
  };

  UniqueFd device_;
  std::unique_ptr<void, Unmap> mapping_{nullptr, Unmap{0}};
  std::uint8_t* bytes_ = nullptr;
};

/// The byte at `position` of the character device `fd`; FF when the device gives none.
std::uint8_t read_device_byte(int fd, std::int64_t position) noexcept;

/// Writes `value` at `position` of the character device `fd`; a failed write is lost, as a
/// write to an address that holds nothing is.
void write_device_byte(int fd, std::int64_t position, std::uint8_t value) noexcept;
