#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/io/unique_fd.h"
#include "platform/printer/printer_device.h"

/// A printer that appends to a regular file. `fd` is open for appending and `size` is the
/// file's length at open. Bytes are gathered and written in large pieces, but only bytes whose
/// disk space has been reserved beforehand: a full disk still fails the send of the first byte
/// that does not fit. Where space cannot be reserved, each send is written through. close()
/// writes what is gathered. The file is never shortened, since another process may be
/// appending to it: reserved space that no byte came to use stays allocated beyond its end (at
/// most about as much as the run printed, and 1 MiB), for the next appends to use. `name` is the
/// binding, for messages.
std::unique_ptr<PrinterDevice> open_file_printer(UniqueFd fd, off_t size, std::string name,
                                                 std::chrono::milliseconds timeout);
