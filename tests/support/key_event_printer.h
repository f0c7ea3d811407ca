#pragma once
#include <ostream>

#include "platform/keys/key_event.h"

/// Shows a key in test failures as "byte 27 +alt", "literal 1", "named 3 +ctrl" or "nothing".
inline void PrintTo(const KeyEvent& key, std::ostream* out) {
  switch (key.kind) {
    case KeyEvent::Kind::byte: *out << "byte " << int{key.byte}; break;
    case KeyEvent::Kind::literal: *out << "literal " << int{key.byte}; break;
    case KeyEvent::Kind::named: *out << "named " << static_cast<int>(key.key); break;
    case KeyEvent::Kind::no_byte: *out << "nothing"; break;
  }
  if (key.modifiers.shift) *out << " +shift";
  if (key.modifiers.alt) *out << " +alt";
  if (key.modifiers.ctrl) *out << " +ctrl";
}
