#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/terminal/display.h"
#include "platform/terminal/screen_view.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_renderer.h"

/// The text screen mirrored on a terminal through TerminalRenderer, one write() per frame.
/// A terminal that has gone (EIO, EPIPE or any other write error) is no longer written to,
/// without a word: the run goes on and ends as it would.
class TerminalDisplay : public Display {
 public:
  /// Mirrors `view` on the terminal open on `fd` (standard output, or /dev/tty when standard
  /// output is redirected), which has `capabilities`. Neither `fd` nor `view` is owned; both
  /// must outlive the display. Writes nothing yet.
  TerminalDisplay(int fd, const ScreenView& view, TerminalCapabilities capabilities);
  /// finish(), unless it was called.
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  /// Draws a frame when the last one is at least a frame interval old, or when a repaint was
  /// requested. Reads the clock and nothing else otherwise.
  void refresh() override;
  /// Draws the frame now.
  void present() override;
  /// Draws the frame now, followed by the bell byte 7, so the bell sounds after what came first.
  void bell() override;

  /// Asks for a full repaint at the next refresh() or present(). Async-signal-safe: the
  /// handlers of SIGWINCH and SIGCONT call it.
  void request_repaint() noexcept;
  /// Draws a full repaint now when one was requested; for a key wait interrupted by a signal.
  void repaint_if_signalled();
  /// Draws the frame now, then writes the finish bytes: the terminal is as it was before the
  /// run, the cursor shown on the model's cursor cell, then on a clean line below everything
  /// shown (TerminalRenderer::finish). Later calls of every kind write nothing.
  void finish();

  /// The terminal's file descriptor.
  int fd() const noexcept { return fd_; }
  /// The finish bytes for the frame last drawn. Async-signal-safe: a handler that interrupts a
  /// frame sees the bytes of the frame before, whole.
  std::string_view finish_bytes() const noexcept;

  /// How long refresh() lets a frame stand before it draws the next.
  static constexpr std::chrono::milliseconds frame_interval{30};

 private:
  void draw(bool with_bell);
  void write_frame(std::string_view bytes, bool may_abandon);

  int fd_;
  const ScreenView& view_;
  TerminalRenderer renderer_;
  std::string frame_;
  std::chrono::steady_clock::time_point last_frame_{};
  std::atomic<bool> repaint_requested_{false};
  bool gone_ = false;
  bool finished_ = false;
  // Two slots, so that the one a signal handler may read is never the one being written. They
  // are reserved at construction, so that filling one after a frame allocates nothing.
  std::array<std::string, 2> finish_slots_{};
  std::atomic<unsigned> finish_slot_{0};
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);
};
