#include "platform/machine/mapping_guard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// The handler's state. Only the thread that makes and destroys guards changes the list, and it
// does so with one store at a time, so that a handler that interrupts it sees a whole list.
std::atomic<MappingGuard*> g_guards{nullptr};
std::atomic<std::uintptr_t> g_page_size{0};
// The disposition in force before the first guard: written before the handler is set.
struct sigaction g_previous {};

}  // namespace

MappingGuard::MappingGuard(void* mapping, std::size_t size, std::atomic<bool>& lost)
    : begin_(reinterpret_cast<std::uintptr_t>(mapping)), end_(begin_), lost_(lost) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  end_ = begin_ + (size + page - 1) / page * page;
  if (g_guards.load() == nullptr) {
    g_page_size.store(page);
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGBUS, &action, &g_previous) != 0)
      throw std::system_error(errno, std::generic_category(), "sigaction SIGBUS");
  }
  next_.store(g_guards.load());
  g_guards.store(this);
}

MappingGuard::~MappingGuard() {
  for (std::atomic<MappingGuard*>* link = &g_guards; link->load() != nullptr;
       link = &link->load()->next_) {
    if (link->load() == this) {
      link->store(next_.load());
      break;
    }
  }
  if (g_guards.load() == nullptr) ::sigaction(SIGBUS, &g_previous, nullptr);
}

void MappingGuard::on_bus_error(int, siginfo_t* info, void*) {
  const int saved_errno = errno;
  // A signal that a process sent (si_code 0 or below) names no address.
  const bool sent = info->si_code <= 0;
  if (!sent && info->si_code == BUS_ADRERR &&
      cover_lost_pages(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
    errno = saved_errno;
    return;
  }
  // Not a lost page of a guarded mapping: as if no guard had been made. A fault happens again
  // when the handler returns; a sent signal is sent again, and arrives once the handler is done.
  ::sigaction(SIGBUS, &g_previous, nullptr);
  if (sent) ::raise(SIGBUS);
  errno = saved_errno;
}

bool MappingGuard::cover_lost_pages(std::uintptr_t address) noexcept {
  for (MappingGuard* guard = g_guards.load(); guard != nullptr; guard = guard->next_.load()) {
    if (address < guard->begin_ || address >= guard->end_) continue;
    // A file shrinks from its end: this page and every later one of the mapping are lost. (mmap
    // is a plain system call on Linux, which a handler may make.)
    const std::uintptr_t page = address & ~(g_page_size.load() - 1);
    void* cover = ::mmap(reinterpret_cast<void*>(page), guard->end_ - page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (cover == MAP_FAILED) return false;
    guard->lost_here_.store(true);
    guard->lost_.store(true);
    return true;
  }
  return false;
}
