#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/unique_fd.h"
#include "platform/machine/machine_error.h"
#include "platform/machine/mapping_guard.h"

/// Whether a range reaches its file both ways (`shared`) or only reads it (a live `rom`).
enum class FileAccess : std::uint8_t { read_write, read_only };

/// The file behind a `shared` range or a live `rom` range: a regular file mapped MAP_SHARED, so
/// that a read gives the file's byte as it is then, whoever changed it, and a write (read_write
/// only) reaches the file itself; or a character device reached one byte at a time at its file
/// positions (a device such as /dev/mem is never mapped). A read_only file is opened for reading
/// only: its mapping cannot be written, and a write to its device fails and is lost. A mapped
/// file that shrinks does not end the process: the pages it lost read 0 from then on, and the
/// loss is reported in `lost`.
class SharedFile {
 public:
  /// Opens `path` to reach `length` bytes from file position `offset` as `access` says; `lost` is
  /// set when the mapping loses pages, and must outlive the file. Throws MachineError at `where`
  /// when the file cannot be opened, is neither a regular file nor a character device, or is a
  /// regular file too short to hold the range.
  SharedFile(const std::filesystem::path& path, std::uint64_t offset, std::size_t length,
             FileAccess access, MachineLine where, std::atomic<bool>& lost);

  /// The range's bytes in the mapping; nullptr for a device.
  std::uint8_t* bytes() const noexcept { return bytes_; }
  /// The device's descriptor; -1 for a mapped file.
  int device() const noexcept { return device_.get(); }
  /// Whether the file shrank under its mapping, so that bytes of the range were lost.
  bool shrank() const noexcept { return guard_ && guard_->lost(); }
  /// The file's path, as messages name it.
  const std::string& name() const noexcept { return name_; }
  /// Whether the range writes the file, or only reads it.
  FileAccess access() const noexcept { return access_; }

 private:
  struct Unmap {
    std::size_t size;
    void operator()(void* mapping) const noexcept;
  };

  std::string name_;
  FileAccess access_;
  UniqueFd device_;
  std::unique_ptr<void, Unmap> mapping_{nullptr, Unmap{0}};
  std::unique_ptr<MappingGuard> guard_;  ///< given up before the mapping is
  std::uint8_t* bytes_ = nullptr;
};

/// The byte at `position` of the character device `fd`; FF when the device gives none.
std::uint8_t read_device_byte(int fd, std::int64_t position) noexcept;

/// Writes `value` at `position` of the character device `fd`; a failed write is lost, as a
/// write to an address that holds nothing is.
void write_device_byte(int fd, std::int64_t position, std::uint8_t value) noexcept;
