/*
 * Holds a terminal in raw mode for the lifetime of an object. The raw settings start as a copy of
 * the saved ones, so flags not named here keep their values.
 */
#include "platform/terminal/terminal_mode.h"

#include <cerrno>
#include <system_error>

TerminalMode::TerminalMode(int fd) : fd_(fd) {
  if (tcgetattr(fd_, &saved_) != 0)
    throw std::system_error(errno, std::generic_category(), "tcgetattr");
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | PARMRK |
                                         ISTRIP | INPCK);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CSIZE is a mask of several bits: it is cleared before CS8 is set, or old size bits could
  // remain.
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  // TCSADRAIN, not TCSAFLUSH: keys typed ahead of the run are kept.
  if (tcsetattr(fd_, TCSADRAIN, &raw_) != 0)
    throw std::system_error(errno, std::generic_category(), "tcsetattr");
}

TerminalMode::~TerminalMode() { tcsetattr(fd_, TCSADRAIN, &saved_); }
