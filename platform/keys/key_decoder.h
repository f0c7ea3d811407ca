#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/keys/key_event.h"

/// Turns the bytes a terminal sends for keys into key events, one byte at a time, by the tables
/// of key_sequence_table.h. It keeps no clock: when it is partial and no byte has come within the
/// Esc time-out, the caller calls flush().
///
/// - A table sequence gives its named key; Esc before it adds Alt.
/// - Esc followed by a byte that starts no sequence is Alt with that byte's key (Esc Esc is Alt
///   with Esc); a lone Esc at the time-out is the byte 27, "Esc [" and "Esc O" are Alt with '['
///   and 'O'.
/// - Any other complete CSI or SS3 sequence is one key that gives nothing, never text.
/// - Backspace (0x7F or 0x08) gives the byte 8; every other byte below 0x80 gives itself.
/// - A UTF-8 character gives its code-page-437 byte: as a byte key from 0x80 on, as a literal
///   for the glyphs of the control bytes (U+263A gives the literal 1), and nothing when it has
///   none. Malformed UTF-8 gives a key that gives nothing for each bad part.
/// - A byte that cannot continue what came before makes that count as if the time-out had come
///   first, and then starts afresh.
class KeyDecoder {
 public:
  /// The keys that one call completes, in order: none, one or two.
  class Keys {
   public:
    /// The keys in the order they were typed.
    const KeyEvent* begin() const noexcept { return keys_.data(); }
    const KeyEvent* end() const noexcept { return keys_.data() + count_; }
    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    const KeyEvent& operator[](std::size_t index) const noexcept { return keys_[index]; }

   private:
    friend class KeyDecoder;
    void push(KeyEvent key) noexcept { keys_[count_++] = key; }

    std::array<KeyEvent, 2> keys_{};
    std::uint8_t count_ = 0;
  };

  /// The most bytes held for a partial sequence. A control sequence that runs longer is one key
  /// that gives nothing; its further bytes are skipped up to its final byte.
  static constexpr std::size_t k_max_pending = 16;

  /// Takes the next byte from the terminal and returns the keys it completes.
  Keys feed(std::uint8_t byte) noexcept;
  /// Takes the time-out: the bytes held count as they stand. Returns the key they make, if any.
  Keys flush() noexcept;
  /// Whether bytes wait for more: the caller then waits at most the Esc time-out for the next.
  bool partial() const noexcept { return size_ > 0 || skipping_; }
  /// How many bytes are held for a partial sequence: always fewer than k_max_pending between
  /// calls.
  std::size_t pending_bytes() const noexcept { return size_; }
  /// Forgets the bytes held.
  void reset() noexcept;

 private:
  std::array<std::uint8_t, k_max_pending> pending_{};
  std::size_t size_ = 0;
  bool skipping_ = false;  ///< inside a control sequence too long to hold
};
