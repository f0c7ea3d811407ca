#include "platform/terminal/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

// Room for a full repaint of the 80x25 grid in three-byte glyphs with an SGR per cell.
constexpr std::size_t k_frame_reserve = 32 * 1024;
// Room for the finish bytes of any terminal described with sequences of ordinary length.
constexpr std::size_t k_finish_reserve = 1024;

TerminalSize terminal_size(int fd) noexcept {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
    return {size.ws_col, size.ws_row};
  return {};
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, const ScreenView& view, TerminalCapabilities capabilities)
    : fd_(fd), view_(view), renderer_(std::move(capabilities)) {
  frame_.reserve(k_frame_reserve);
  for (std::string& slot : finish_slots_) slot.reserve(k_finish_reserve);
}

TerminalDisplay::~TerminalDisplay() { finish(); }

void TerminalDisplay::refresh() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_frame_ < frame_interval && !repaint_requested_.load(std::memory_order_relaxed))
    return;
  draw(false);
}

void TerminalDisplay::present() { draw(false); }

void TerminalDisplay::bell() { draw(true); }

void TerminalDisplay::request_repaint() noexcept {
  repaint_requested_.store(true, std::memory_order_relaxed);
}

void TerminalDisplay::repaint_if_signalled() {
  if (repaint_requested_.load(std::memory_order_relaxed)) present();
}

void TerminalDisplay::finish() {
  if (finished_) return;
  present();
  finished_ = true;
  write_frame(finish_bytes(), false);
}

std::string_view TerminalDisplay::finish_bytes() const noexcept {
  return finish_slots_[finish_slot_.load(std::memory_order_acquire)];
}

void TerminalDisplay::draw(bool with_bell) {
  if (gone_ || finished_) return;
  if (repaint_requested_.exchange(false, std::memory_order_relaxed)) renderer_.invalidate();
  frame_.clear();
  // The size is asked every frame, so a resize is caught even without SIGWINCH.
  renderer_.render(view_, terminal_size(fd_), frame_);
  if (with_bell) frame_ += '\a';
  write_frame(frame_, true);
  const unsigned next = 1 - finish_slot_.load(std::memory_order_relaxed);
  finish_slots_[next].clear();
  renderer_.finish(finish_slots_[next]);
  finish_slot_.store(next, std::memory_order_release);
  last_frame_ = std::chrono::steady_clock::now();
}

void TerminalDisplay::write_frame(std::string_view bytes, bool may_abandon) {
  while (!bytes.empty() && !gone_) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Someone made the terminal non-blocking; wait until it takes more.
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    } else if (errno != EINTR) {
      gone_ = true;
    }
    // A stop or a resize in the middle of a frame: the repaint that follows draws everything,
    // and the rest of this frame would only be drawn on a terminal in another state.
    if (may_abandon && repaint_requested_.load(std::memory_order_relaxed)) return;
  }
}
