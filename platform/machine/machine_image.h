#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/machine/machine_error.h"

/// Reads the image file at `path` into `bytes`, the contents of the range `first` on; bytes
/// past the image's end become FF. Throws MachineError at `where` when the image cannot be
/// read or holds more bytes than the range.
void read_image(const std::filesystem::path& path, std::uint32_t first,
                std::span<std::uint8_t> bytes, MachineLine where);
