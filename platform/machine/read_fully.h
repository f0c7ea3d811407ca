#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>

/// Reads `fd` until `bytes` is full or the file ends. Returns how many bytes it read, or -1
/// with errno set when a read fails.
ssize_t read_fully(int fd, std::span<std::uint8_t> bytes) noexcept;
