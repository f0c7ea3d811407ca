#include "platform/session/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string start_process() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and the lower ones are held already.
    if (::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY) != fd)
      return std::string("cannot hold a closed standard descriptor with /dev/null: ") +
             std::strerror(errno);
  }
  ::signal(SIGXFSZ, SIG_IGN);
  return {};
}
