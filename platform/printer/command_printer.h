#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/printer/printer_device.h"

/// A printer that is a command: `/bin/sh -c command` reading the printed bytes on its standard
/// input. close() ends its input and waits for it at most `timeout` (not at all once a send has
/// timed out), then ends it and whatever it started; a command that fails or has to be ended
/// gives the text of close(). The signal handler's close ends it at once. Throws
/// std::system_error when the command cannot be started. `before_wait` is told before a send
/// or the close waits for the command.
std::unique_ptr<PrinterDevice> start_command_printer(const std::string& command,
                                                     std::chrono::milliseconds timeout,
                                                     PrinterWaitListener& before_wait);
