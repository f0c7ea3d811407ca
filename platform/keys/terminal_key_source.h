#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/keys/key_decoder.h"
#include "platform/keys/key_source.h"

/// The keyboard: keys decoded from a terminal that is already in raw mode.
class TerminalKeySource : public KeySource {
 public:
  /// How long a partial sequence waits for its next byte before it counts as it stands, so that
  /// a lone Esc is the Esc key.
  static constexpr std::chrono::milliseconds k_esc_timeout{30};

  /// Reads the terminal `fd`, which stays the caller's. `on_interrupt`, when given, is called
  /// each time a signal interrupts the wait for a key (to redraw after SIGWINCH or SIGCONT);
  /// the wait then goes on.
  explicit TerminalKeySource(int fd, std::function<void()> on_interrupt = {});

  /// Waits for the next key. Returns nothing once the terminal has hung up or a read has failed;
  /// the keys read before that come first.
  std::optional<KeyEvent> next_key() override;
  /// Whether a decoded key is queued or bytes can be read now.
  bool key_waiting() override;
  /// Drops the keys decoded, the bytes read and not yet decoded, and the terminal's input queue.
  void discard_type_ahead() override;

 private:
  enum class Wait : std::uint8_t { readable, timed_out };
  Wait wait(std::optional<std::chrono::milliseconds> timeout);
  void read_chunk();
  void take(KeyDecoder::Keys keys);

  int fd_;
  std::function<void()> on_interrupt_;
  KeyDecoder decoder_;
  KeyDecoder::Keys ready_;
  std::size_t ready_next_ = 0;
  std::array<std::uint8_t, 256> chunk_{};
  std::size_t chunk_size_ = 0;
  std::size_t chunk_next_ = 0;
  bool ended_ = false;
};
