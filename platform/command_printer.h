#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/printer_device.h"

/// A printer that is a command: `/bin/sh -c command` reading the printed bytes on its standard
/// input. close() ends its input and waits for it; a command that fails gives the text of
/// close(). Returns nothing when the command cannot be started.
std::unique_ptr<PrinterDevice> start_command_printer(const std::string& command,
                                                     std::chrono::milliseconds timeout);
