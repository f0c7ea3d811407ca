#pragma once
#include <stdexcept>
#include <string>

#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminfo_database.h"

/// The capabilities of a terminal described in the system's terminfo directories (ncurses-base
/// puts xterm-256color, screen, tmux-256color, linux and more in /lib/terminfo), whatever the
/// environment of the test says.
inline TerminalCapabilities installed_capabilities(const std::string& name) {
  const auto entry = find_terminfo_entry(name, terminfo_directories(nullptr, nullptr, nullptr));
  if (!entry) throw std::runtime_error("no terminfo description of " + name + " is installed");
  return TerminalCapabilities::from(*entry);
}

/// xterm-256color with the synchronized update that newer terminals describe as Sync.
inline TerminalCapabilities synchronized_xterm() {
  TerminalCapabilities capabilities = installed_capabilities("xterm-256color");
  capabilities.synchronized_update = "\x1b[?2026%?%p1%{1}%-%tl%eh%;";
  return capabilities;
}
