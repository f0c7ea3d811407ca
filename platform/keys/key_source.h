#pragma once
#include <optional>

#include "platform/keys/key_event.h"

/// Where line entry takes its keys: the keyboard, or the bytes of a redirected standard input.
class KeySource {
 public:
  virtual ~KeySource() = default;
  /// Waits for the next key. Returns nothing when the input has ended.
  virtual std::optional<KeyEvent> next_key() = 0;
  /// Whether a key is waiting, so that next_key() would not block.
  virtual bool key_waiting() = 0;
  /// Drops every key typed ahead.
  virtual void discard_type_ahead() = 0;
};
