#pragma once
#include <memory>
#include <string_view>

#include "platform/printer/printer_port.h"

/// The binding of "LPT1", from the values of CELLMAP_LPT1 and CELLMAP_LPT1_TIMEOUT; either may
/// be null or empty for its default, /dev/lp0 and 30 seconds. Opens nothing until open().
///
/// The binding is a path that must exist (a character device such as a printer or a terminal,
/// a FIFO, or a regular file, which is appended to); `file:PATH`, a file appended to and
/// created with mode 0644 when missing; or `|COMMAND`, run by /bin/sh with the printed bytes on
/// its standard input. open() gives no device, and the reason, for a path that does not exist,
/// cannot be opened or is of another kind, and for a command that cannot be started. The
/// time-out is how long, in seconds, a byte may wait for a device that does not take it before
/// the send fails as not_ready. Every text for standard error starts with "printer " and the
/// binding.
///
/// Throws std::invalid_argument, with a message for the user, when the time-out is not a
/// decimal number of seconds, or when a `|` is followed by no command.
///
/// `names` are the names the two values were given by, as messages name them: the variables',
/// or the options' that stand for them.
struct Lpt1SettingNames {
  std::string_view binding = "CELLMAP_LPT1";
  std::string_view timeout = "CELLMAP_LPT1_TIMEOUT";
};
std::unique_ptr<PrinterPort> make_lpt1_port(const char* lpt1_setting, const char* timeout_setting,
                                            const Lpt1SettingNames& names = {});
